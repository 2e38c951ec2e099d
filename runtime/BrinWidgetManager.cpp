/*
 * Opens web apps from a folder, a bundle or an address, installs local ones into one shared folder
 * and watches the source of a folder app for edits. An open runs in two phases: the new app is
 * checked and staged while the old one is still shown, then the old one is closed and the stage is
 * committed and shown through the openWidget signal. Manifest path, start file and app flags
 * change along the way, so open() saves the state first and restores it on failure. The reason for
 * a failure is gathered in m_failureDetail, where the first one set is kept by later steps.
 */
#include "runtime/BrinWidgetManager.h"

#include "runtime/WebAppConfigReader.h"
#include "runtime/BundleUnzip.h"
#include "runtime/FolderTree.h"
#include "runtime/StartFileChoice.h"
#include "runtime/WebAppPath.h"

#include "core/Constants.h"
#include "core/Diagnostics.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "core/PlatformFeature.h"
#include "core/StorageManager.h"
#include "core/TorvalineDeviceEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <algorithm>

namespace {

const char kTag[] = "BrinWidgetManager";

// Unpacks a bundle into the emptied folder "tempunzip" of the temporary
// folder, from a copy beside it; returns the "config.xml" it should hold, or
// an empty text on failure.
QString unpackToScratch(const QString &bundlePath)
{
    const QDir temp(Platform::tempFolder());
    const QString copy = temp.filePath(QStringLiteral("tempunzip.zip"));
    const QString scratch = temp.filePath(QStringLiteral("tempunzip"));
    QDir().mkpath(temp.path());
    // QFile::copy does not overwrite an existing file, so a copy left from an earlier run has to
    // go first.
    QFile::remove(copy);
    QFile::copy(bundlePath, copy);
    // A scratch folder that cannot be emptied would mix the previous app into this one.
    if (!removeFolderRecursively(scratch) || !QDir().mkpath(scratch))
        return QString();
    if (unzipBundle(copy, scratch) != 0)
        return QString();
    return scratch + QStringLiteral("/config.xml");
}

} // namespace

BrinWidgetManager *BrinWidgetManager::instance()
{
    // Built on the first call and never deleted here, so the pointer stays usable until the
    // process ends.
    static BrinWidgetManager *const manager = new BrinWidgetManager;
    return manager;
}

BrinWidgetManager::BrinWidgetManager(QObject *parent)
    : WebAppManager(parent)
{
    WriteLog(4, kTag, "Constructing..\n");
    createFileWatcher();
}

BrinWidgetManager::~BrinWidgetManager()
{
    WriteLog(4, kTag, "Destructing...\n");
}

QString BrinWidgetManager::installPath()
{
    return QDir::toNativeSeparators(Platform::dataFolder() + QStringLiteral("webAppUnZipPath"));
}

// An empty text means the path can be opened. Otherwise the text is meant for the user, and "://"
// in the path decides whether it speaks of an address or of a file.
QString BrinWidgetManager::pathRefusal(const QString &path)
{
    if (webAppPathKind(path) != WebAppPathKind::Refused)
        return QString();
    if (path.contains(QLatin1String("://")))
        return tr("The address %1 is refused: only addresses that begin with \"http://\", in lower case, are opened.")
            .arg(path);
    return tr("%1 is neither a folder's config.xml nor a .wgt bundle.").arg(QDir::toNativeSeparators(path));
}

bool BrinWidgetManager::open(const QString &path, bool keepLanguage)
{
    const QString refusal = pathRefusal(path);
    if (!refusal.isEmpty()) {
        WriteLog(1, kTag, "open: not a web app: %s: %s\n", path, refusal);
        m_failureDetail = refusal;
        return false;
    }
    if (m_opening) {
        WriteLog(1, kTag, "open: refused while another open runs: %s\n", path);
        m_failureDetail = tr("Another web app is being opened.");
        return false;
    }

    // Stays set while openNow() emits its signals, so a slot that calls open() again is turned
    // away and cannot disturb the stage in use.
    m_opening = true;
    m_failureDetail.clear();
    // Must be taken before openNow(), because prepare() already overwrites the manifest path and
    // the start file before it knows whether the new app is usable.
    const State shown = state();
    const bool opened = openNow(path, keepLanguage);
    m_opening = false;
    if (opened) {
        WriteLog(4, kTag, "open succeeded: %s\n", path);
    } else {
        installer().discard();
        restoreState(shown);
        WriteLog(1, kTag, "open failed: %s: %s\n", path, m_failureDetail);
    }
    return opened;
}

