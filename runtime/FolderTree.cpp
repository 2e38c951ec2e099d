#include "runtime/FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

void collectInto(const QString &folder, QStringList &files, QSet<QString> &visited)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);

    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.baseName() == QLatin1String("locales"))
            continue;
        if (entry.isDir())
            collectInto(entry.absoluteFilePath(), files, visited);
        else
            files.append(entry.absoluteFilePath());
    }
}

bool emptyFolder(const QString &folder)
{
    bool removedAll = true;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (entry.isDir() && !entry.isSymLink())
            removedAll = emptyFolder(path) && QDir().rmdir(path) && removedAll;
        else
            removedAll = QFile::remove(path) && removedAll;
    }
    return removedAll;
}

} // namespace

void collectFolderFiles(const QString &folder, QStringList &files)
{
    QSet<QString> visited;
    collectInto(folder, files, visited);
}

bool removeFolderRecursively(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink())
        return false;
    if (!info.exists())
        return true;
    return info.isDir() && emptyFolder(folder);
}
