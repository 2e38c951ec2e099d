/*
 * Brings a web app, from a folder or a bundle, into the install folder. stageFolder() first tries
 * to update the install in place and otherwise builds a full copy in a stage beside it;
 * stageBundle() unpacks into the same stage, which localizeStage() then adapts and prunes. A stage
 * takes effect when commit() renames it into place; after an update in place commit() just
 * confirms. One mirror describes the install and one the stage, with file stamps that let later
 * runs copy the changed files alone, and a change tracker can spare the listing of the app folder.
 */
#include "runtime/WebAppInstaller.h"

#include "runtime/AppLocales.h"
#include "runtime/BundleUnzip.h"
#include "runtime/FolderTree.h"
#include "runtime/InstallCleanup.h"
#include "runtime/InstallRecord.h"
#include "runtime/ZipDirectory.h"

#include "core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSet>
#include <QThreadPool>
#include <QVector>
#include <QtConcurrent>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kTag[] = "WebAppInstaller";
// The name under which a file is copied before it replaces the installed one.
const char kPartName[] = ".kordane-part-";
// Up to this many changed files are always brought into the install in place.
constexpr int kMostInPlace = 64;

// Tests every part of the path by the rule that isDroppedFromStage() applies to one entry:
// "js/.cache/a.js" and "img/locales.png" are dropped, "js/locales2.js" stays. A part without a dot
// is compared whole, since left() with -1 returns everything.
bool isRelativeDropped(const QString &relative)
{
    for (const QStringRef &part : relative.splitRef(QLatin1Char('/'))) {
        if (part.startsWith(QLatin1Char('.')) || part.left(part.indexOf(QLatin1Char('.'))) == QLatin1String("locales"))
            return true;
    }
    return false;
}

// Why a file could not be placed in the install, with what the system
// said: the disk being full or the folder read-only is not the app's fault.
QString copyProblemText(const PlaceJob &job)
{
    const QString source = QDir::toNativeSeparators(QFile::decodeName(job.source));
    const QString reason = qt_error_string(job.failure.error);
    if (job.failure.atTarget)
        return QCoreApplication::translate("WebAppInstaller", "%1 cannot be copied to %2: %3.")
            .arg(source, QDir::toNativeSeparators(QFile::decodeName(job.target)), reason);
    if (job.failure.error == 0)
        return QCoreApplication::translate("WebAppInstaller", "%1 cannot be copied: it is not a regular file "
                                                              "or cannot be read.")
            .arg(source);
    return QCoreApplication::translate("WebAppInstaller", "%1 cannot be copied: it is not a regular file "
                                                          "or cannot be read (%2).")
        .arg(source, reason);
}

// Bundles unpack here, apart from the pool that the unpacking itself uses.
QThreadPool &unpackPool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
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
        // A link to a folder is treated as a file: the link itself is removed and its target is
        // left alone.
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

// cleanPath() drops a closing slash, which the rest relies on: "/i/app/" becomes "/i/app", so the
// stage is its sibling "/i/app.new" and not a folder inside it, and relative paths can be joined
// with one slash.
WebAppInstaller::WebAppInstaller(const QString &installFolder, int maxEntries)
    : m_installFolder(QDir::cleanPath(installFolder))
    , m_record(m_installFolder)
    , m_maxEntries(maxEntries)
{
    InstallCleanup::removeLeftovers(m_installFolder);
}

WebAppInstaller::~WebAppInstaller()
{
    discard();
}

QString WebAppInstaller::stagingFolder() const
{
    return m_installFolder + QStringLiteral(".new");
}

// Drops what was staged and leaves the install as it is. Clearing m_keepInstall matters too:
// otherwise the next commit() would report success on the strength of an earlier update.
void WebAppInstaller::discard()
{
    m_keepInstall = false;
    // The install no longer follows its folder's notifications.
    if (!m_staged.root.isEmpty())
        m_changes.disarm();
    m_staged = Mirror();
    const QString stage = stagingFolder();
    if (!QFileInfo::exists(stage))
        return;
    const QString trash = InstallCleanup::moveAside(stage, m_installFolder);
    if (trash.isEmpty())
        WriteLog(1, kTag, "Cannot move the stage %s away\n", stage);
    else
        InstallCleanup::removeOffThread(trash);
}