// True means the install now matches the source folder and the app can stay open; false means it
// has to be opened anew. The default page, bundles and addresses have no source folder to follow,
// so they give true at once.
bool BrinWidgetManager::bringInstallUpToDate()
{
    if (isDefaultPageOpened() || webAppPathKind(manifestPath()) != WebAppPathKind::Folder)
        return true;
    QSet<QString> changed;
    if (!installer().bringUpToDate(QFileInfo(manifestPath()).absolutePath(), installLanguage(), &changed))
        return false;
    if (changed.isEmpty())
        return true;
    // What the open reads from config.xml may differ.
    if (changed.contains(QStringLiteral("config.xml")))
        return false;
    // The start file is chosen by which files there are, never by what they
    // hold: an edit of the start page is shown by a reload, a start file
    // added, removed or renamed so that another one is chosen opens the app anew.
    const auto candidate = [&changed](const QString &file) { return changed.contains(file); };
    // If no candidate changed, the choice cannot differ and is not made again. Otherwise it is
    // repeated and compared: with a.html as start file, an edit of a.html picks a.html again and
    // gives true, while its removal picks another file or none and gives false.
    return std::none_of(m_startCandidates.cbegin(), m_startCandidates.cend(), candidate)
           || StartFileChoice(installFolder()).file() == startFile();
}

QString BrinWidgetManager::openFailureText() const
{
    return invalidWebAppText();
}

// Keeps the first reason. The step that fails first knows the most, and the more general text of a
// caller further up must not replace it.
void BrinWidgetManager::setFailureDetail(const QString &detail)
{
    if (m_failureDetail.isEmpty())
        m_failureDetail = detail;
}

// Also called when staging went well but the commit failed; the result is then Staged and the text
// comes from the installer's own problem.
void BrinWidgetManager::setStagingFailure(WebAppInstaller::Result staged)
{
    if (staged == WebAppInstaller::Result::TooManyEntries)
        setFailureDetail(tr("The web app holds more than %1 files, more than the simulator can install.")
                             .arg(WebAppInstaller::MaxEntries));
    else
        setFailureDetail(installer().problem());
}

// A failure in prepare() comes before closeShownApp(), so the shown app has not yet been told to
// close. Past that point the old app is gone from the phone, and new checks that can refuse an app
// therefore belong in prepare().
bool BrinWidgetManager::openNow(const QString &path, bool keepLanguage)
{
    WriteLog(4, kTag, "open: %s\n", path);
    // The language the new app is staged for: the phone's, or the one the
    // language reset below leaves.
    const QString language = keepLanguage ? installLanguage() : QStringLiteral("en-US");
    if (!prepare(path, language))
        return false;

    // The new app is ready: only now does the shown one go.
    closeShownApp();
    if (!prepareTempUploadDir())
        WriteLog(1, kTag, "cannot prepare the upload folder %s\n", tempUploadFolder());
    // Brings the phone to en-US, the language prepare() staged the files for when keepLanguage is
    // false.
    if (!keepLanguage)
        resetLanguage();

    switch (webAppPathKind(path)) {
    case WebAppPathKind::Folder:
    case WebAppPathKind::Bundle:
        // Only 2 means installed with a start file. The install has to come first, since it sets
        // the install folder and start file that the shown path depends on.
        if (installStaged(WebAppInstaller::Result::Staged) != 2 || !showApp(startFilePath()))
            return false;
        watchWidgetFolder();
        return true;
    case WebAppPathKind::Url:
        // An address has no folder to watch; watchWidgetFolder() creates a new watcher when the
        // next folder app needs one.
        dropFileWatcher();
        if (isVeskApp())
            setLocalWebApp(false);
        return showApp(manifestPath());
    case WebAppPathKind::Refused:
        break;
    }
    return false;
}

