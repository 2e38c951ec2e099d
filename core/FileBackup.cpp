#include "core/FileBackup.h"

#include <QFile>

namespace {

// SQLite keeps a database's unfinished and not yet merged writes beside it,
// under its name. They are part of that file: left behind, SQLite deletes
// them when it makes a new file of that name, and the backup loses them.
const char *const kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

void removeWithCompanions(const QString &path)
{
    QFile::remove(path);
    for (const char *suffix : kCompanionSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}

bool renameWithCompanions(const QString &from, const QString &to)
{
    if (!QFile::rename(from, to))
        return false;
    for (const char *suffix : kCompanionSuffixes) {
        const QString companion = from + QLatin1String(suffix);
        if (QFile::exists(companion))
            QFile::rename(companion, to + QLatin1String(suffix));
    }
    return true;
}

} // namespace

QString moveToNumberedBackup(const QString &filePath, int maxBackups)
{
    const QString backup = filePath + QStringLiteral(".bak");
    const auto backupName = [&backup](int index) {
        return index == 0 ? backup : backup + QLatin1Char('.') + QString::number(index);
    };
    removeWithCompanions(backupName(maxBackups - 1));
    for (int index = maxBackups - 1; index > 0; --index)
        renameWithCompanions(backupName(index - 1), backupName(index));
    return renameWithCompanions(filePath, backup) ? backup : QString();
}