// Staged means one of two things: the install already holds the app and m_keepInstall tells
// commit() to leave it, or a full stage waits to be renamed. TooManyEntries from the update is
// returned at once, while other failures there lead to a new stage.
WebAppInstaller::Result WebAppInstaller::stageFolder(const QString &appFolder, const QString &language, Check check)
{
    discard();
    m_problem.clear();
    const QString root = QDir(appFolder).absolutePath();
    if (!QFileInfo(root).isDir()) {
        m_problem = QCoreApplication::translate("WebAppInstaller", "%1 is not a folder.")
                        .arg(QDir::toNativeSeparators(root));
        return Result::Failed;
    }
    // An earlier run's record stands in for the copies it made.
    if (m_installed.root != root) {
        // The known install came from another folder, or nothing is known yet. The record gives
        // file stamps but no localized names; those come from the listing in the update below.
        m_changes.disarm();
        m_installed = Mirror();
        m_installed.files = InstallRecord::read(m_installFolder, root);
        if (!m_installed.files.isEmpty())
            m_installed.root = root;
    }
    if (!m_installed.root.isEmpty()) {
        bool restage = false;
        const Result updated = updateInPlace(language, check == Check::ReportedChanges, nullptr, &restage);
        m_keepInstall = updated == Result::Staged;
        if (updated != Result::Failed)
            return updated;
        // Whatever stood in the way in the install, a new one is made.
        if (!restage)
            WriteLog(1, kTag, "Cannot bring %s up to date: %s\n", m_installFolder, m_problem);
        m_problem.clear();
        // The failed update may have changed part of the install, so its mirror is not used again;
        // commit() replaces the whole folder.
        m_installed = Mirror();
        m_changes.disarm();
    }

    // Armed before the listing: what changes after it is seen on the next
    // reload.
    m_changes.arm(root);
    // Set before the first possible discard(), which disarms the tracker only when the stage has a
    // root.
    m_staged.root = root;
    m_staged.language = language;
    QStringList files;
    const Result listed = listApp(root, &files);
    if (listed != Result::Staged) {
        discard();
        return listed;
    }
    m_staged.localized = localizedFiles(root, language);
    const QString stage = stagingFolder();
    if (!QDir().mkpath(stage)) {
        discard();
        return Result::Failed;
    }

    QSet<QString> folders;
    QStringList relatives;
    QVector<PlaceJob> jobs;
    jobs.reserve(files.size());
    for (const QString &file : qAsConst(files)) {
        // With the root "/w/app", "/w/app/js/a.js" gives "js/a.js", and "js" goes into the set of
        // folders below.
        const QString relative = file.mid(root.size() + 1);
        PlaceJob job;
        job.source = QFile::encodeName(root + QLatin1Char('/') + localizedSource(relative, m_staged.localized));
        job.target = QFile::encodeName(stage + QLatin1Char('/') + relative);
        // The install lies elsewhere than the app: a path that fits there may not fit here.
        if (!fitsFileSystem(stage + QLatin1Char('/') + relative)) {
            m_problem = unreachableText(file);
            discard();
            return Result::Failed;
        }
        const int slash = relative.lastIndexOf(QLatin1Char('/'));
        if (slash > 0)
            folders.insert(relative.left(slash));
        relatives.append(relative);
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
    for (int i = 0; i < jobs.size(); ++i) {
        const PlaceJob &job = jobs.at(i);
        if (!job.done) {
            m_problem = copyProblemText(job);
            WriteLog(1, kTag, "%s\n", m_problem);
            discard();
            return Result::Failed;
        }
        m_staged.files.insert(relatives.at(i), job.placed);
        // A file with more than one hard link can change through a name outside the app folder,
        // which notices about that folder may not tell; such files are compared at each update.
        if (job.placed.source.links > 1)
            m_staged.shared.insert(relatives.at(i));
    }
    return Result::Staged;
}

// Returns false also when there is nothing to update in place: no install made from a folder,
// another app folder, or a bundle being unpacked, whose event loop can let calls in here. True
// does not mean that something changed; the set of names tells that.
bool WebAppInstaller::bringUpToDate(const QString &appFolder, const QString &language, QSet<QString> *changed)
{
    m_problem.clear();
    const QString root = QDir(appFolder).absolutePath();
    if (m_busy || m_installed.root.isEmpty() || root != m_installed.root)
        return false;
    bool restage = false;
    return updateInPlace(language, true, changed, &restage) == Result::Staged;
}

// Sorts the differences into copies and removals, from the notices if they suffice and from a full
// listing otherwise, then applies them to the install. Failed with restage set means that no
// installed file was touched and a new stage is the cheaper way; Failed without it may leave a
// partly updated install.
WebAppInstaller::Result WebAppInstaller::updateInPlace(const QString &language, bool trustNotifications,
                                                       QSet<QString> *changed, bool *restage)
{
    *restage = false;
    FolderChangeTracker::Changes reported;
    // Notices name changed files only. Another language can change the source of files nobody
    // touched, so it needs the listing.
    if (trustNotifications && language == m_installed.language && m_changes.root() == m_installed.root)
        reported = m_changes.takeChanges();
    QStringList copies;
    QStringList removals;
    if (!reported.complete || !sortReported(reported.names + m_installed.shared, &copies, &removals)) {
        // Armed before the listing: what changes after it is seen next time.
        m_changes.arm(m_installed.root);
        // sortReported() may have filled the lists partly before it gave up.
        copies.clear();
        removals.clear();
        const Result listed = sortListed(language, &copies, &removals);
        if (listed != Result::Staged) {
            m_changes.disarm();
            return listed;
        }
    }
    // Most files replaced one by one cost more than a new install beside
    // the old one, whose deletion waits.
    const int changes = copies.size() + removals.size();
    // With 200 installed files, 100 changes are still made in place and 101 are not; with 80
    // files, 64 changes are, though they are most of the app.
    if (changes > kMostInPlace && 2 * changes > m_installed.files.size()) {
        *restage = true;
        return Result::Failed;
    }
    m_installed.language = language;
    if (changes == 0)
        return Result::Staged;
    // Removals first: a file may take the place of a folder that goes.
    bool placed = true;
    // The call stands first, so every removal is tried even after one failed; the copies are then
    // left out.
    for (const QString &relative : qAsConst(removals))
        placed = removeInstalled(relative) && placed;
    placed = placed && placeInInstall(copies);
    const QStringList names = copies + removals;
    if (changed) {
        for (const QString &relative : names)
            changed->insert(relative);
    }
    m_record.update(m_installed.root, m_installed.files, names);
    if (!placed) {
        // What the install holds is not known for sure: the next check lists it.
        m_changes.disarm();
        return Result::Failed;
    }
    return Result::Staged;
}

// Sorts the named files without listing the folder. False means that the names are not enough to
// decide, and the caller then empties both lists and lists the app.
bool WebAppInstaller::sortReported(const QSet<QString> &names, QStringList *copies, QStringList *removals)
{
    int added = 0;
    for (const QString &relative : names) {
        // Files under "locales" may be the content of any file.
        if (relative == QLatin1String("locales") || relative.startsWith(QLatin1String("locales/"))
            || relative.startsWith(QLatin1String("locales.")))
            return false;
        if (isRelativeDropped(relative))
            continue;
        const QString path = m_installed.root + QLatin1Char('/') + relative;
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
            // Both codes mean that the file is gone, ENOTDIR when a parent folder became a file.
            // After any other error its state is unknown.
            if (errno != ENOENT && errno != ENOTDIR)
                return false;
            if (m_installed.files.contains(relative))
                removals->append(relative);
            continue;
        }
        // A folder's files are reported one by one.
        if (S_ISDIR(info.st_mode))
            continue;
        // A link is followed or left out by where it points: the listing knows.
        if (!S_ISREG(info.st_mode) || !fitsFileSystem(m_installFolder + QLatin1Char('/') + relative))
            return false;
        if (!m_installed.files.contains(relative))
            ++added;
        if (!isCurrent(relative, localizedSource(relative, m_installed.localized)))
            copies->append(relative);
    }
    // Counts the files as they will be: with a limit of 1000, 998 files, three new and one removed
    // still pass, while a fourth new one makes 1001 and leaves the verdict to the listing.
    return m_installed.files.size() + added - removals->size() <= m_maxEntries;
}