// The slots of openWidget report back by calling failShowing() while the signal is being emitted.
// The flag is cleared before and read right after, so this works only for slots that run directly,
// not for queued ones.
bool BrinWidgetManager::showApp(const QString &url)
{
    m_showFailed = false;
    emit openWidget(url, QString());
    return !m_showFailed;
}

void BrinWidgetManager::failShowing(const QString &reason)
{
    m_showFailed = true;
    setFailureDetail(reason);
}

// Leaves a checked app in the stage with its start file chosen, or returns false with the reason
// set. It does not touch the installed copy itself, but it does change the manifest path and the
// app flags, which open() restores.
bool BrinWidgetManager::prepare(const QString &path, const QString &language)
{
    // Has to be asked before setManifestPath(): installCheck() compares path with the manifest of
    // the shown app, and afterwards the two would be equal for every open.
    const WebAppInstaller::Check check = installCheck(path);
    setManifestPath(path);
    WebAppInstaller::Result staged = WebAppInstaller::Result::Staged;
    switch (webAppPathKind(path)) {
    case WebAppPathKind::Bundle: {
        // A bundle is unpacked once, straight into the stage, and checked there.
        staged = installer().stageBundle(path, Platform::tempFolder());
        if (staged != WebAppInstaller::Result::Staged)
            break;
        if (!checkPlatformFeature(installer().stagingFolder() + QStringLiteral("/config.xml"))) {
            // The user knows the file as the bundle's, not as its unpacked copy.
            m_failureDetail.replace(QDir::toNativeSeparators(installer().stagingFolder()),
                                    QDir::toNativeSeparators(path));
            return false;
        }
        // stageFolder() is given the language along with the folder, but stageBundle() is not, so
        // a bundle's translated files are put in place as a step of their own.
        if (!installer().localizeStage(language)) {
            setFailureDetail(tr("The bundle's files for the phone language cannot be put in place."));
            return false;
        }
        break;
    }
    case WebAppPathKind::Folder:
        if (!checkPlatformFeature(manifestPath()))
            return false;
        setLocalWebApp(isVeskApp());
        setCurrentWidgetType();
        staged = installer().stageFolder(QFileInfo(manifestPath()).absolutePath(), language, check);
        break;
    // There is nothing to stage for an address, so the staging result and the start file are not
    // looked at.
    case WebAppPathKind::Url:
        return true;
    case WebAppPathKind::Refused:
        return false;
    }
    if (staged != WebAppInstaller::Result::Staged) {
        setStagingFailure(staged);
        return false;
    }
    // An app without a start file would leave the phone blank.
    return chooseStartFile(installer().stagedAppFolder());
}

WebAppInstaller::Check BrinWidgetManager::installCheck(const QString &path) const
{
    // The shown app opened again (after an edit of its config.xml or start
    // file, for a new device or language): its install has followed the
    // folder's change notifications while it was shown, as for a reload.
    // Any other open looks at every file, the install's own included.
    return path == manifestPath() ? WebAppInstaller::Check::ReportedChanges : WebAppInstaller::Check::EveryFile;
}

void BrinWidgetManager::closeShownApp()
{
    // The watch belongs to the app that is replaced.
    unwatchAll();
    // openDefaultPage() sets this flag before it calls open(), so the return here also keeps the
    // flag set for the rest of that open.
    if (isDefaultPageOpened())
        return;
    emit currentWebAppClosing();
    closeCurrentWidget();
    setDefaultPageOpened(true);
    setDefaultPageOpened(false);
}

// Compares cleaned paths, because installPath() returns native separators. The returned reference
// holds only until a call finds another install folder and replaces the installer.
WebAppInstaller &BrinWidgetManager::installer()
{
    const QString folder = QDir::cleanPath(installPath());
    if (!m_installer || m_installer->installFolder() != folder)
        m_installer = std::make_unique<WebAppInstaller>(folder);
    return *m_installer;
}

// Not a plain getter: when no language is set yet, en-US becomes the current one.
QString BrinWidgetManager::installLanguage()
{
    if (currentLanguage().isEmpty())
        setCurrentLanguageType(QStringLiteral("en-US"));
    return currentLanguage();
}

