#include "core/FileBackup.h"

#include <QFile>

QString moveToNumberedBackup(const QString &filePath, int maxBackups)
{
    const QString backup = filePath + QStringLiteral(".bak");
    const auto backupName = [&backup](int index) {
        return index == 0 ? backup : backup + QLatin1Char('.') + QString::number(index);
    };
    QFile::remove(backupName(maxBackups - 1));
    for (int index = maxBackups - 1; index > 0; --index)
        QFile::rename(backupName(index - 1), backupName(index));
    return QFile::rename(filePath, backup) ? backup : QString();
}