// Compares the whole app with the mirror: listed files that are not current are to be copied, and
// mirrored files that the listing lacks are to be removed.
WebAppInstaller::Result WebAppInstaller::sortListed(const QString &language, QStringList *copies,
                                                    QStringList *removals)
{
    const QString root = m_installed.root;
    QStringList files;
    const Result collected = listApp(root, &files);
    if (collected != Result::Staged)
        return collected;
    m_installed.localized = localizedFiles(root, language);
    m_installed.shared.clear();
    QSet<QString> listed;
    listed.reserve(files.size());
    for (const QString &file : qAsConst(files)) {
        const QString relative = file.mid(root.size() + 1);
        if (!fitsFileSystem(m_installFolder + QLatin1Char('/') + relative)) {
            m_problem = unreachableText(file);
            return Result::Failed;
        }
        listed.insert(relative);
        if (!isCurrent(relative, localizedSource(relative, m_installed.localized)))
            copies->append(relative);
    }
    for (auto file = m_installed.files.cbegin(); file != m_installed.files.cend(); ++file) {
        if (!listed.contains(file.key()))
            removals->append(file.key());
    }
    return Result::Staged;
}

// Too many files has its own result and leaves m_problem alone; an unreachable path gets a
// sentence for the user.
WebAppInstaller::Result WebAppInstaller::listApp(const QString &root, QStringList *files)
{
    QString unreachable;
    switch (collectAppFiles(root, root, *files, m_maxEntries, &unreachable)) {
    case FolderCollection::Collected:
        return Result::Staged;
    case FolderCollection::TooManyFiles:
        WriteLog(1, kTag, "More than %i files in %s\n", m_maxEntries, root);
        return Result::TooManyEntries;
    case FolderCollection::Unreachable:
        break;
    }
    m_problem = unreachableText(unreachable);
    return Result::Failed;
}