// The flag is set before the open, which makes watchWidgetFolder() skip the default page. The
// language goes back to en-US, as keepLanguage is false.
bool BrinWidgetManager::openDefaultPage()
{
    setDefaultPageOpened(true);
    closeCurrentWidget();
    return open(Platform::programFolder() + QStringLiteral("/RecentFiles/config.xml"), false);
}

// Installs without showing: the result has the same meaning as that of installStaged(), and 0 also
// covers translated files that could not be put in place.
int BrinWidgetManager::installBundle(const QString &bundlePath)
{
    const WebAppInstaller::Result staged = installer().stageBundle(bundlePath, Platform::tempFolder());
    if (staged == WebAppInstaller::Result::Staged && !installer().localizeStage(installLanguage())) {
        installer().discard();
        return 0;
    }
    return installStaged(staged);
}

// Returns 0 when nothing was committed, 1 when the app is installed but has no start file, and 2
// when it is complete. The install folder is set only after the commit, so a 0 leaves it as it
// was.
int BrinWidgetManager::installStaged(WebAppInstaller::Result staged)
{
    const QString folder = installPath();
    if (staged != WebAppInstaller::Result::Staged || !installer().commit()) {
        WriteLog(1, kTag, "cannot install into %s\n", folder);
        // The reason is read from the installer before discard() clears the stage.
        setStagingFailure(staged);
        installer().discard();
        return 0;
    }
    setInstallFolder(folder);
    const QString config = folder + QDir::separator() + QStringLiteral("config.xml");
    if (!chooseStartFile(folder)) {
        WriteLog(1, kTag, "no start file in %s\n", config);
        return 1;
    }
    WriteLog(4, kTag, "installed %s\n", config);
    emit installationSucceed(config);
    return 2;
}

// Stores the candidates as well, for bringInstallUpToDate() to tell later whether a changed file
// can affect the choice. Without a usable file the start file becomes empty and the reason is set.
bool BrinWidgetManager::chooseStartFile(const QString &folder)
{
    const StartFileChoice choice(folder);
    m_startCandidates = choice.candidates();
    setStartFile(choice.file());
    if (choice.file().isEmpty()) {
        setFailureDetail(choice.problem());
        return false;
    }
    if (!choice.passedOver().isEmpty())
        WriteLog(1, kTag, "%s Starting with %s instead.\n", choice.passedOver(), choice.file());
    return true;
}

// True means that the config could be read, not that the feature is declared; isVeskApp() tells
// that afterwards. Both flags are cleared first, so an app that fails or lacks the feature does
// not inherit them from the previous one.
bool BrinWidgetManager::checkPlatformFeature(const QString &path)
{
    const QString file = path.isEmpty() ? manifestPath() : path;
    setVeskApp(false);
    setLocalWebApp(false);

    if (file.endsWith(QLatin1String("config.xml"), Qt::CaseInsensitive)) {
        QString featureName;
        QString problem;
        switch (WebAppConfigReader::scanPlatformFeature(file, gPlatformFeatureUri, &featureName, &problem)) {
        case WebAppConfigReader::FeatureScan::Failed:
            setFailureDetail(problem);
            return false;
        case WebAppConfigReader::FeatureScan::NotDeclared:
            return true;
        case WebAppConfigReader::FeatureScan::Declared:
            setVeskApp(true);
            setLocalWebApp(true);
            setRuntimeVersionFromFeature(featureName);
            return true;
        }
        return false;
    }
    if (file.endsWith(QLatin1String(".wgt"), Qt::CaseInsensitive)) {
        const QString config = unpackToScratch(file);
        // The copy is removed whether or not the unpacking worked; the unpacked folder stays, as
        // its config is read next.
        QFile::remove(QDir(Platform::tempFolder()).filePath(QStringLiteral("tempunzip.zip")));
        // Calls itself once at most, because the unpacked path ends with "config.xml" and takes
        // the branch above.
        return !config.isEmpty() && checkPlatformFeature(config);
    }
    return false;
}

bool BrinWidgetManager::readContentSource(const QString &path)
{
    QString startFile;
    const bool found = WebAppConfigReader::readContentSource(path, &startFile);
    // Set even when nothing was found, so the start file of an earlier app does not remain.
    setStartFile(startFile);
    return found;
}

