#include "runtime/WebAppInstaller.h"

#include "runtime/BundleUnzip.h"
#include "runtime/InstallRecord.h"
#include "runtime/FolderTree.h"
#include "runtime/AppLocales.h"
#include "runtime/ZipDirectory.h"

#include "core/Log.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>
#include <QVector>
#include <QtConcurrent>

#include <minizip/unzip.h>

#include <cerrno>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kTag[] = "WebAppInstaller";
constexpr size_t kCopyBlock = 1024 * 1024;

using FileStamp = WebAppInstaller::FileStamp;
using InstalledFile = WebAppInstaller::InstalledFile;

FileStamp stampOf(const struct stat &info)
{
    FileStamp stamp;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    return stamp;
}

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The same file with the same content: any write changes the size, the
// modification time or the change time, and the change time cannot be set back.
bool sameSource(const FileStamp &a, const FileStamp &b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && sameTime(a.modified, b.modified)
           && sameTime(a.changed, b.changed);
}

// A link to an installed file changes its change time, so that is left out.
bool sameInstalled(const FileStamp &a, const FileStamp &b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && sameTime(a.modified, b.modified);
}

bool copyContent(int in, int out)
{
    for (;;) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, kCopyBlock, 0);
        if (copied == 0)
            return true;
        if (copied < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
    }
    // File systems that cannot copy in the kernel get a plain read and write.
    std::vector<char> block(kCopyBlock);
    for (;;) {
        const ssize_t read = ::read(in, block.data(), kCopyBlock);
        if (read == 0)
            return true;
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < read;) {
            const ssize_t written = ::write(out, block.data() + done, size_t(read - done));
            if (written < 0 && errno != EINTR)
                return false;
            done += qMax<ssize_t>(written, 0);
        }
    }
}

// Copies source to a new file target; stamps the copy. Only a regular file
// is copied: a FIFO put in a file's place must not hold the copy.
bool copyFile(const QByteArray &source, const QByteArray &target, FileStamp *copyStamp)
{
    const int in = ::open(source.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat sourceInfo;
    if (::fstat(in, &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode)) {
        ::close(in);
        return false;
    }
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = out >= 0 && ::lseek(in, 0, SEEK_SET) == 0 && copyContent(in, out);
    struct stat info;
    ok = ok && ::fstat(out, &info) == 0;
    if (ok)
        *copyStamp = stampOf(info);
    if (out >= 0)
        ok = ::close(out) == 0 && ok;
    ::close(in);
    return ok;
}

struct PlaceJob {
    QString relative;
    QByteArray source;
    QByteArray target;
    QByteArray previous;
    const InstalledFile *record = nullptr; // what the previous install holds there, when known
    InstalledFile placed;
    bool done = false;
};

// Links the installed file when neither it nor its source changed since it
// was copied; copies the source otherwise.
void placeFile(PlaceJob &job)
{
    struct stat source;
    if (::stat(job.source.constData(), &source) != 0)
        return;
    job.placed.source = stampOf(source);
    if (job.record && sameSource(job.record->source, job.placed.source)) {
        struct stat previous;
        if (::lstat(job.previous.constData(), &previous) == 0 && S_ISREG(previous.st_mode)
            && sameInstalled(job.record->installed, stampOf(previous))
            && ::link(job.previous.constData(), job.target.constData()) == 0) {
            job.placed.installed = job.record->installed;
            job.done = true;
            return;
        }
    }
    job.done = copyFile(job.source, job.target, &job.placed.installed);
}

// One thread deletes replaced installs, in the order they were replaced.
QThreadPool &cleanupPool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(-1);
    return pool;
}

void removeTree(const QString &folder)
{
    if (!removeFolderRecursively(folder) || !QDir().rmdir(folder))
        WriteLog(1, kTag, "Cannot delete the replaced install %s\n", folder);
}

// Moves folder out of the way under a new name beside base; empty on failure.
QString moveAside(const QString &folder, const QString &base)
{
    static QAtomicInt counter;
    const QString trash = QStringLiteral("%1.old%2-%3")
                              .arg(base)
                              .arg(QDateTime::currentMSecsSinceEpoch())
                              .arg(counter.fetchAndAddRelaxed(1));
    return QDir().rename(folder, trash) ? trash : QString();
}