// True when neither side has changed since the copy: the source has the stamp noted then, and so
// has the installed file, which catches changes made in the install itself. A source that cannot
// be examined counts as not current. As a side effect the set of files with several hard links is
// kept up to date.
bool WebAppInstaller::isCurrent(const QString &relative, const QString &source)
{
    struct stat info;
    if (::stat(QFile::encodeName(m_installed.root + QLatin1Char('/') + source).constData(), &info) != 0)
        return false;
    if (info.st_nlink > 1)
        m_installed.shared.insert(relative);
    else
        m_installed.shared.remove(relative);
    const auto known = m_installed.files.constFind(relative);
    if (known == m_installed.files.cend() || !sameSource(known->source, stampOf(info)))
        return false;
    const QByteArray installed = QFile::encodeName(m_installFolder + QLatin1Char('/') + relative);
    return ::lstat(installed.constData(), &info) == 0 && sameInstalled(known->installed, stampOf(info));
}

// The mirror forgets the file before the disk is touched, so a failed removal is not remembered as
// an installed file. A file already gone counts as removed.
bool WebAppInstaller::removeInstalled(const QString &relative)
{
    m_installed.files.remove(relative);
    m_installed.shared.remove(relative);
    QString path = m_installFolder + QLatin1Char('/') + relative;
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        WriteLog(1, kTag, "Cannot remove %s from the install\n", path);
        return false;
    }
    // Folders left empty go with their last file, as they would from a new stage.
    for (int slash = path.lastIndexOf(QLatin1Char('/')); slash > m_installFolder.size();
         slash = path.lastIndexOf(QLatin1Char('/'))) {
        // For "/i/app/js/lib/a.js" in "/i/app" this tries "/i/app/js/lib" and then "/i/app/js";
        // the next slash is at index 6, the length of the install folder's path, which ends the
        // loop before that folder. rmdir() refuses a folder that still holds something, and the
        // climb stops there.
        path.truncate(slash);
        if (::rmdir(QFile::encodeName(path).constData()) != 0)
            break;
    }
    return true;
}

bool WebAppInstaller::placeInInstall(const QStringList &relatives)
{
    QVector<PlaceJob> jobs;
    jobs.reserve(relatives.size());
    for (int i = 0; i < relatives.size(); ++i) {
        const QString &relative = relatives.at(i);
        const QString target = m_installFolder + QLatin1Char('/') + relative;
        const QString folder = target.left(target.lastIndexOf(QLatin1Char('/')));
        if (!QDir().mkpath(folder)) {
            m_problem = QCoreApplication::translate("WebAppInstaller", "The folder %1 cannot be created in the install.")
                            .arg(QDir::toNativeSeparators(folder));
            return false;
        }
        // The part lies in the folder of its target, which it is to replace, and the index keeps
        // parallel jobs of one folder apart, as in ".kordane-part-0" and ".kordane-part-1".
        PlaceJob job;
        job.source =
            QFile::encodeName(m_installed.root + QLatin1Char('/') + localizedSource(relative, m_installed.localized));
        job.target = QFile::encodeName(target);
        // Hidden, so no listing of the app's files ever holds it.
        job.part = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kPartName) + QString::number(i));
        jobs.append(job);
    }
    if (jobs.size() == 1)
        placeFile(jobs.first());
    else
        QtConcurrent::blockingMap(jobs, placeFile);
    // The loop goes through all jobs even after a failure, so that the mirror learns of each file
    // that did arrive. The first failure gives the user's text; all of them are logged.
    bool placed = true;
    for (int i = 0; i < jobs.size(); ++i) {
        const PlaceJob &job = jobs.at(i);
        if (!job.done) {
            WriteLog(1, kTag, "%s\n", copyProblemText(job));
            if (placed)
                m_problem = copyProblemText(job);
            // The installed file may be gone or old: it is no longer known.
            m_installed.files.remove(relatives.at(i));
            placed = false;
            continue;
        }
        m_installed.files.insert(relatives.at(i), job.placed);
        if (job.placed.source.links > 1)
            m_installed.shared.insert(relatives.at(i));
    }
    return placed;
}