void BrinWidgetManager::prepareVeskProperties(const QString &path)
{
    clearWebAppInfo();
    setWidgetPreferences({});
    const WebAppProperties properties = WebAppConfigReader::readProperties(path);
    for (const QString &feature : properties.featureNames)
        setRuntimeVersionFromFeature(feature);
    setWebAppInfo(properties.info);
    setWidgetPreferences(properties.preferences);
}

void BrinWidgetManager::resetLanguage()
{
    TorvalineDeviceEngine::instance()->updateSettingsTable();
    setCurrentLanguage(QStringLiteral("en-US"));
    StorageManager *storage = StorageManager::instance();
    // The stored setting has the form "English(en-US)", while the current language is the bare
    // code. A failure to store it is only logged and does not stop the open.
    if (!storage || !storage->set(settingsStorageTable(), QStringLiteral("language"),
                                  QStringLiteral("English(en-US)")))
        WriteLog(1, kTag, "language not stored in %s\n", settingsStorageTable());
}

// Resets only the title bar; that an app closes is announced by closeShownApp() through
// currentWebAppClosing.
void BrinWidgetManager::closeCurrentWidget()
{
    emit setTitleBarText(QStringLiteral("Kordane"));
}

void BrinWidgetManager::setCurrentWidgetType()
{
    // Scans the manifest only while the flag is unset; the scan sets it if the feature is
    // declared, hence the second test.
    if (!isVeskApp())
        checkPlatformFeature(manifestPath());
    if (isVeskApp())
        setWidgetType(gVeskApplicationType);
}

// Watches the source folder, not the installed copy: for "/w/app/config.xml" with start file
// "index.html" these are "/w/app/index.html", the config and "/w/app" itself. It must run after
// installStaged(), which settles the start file. A folder watch does not reach into sub-folders.
void BrinWidgetManager::watchWidgetFolder()
{
    // Every folder app is shown from a copy, so edits are only seen through the watch.
    if (isDefaultPageOpened() || webAppPathKind(manifestPath()) != WebAppPathKind::Folder)
        return;
    if (!m_fileWatcher)
        createFileWatcher();

    const QString sourceFolder = QFileInfo(manifestPath()).absolutePath();
    const QStringList files{sourceFolder + QLatin1Char('/') + startFile(), manifestPath()};
    m_fileWatcher->addPaths(files);
    qCDebug(lcRuntime) << "Watching files" << files;
    if (manifestPath().endsWith(QLatin1String("config.xml"))) {
        m_fileWatcher->addPath(sourceFolder);
        qCDebug(lcRuntime) << "Watching folder" << sourceFolder;
    }
}

// Both kinds of change end in manifestModified, but file changes go through watchedFileChanged()
// first, which renews a lost watch.
void BrinWidgetManager::createFileWatcher()
{
    m_fileWatcher = new QFileSystemWatcher(this);
    connect(m_fileWatcher, &QFileSystemWatcher::fileChanged, this, &BrinWidgetManager::watchedFileChanged);
    connect(m_fileWatcher, &QFileSystemWatcher::directoryChanged, this, &WebAppManager::manifestModified);
}

void BrinWidgetManager::watchedFileChanged(const QString &path)
{
    // An editor that saves by replacing the file ends the watch of its old one.
    if (m_fileWatcher && !m_fileWatcher->files().contains(path) && QFileInfo::exists(path))
        m_fileWatcher->addPath(path);
    emit manifestModified(path);
}

void BrinWidgetManager::unwatchAll()
{
    if (!m_fileWatcher)
        return;
    const QStringList watched = m_fileWatcher->files() + m_fileWatcher->directories();
    // Qt prints a warning when removePaths() is given an empty list, hence the test.
    if (!watched.isEmpty())
        m_fileWatcher->removePaths(watched);
}

void BrinWidgetManager::dropFileWatcher()
{
    if (!m_fileWatcher)
        return;
    unwatchAll();
    // deleteLater() leaves the object alive until the event loop runs again; without the
    // disconnect it could still report changes of the replaced app.
    disconnect(m_fileWatcher, nullptr, this, nullptr);
    m_fileWatcher->deleteLater();
    // Null makes the other methods skip the old watcher and lets watchWidgetFolder() build a new
    // one.
    m_fileWatcher = nullptr;
}