void removeOffThread(const QString &folder)
{
    QtConcurrent::run(&cleanupPool(), removeTree, folder);
}

// Installs that an earlier run replaced but did not finish deleting.
void removeLeftovers(const QString &installFolder)
{
    static QSet<QString> swept;
    if (swept.contains(installFolder))
        return;
    swept.insert(installFolder);
    const QFileInfo install(installFolder);
    const QFileInfoList entries = install.dir().entryInfoList({install.fileName() + QStringLiteral(".old*")},
                                                              QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries)
        removeOffThread(entry.absoluteFilePath());
}

QString unreachableText(const QString &path)
{
    return QCoreApplication::translate("WebAppInstaller",
                                       "%1 cannot be installed: its path is too long or too deep for the file system, "
                                       "or it cannot be read.")
        .arg(QDir::toNativeSeparators(path));
}

bool isDroppedFromStage(const QFileInfo &entry)
{
    return entry.fileName().startsWith(QLatin1Char('.')) || entry.baseName() == QLatin1String("locales");
}

// Deletes the hidden and "locales" entries under folder, at any depth.
bool pruneStage(const QString &folder)
{
    bool ok = true;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        const bool folderEntry = entry.isDir() && !entry.isSymLink();
        if (!isDroppedFromStage(entry)) {
            if (folderEntry)
                ok = pruneStage(path) && ok;
        } else if (folderEntry) {
            ok = removeFolderRecursively(path) && QDir().rmdir(path) && ok;
        } else {
            ok = QFile::remove(path) && ok;
        }
    }
    return ok;
}

} // namespace

WebAppInstaller::WebAppInstaller(const QString &installFolder, int maxEntries)
    : m_installFolder(QDir::cleanPath(installFolder))
    , m_maxEntries(maxEntries)
{
    removeLeftovers(m_installFolder);
}

WebAppInstaller::~WebAppInstaller()
{
    discard();
}

QString WebAppInstaller::stagingFolder() const
{
    return m_installFolder + QStringLiteral(".new");
}

void WebAppInstaller::discard()
{
    m_keepInstall = false;
    m_staged.clear();
    // The install no longer follows its folder's notifications.
    if (!m_stagedRoot.isEmpty())
        m_changes.disarm();
    m_stagedRoot.clear();
    const QString stage = stagingFolder();
    if (!QFileInfo::exists(stage))
        return;
    const QString trash = moveAside(stage, m_installFolder);
    if (trash.isEmpty())
        WriteLog(1, kTag, "Cannot move the stage %s away\n", stage);
    else
        removeOffThread(trash);
}

