#include "runtime/FolderTree.h"

#include "core/Log.h"
#include "core/PathInside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVector>
#include <QtConcurrent>

namespace {

const char kTag[] = "FolderTree";

struct AppWalk {
    QString root; // the app folder's real path
    int maxFiles;
    QSet<QString> visited; // real paths of the folders walked
};

bool insideApp(const AppWalk &walk, const QString &realPath)
{
    return realPath == walk.root || isPathInsideFolder(realPath, walk.root);
}

bool collectInto(const QString &folder, QStringList &files, AppWalk &walk)
{
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty() || walk.visited.contains(real))
        return true;
    walk.visited.insert(real);

    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.baseName() == QLatin1String("locales"))
            continue;
        if (entry.isSymLink() && !insideApp(walk, entry.canonicalFilePath())) {
            WriteLog(1, kTag, "Link out of the app folder left out: %s\n", entry.absoluteFilePath());
            continue;
        }
        if (entry.isDir()) {
            if (!collectInto(entry.absoluteFilePath(), files, walk))
                return false;
        } else {
            if (walk.maxFiles >= 0 && files.size() >= walk.maxFiles)
                return false;
            files.append(entry.absoluteFilePath());
        }
    }
    return true;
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

bool collectAppFiles(const QString &appFolder, const QString &folder, QStringList &files, int maxFiles)
{
    AppWalk walk{QFileInfo(appFolder).canonicalFilePath(), maxFiles, {}};
    return collectInto(folder, files, walk);
}

void collectFolderFiles(const QString &folder, QStringList &files)
{
    collectAppFiles(folder, folder, files);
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
