#include "runtime/FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVector>
#include <QtConcurrent>

namespace {

// ancestors holds the folders being walked, by their real paths: a link back
// to one of them would loop, while a folder that two links share is walked
// under both names.
void collectInto(const QString &folder, QStringList &files, QSet<QString> &ancestors)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || ancestors.contains(canonical))
        return;
    ancestors.insert(canonical);

    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.baseName() == QLatin1String("locales"))
            continue;
        if (entry.isDir())
            collectInto(entry.absoluteFilePath(), files, ancestors);
        else
            files.append(entry.absoluteFilePath());
    }
    ancestors.remove(canonical);
}

bool removeFile(const QString &path)
{
    return QFile::remove(path);
}

// Lists what is inside folder: files and links in files, folders in folders,
// each folder after everything inside it. Links are listed, never followed.
void listForRemoval(const QString &folder, QStringList &files, QStringList &folders)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (entry.isDir() && !entry.isSymLink()) {
            listForRemoval(path, files, folders);
            folders.append(path);
        } else {
            files.append(path);
        }
    }
}

} // namespace

void collectFolderFiles(const QString &folder, QStringList &files)
{
    QSet<QString> ancestors;
    collectInto(folder, files, ancestors);
}

bool removeFolderRecursively(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink())
        return false;
    if (!info.exists())
        return true;
    if (!info.isDir())
        return false;

    QStringList files;
    QStringList folders;
    listForRemoval(folder, files, folders);
    // Most of the cost is the file system releasing each file's contents,
    // which runs in parallel when the files are removed on the thread pool.
    const QVector<bool> removed = QtConcurrent::blockingMapped<QVector<bool>>(files, removeFile);
    bool removedAll = !removed.contains(false);
    for (const QString &path : qAsConst(folders))
        removedAll = QDir().rmdir(path) && removedAll;
    return removedAll;
}