WebAppInstaller::Result WebAppInstaller::stageFolder(const QString &appFolder, const QString &language)
{
    discard();
    m_problem.clear();
    const QString root = QDir(appFolder).absolutePath();
    if (!QFileInfo(root).isDir()) {
        m_problem = QCoreApplication::translate("WebAppInstaller", "%1 is not a folder.")
                        .arg(QDir::toNativeSeparators(root));
        return Result::Failed;
    }
    // Armed before the listing: what changes after it is seen on the next
    // reload.
    m_changes.arm(root);
    m_stagedRoot = root;
    m_stagedLanguage = language;
    QStringList files;
    QString unreachable;
    switch (collectAppFiles(root, root, files, m_maxEntries, &unreachable)) {
    case FolderCollection::Collected:
        break;
    case FolderCollection::TooManyFiles:
        WriteLog(1, kTag, "More than %i files in %s\n", m_maxEntries, root);
        discard();
        return Result::TooManyEntries;
    case FolderCollection::Unreachable:
        m_problem = unreachableText(unreachable);
        discard();
        return Result::Failed;
    }
    // An earlier run's record stands in for the copies it made.
    if (m_installedRoot != root) {
        m_installed = InstallRecord::read(m_installFolder, root);
        m_installedRoot = m_installed.isEmpty() ? QString() : root;
    }
    const QStringList localized = localizedFiles(root, language);
    // Nothing changed: the install stays as it is.
    m_keepInstall = matchesInstall(root, files, localized);
    if (m_keepInstall)
        return Result::Staged;
    const QString stage = stagingFolder();
    if (!QDir().mkpath(stage)) {
        discard();
        return Result::Failed;
    }

    QSet<QString> folders;
    QVector<PlaceJob> jobs;
    jobs.reserve(files.size());
    for (const QString &file : qAsConst(files)) {
        PlaceJob job;
        job.relative = file.mid(root.size() + 1);
        job.source = QFile::encodeName(root + QLatin1Char('/') + localizedSource(job.relative, localized));
        job.target = QFile::encodeName(stage + QLatin1Char('/') + job.relative);
        job.previous = QFile::encodeName(m_installFolder + QLatin1Char('/') + job.relative);
        // The install lies elsewhere than the app: a path that fits there may not fit here.
        if (!fitsFileSystem(stage + QLatin1Char('/') + job.relative)) {
            m_problem = unreachableText(file);
            discard();
            return Result::Failed;
        }
        const auto known = m_installed.constFind(job.relative);
        job.record = known == m_installed.cend() ? nullptr : &known.value();
        const int slash = job.relative.lastIndexOf(QLatin1Char('/'));
        if (slash > 0)
            folders.insert(job.relative.left(slash));
        jobs.append(job);
    }
    for (const QString &folder : qAsConst(folders)) {
        if (!QDir(stage).mkpath(folder)) {
            m_problem = QCoreApplication::translate("WebAppInstaller", "The folder %1 cannot be created in the install.")
                            .arg(folder);
            discard();
            return Result::Failed;
        }
    }
    // Files are independent of each other: they are placed in parallel.
    QtConcurrent::blockingMap(jobs, placeFile);
    for (const PlaceJob &job : qAsConst(jobs)) {
        if (!job.done) {
            WriteLog(1, kTag, "Cannot copy %s\n", QFile::decodeName(job.source));
            m_problem = QCoreApplication::translate("WebAppInstaller", "%1 cannot be copied: it is not a regular file "
                                                                       "or cannot be read.")
                            .arg(QDir::toNativeSeparators(QFile::decodeName(job.source)));
            discard();
            return Result::Failed;
        }
        m_staged.insert(job.relative, job.placed);
    }
    return Result::Staged;
}

bool WebAppInstaller::isUpToDate(const QString &appFolder, const QString &language)
{
    const QString root = QDir(appFolder).absolutePath();
    const bool tracked = root == m_installedRoot && language == m_installedLanguage && root == m_changes.root();
    if (tracked && m_changes.isUnchanged())
        return true;
    if (tracked)
        m_changes.arm(root);
    QStringList files;
    const bool current = collectAppFiles(root, root, files, m_maxEntries) == FolderCollection::Collected
                         && matchesInstall(root, files, localizedFiles(root, language));
    if (!current)
        m_changes.disarm();
    return current;
}

bool WebAppInstaller::matchesInstall(const QString &root, const QStringList &files,
                                     const QStringList &localized) const
{
    if (files.size() != m_installed.size())
        return false;
    for (const QString &file : files) {
        const QString relative = file.mid(root.size() + 1);
        const auto known = m_installed.constFind(relative);
        if (known == m_installed.cend())
            return false;
        const QByteArray source =
            QFile::encodeName(root + QLatin1Char('/') + localizedSource(relative, localized));
        const QByteArray installed = QFile::encodeName(m_installFolder + QLatin1Char('/') + relative);
        struct stat info;
        if (::stat(source.constData(), &info) != 0 || !sameSource(known->source, stampOf(info))
            || ::lstat(installed.constData(), &info) != 0 || !sameInstalled(known->installed, stampOf(info)))
            return false;
    }
    return true;
}

