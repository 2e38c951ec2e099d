#include "runtime/FolderTree.h"

#include "core/Log.h"
#include "core/PathInside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVector>
#include <QtConcurrent>

#include <climits>
#include <sys/stat.h>

namespace {

const char kTag[] = "FolderTree";

struct AppWalk {
    QString root; // the app folder's real path
    int maxFiles;
    // The folders walked, by device and inode: resolving each one's real
    // path would cost a walk up the whole tree for every folder.
    QSet<QPair<quint64, quint64>> visited;
    QString unreachable;
};

bool insideApp(const AppWalk &walk, const QString &realPath)
{
    return realPath == walk.root || isPathInsideFolder(realPath, walk.root);
}

FolderCollection unreachable(AppWalk &walk, const QString &path)
{
    WriteLog(1, kTag, "Cannot reach %s\n", path);
    walk.unreachable = path;
    return FolderCollection::Unreachable;
}

FolderCollection collectInto(const QString &folder, QStringList &files, AppWalk &walk)
{
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        return FolderCollection::Collected;
    const QPair<quint64, quint64> identity(quint64(status.st_dev), quint64(status.st_ino));
    if (walk.visited.contains(identity))
        return FolderCollection::Collected;
    walk.visited.insert(identity);

    // A folder that cannot be listed would look empty.
    QDir dir(folder);
    if (!dir.isReadable())
        return unreachable(walk, folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.baseName() == QLatin1String("locales"))
            continue;
        const QString path = entry.absoluteFilePath();
        if (!fitsFileSystem(path))
            return unreachable(walk, path);
        if (entry.isSymLink() && !insideApp(walk, entry.canonicalFilePath())) {
            WriteLog(1, kTag, "Link out of the app folder left out: %s\n", path);
            continue;
        }
        if (entry.isDir()) {
            const FolderCollection result = collectInto(path, files, walk);
            if (result != FolderCollection::Collected)
                return result;
        } else {
            if (walk.maxFiles >= 0 && files.size() >= walk.maxFiles)
                return FolderCollection::TooManyFiles;
            files.append(path);
        }
    }
    return FolderCollection::Collected;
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

FolderCollection collectAppFiles(const QString &appFolder, const QString &folder, QStringList &files, int maxFiles,
                                 QString *unreachable)
{
    AppWalk walk{QFileInfo(appFolder).canonicalFilePath(), maxFiles, {}, {}};
    const FolderCollection result = collectInto(folder, files, walk);
    if (unreachable)
        *unreachable = walk.unreachable;
    return result;
}

bool fitsFileSystem(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() >= PATH_MAX)
        return false;
    for (const QByteArray &part : bytes.split('/')) {
        if (part.size() > NAME_MAX)
            return false;
    }
    return true;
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