// Checks the archive's directory before anything is written, copies the archive, then unpacks the
// copy into the stage on another thread. The stage gets no root, so commit() will neither save a
// record nor follow a folder for it.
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
    CopyFailure failure;
    bool copiedWhole = QDir().mkpath(scratchFolder);
    if (!copiedWhole)
        noteCopyFailure(&failure, true);
    else
        copiedWhole = copyFile(QFile::encodeName(bundlePath), QFile::encodeName(copy), &copied, nullptr, &failure);
    if (!copiedWhole) {
        const QString from = QDir::toNativeSeparators(bundlePath);
        const QString to = QDir::toNativeSeparators(copy);
        m_problem = failure.error == 0
                        ? QCoreApplication::translate("WebAppInstaller", "%1 cannot be copied to %2.").arg(from, to)
                        : QCoreApplication::translate("WebAppInstaller", "%1 cannot be copied to %2: %3.")
                              .arg(from, to, qt_error_string(failure.error));
        WriteLog(1, kTag, "%s\n", m_problem);
        return Result::Failed;
    }
    const QString stage = stagingFolder();
    bool unpacked = QDir().mkpath(stage);
    if (unpacked) {
        // A bundle may unpack to a gigabyte: the window keeps painting meanwhile.
        m_busy = true;
        // The worker writes this local through a reference, so it may be read, or go out of scope,
        // only after waitForFinished().
        QString problem;
        QEventLoop loop;
        QFutureWatcher<int> unpacking;
        // Connected before the future is set, so that the end of a very short unpacking is not
        // missed.
        QObject::connect(&unpacking, &QFutureWatcher<int>::finished, &loop, &QEventLoop::quit);
        unpacking.setFuture(QtConcurrent::run(&unpackPool(), [copy, stage, &problem] {
            return unzipBundle(copy, stage, gMaxUnpackedBundleBytes, &problem);
        }));
        // Pending events run at least once, however soon the unpacking ends.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // If the end was already delivered above, quit() reached a loop that was not running and
        // had no effect; exec() would then wait for a signal that does not come again.
        if (!unpacking.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        unpacking.waitForFinished();
        m_busy = false;
        m_problem = problem;
        unpacked = unpacking.result() == 0;
    }
    QFile::remove(copy);
    if (!unpacked) {
        discard();
        return Result::Failed;
    }
    return Result::Staged;
}

// Works on what stageBundle() unpacked: each file that has a variant for the language is replaced
// by a copy of it. False can leave the stage half done, so it must not be committed then.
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
    // This comes last, because the variants copied above may lie in the folders that it deletes.
    return pruneStage(stage);
}

// Moves the old install aside, renames the stage into its place and then lets the mirror of the
// stage describe the install. If the second step fails, the old install is renamed back.
bool WebAppInstaller::commit()
{
    m_problem.clear();
    if (m_keepInstall) {
        m_keepInstall = false;
        return true;
    }
    // Dropped before the swap: stamps of the old copies must not describe whatever lies there if
    // the run ends halfway.
    m_record.forget();
    const QString stage = stagingFolder();
    const QFileInfo install(m_installFolder);
    QString previous;
    // exists() is false for a link whose target is missing, yet the link still occupies the name.
    if (install.exists() || install.isSymLink()) {
        previous = InstallCleanup::moveAside(m_installFolder, m_installFolder);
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
        InstallCleanup::afterPage([previous] { InstallCleanup::removeTree(previous); });
    m_installed = m_staged;
    m_staged = Mirror();
    // A bundle has no source folder to compare with or to follow.
    if (m_installed.root.isEmpty())
        m_changes.disarm();
    else
        m_record.save(m_installed.root, m_installed.files);
    return true;
}