WebAppInstaller::Result WebAppInstaller::stageBundle(const QString &bundlePath, const QString &scratchFolder)
{
    discard();
    m_problem.clear();
    // The directory is walked to its end: a count field can overflow.
    const ZipDirectory directory = readZipDirectory(bundlePath, m_maxEntries);
    switch (directory.status) {
    case ZipDirectory::Status::Valid:
        break;
    case ZipDirectory::Status::TooManyEntries:
        WriteLog(1, kTag, "More than %i entries in %s\n", m_maxEntries, bundlePath);
        return Result::TooManyEntries;
    case ZipDirectory::Status::Refused:
        WriteLog(1, kTag, "Refused %s: %s\n", bundlePath, directory.problem);
        m_problem = directory.problem;
        return Result::Failed;
    }
    // The archive is mapped while it is unpacked: a private copy cannot
    // change under it.
    const QString copy = QDir(scratchFolder).filePath(QStringLiteral("tempunzip.zip"));
    FileStamp copied;
    QFile::remove(copy);
    if (!QDir().mkpath(scratchFolder) || !copyFile(QFile::encodeName(bundlePath), QFile::encodeName(copy), &copied)) {
        m_problem = QCoreApplication::translate("WebAppInstaller", "%1 cannot be copied to %2.")
                        .arg(QDir::toNativeSeparators(bundlePath), QDir::toNativeSeparators(copy));
        return Result::Failed;
    }
    const QString stage = stagingFolder();
    const bool unpacked = QDir().mkpath(stage) && unzipBundle(copy, stage, gMaxUnpackedBundleBytes, &m_problem) == 0;
    QFile::remove(copy);
    if (!unpacked) {
        discard();
        return Result::Failed;
    }
    return Result::Staged;
}

bool WebAppInstaller::localizeStage(const QString &language)
{
    const QString stage = stagingFolder();
    const QStringList localized = localizedFiles(stage, language);
    if (!localized.isEmpty()) {
        QStringList files;
        collectAppFiles(stage, stage, files);
        for (const QString &file : qAsConst(files)) {
            const QString relative = file.mid(stage.size() + 1);
            const QString source = localizedSource(relative, localized);
            FileStamp copied;
            if (source != relative
                && (!QFile::remove(file)
                    || !copyFile(QFile::encodeName(stage + QLatin1Char('/') + source), QFile::encodeName(file),
                                 &copied)))
                return false;
        }
    }
    return pruneStage(stage);
}

bool WebAppInstaller::commit()
{
    m_problem.clear();
    if (m_keepInstall) {
        m_keepInstall = false;
        m_installedRoot = m_stagedRoot;
        m_installedLanguage = m_stagedLanguage;
        m_stagedRoot.clear();
        return true;
    }
    // A record outlived by its install would describe the wrong files.
    InstallRecord::remove(m_installFolder);
    const QString stage = stagingFolder();
    const QFileInfo install(m_installFolder);
    QString previous;
    if (install.exists() || install.isSymLink()) {
        previous = moveAside(m_installFolder, m_installFolder);
        if (previous.isEmpty()) {
            WriteLog(1, kTag, "Cannot move the install folder %s away\n", m_installFolder);
            m_problem = QCoreApplication::translate("WebAppInstaller", "The install folder %1 cannot be replaced.")
                            .arg(QDir::toNativeSeparators(m_installFolder));
            return false;
        }
    }
    if (!QDir().rename(stage, m_installFolder)) {
        WriteLog(1, kTag, "Cannot put the stage %s in place\n", stage);
        m_problem = QCoreApplication::translate("WebAppInstaller", "The install folder %1 cannot be replaced.")
                        .arg(QDir::toNativeSeparators(m_installFolder));
        if (!previous.isEmpty())
            QDir().rename(previous, m_installFolder);
        return false;
    }
    if (!previous.isEmpty())
        removeOffThread(previous);
    m_installed = m_staged;
    m_installedRoot = m_stagedRoot;
    m_installedLanguage = m_stagedLanguage;
    m_staged.clear();
    m_stagedRoot.clear();
    if (m_installedRoot.isEmpty())
        m_changes.disarm();
    else
        InstallRecord::write(m_installFolder, m_installedRoot, m_installed);
    return true;
}

void WebAppInstaller::waitForCleanup()
{
    cleanupPool().waitForDone();
}
