#include "runtime/BrinWidgetManager.h"

#include "runtime/BundleUnzip.h"
#include "runtime/FolderTree.h"
#include "runtime/WebAppConfigReader.h"
#include "runtime/WebAppPacker.h"
#include "runtime/WebAppPath.h"

#include "core/Constants.h"
#include "core/DialogService.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "core/PlatformFeature.h"
#include "core/StorageManager.h"
#include "core/TorvalineDeviceEngine.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {

const char kTag[] = "BrinWidgetManager";

} // namespace

BrinWidgetManager *BrinWidgetManager::instance()
{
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

bool BrinWidgetManager::open(const QString &path, bool keepLanguage)
{
    if (webAppPathKind(path) == WebAppPathKind::Refused) {
        WriteLog(1, kTag, "open: not a web app: %s\n", path);
        return false;
    }
    // Unpacking lets pending events run, and one of them may ask for another
    // app: that request waits until this one is done.
    if (m_opening) {
        WriteLog(4, kTag, "open: queued until the current open ends: %s\n", path);
        m_pendingOpens.append({path, keepLanguage});
        return true;
    }

    m_opening = true;
    const bool opened = openNow(path, keepLanguage);
    m_opening = false;
    WriteLog(opened ? 4 : 1, kTag, "open %s: %s\n", opened ? "succeeded" : "failed", path);

    while (!m_pendingOpens.isEmpty()) {
        const OpenRequest request = m_pendingOpens.takeFirst();
        // Its caller was told the request was taken, so a failure is shown
        // here, as the caller would have shown it.
        if (!open(request.path, request.keepLanguage))
            DialogService::warning(nullptr, tr("Error"), invalidWebAppText());
    }
    return opened;
}

bool BrinWidgetManager::openNow(const QString &path, bool keepLanguage)
{
    WriteLog(4, kTag, "open: %s\n", path);
    if (!isDefaultPageOpened()) {
        emit currentWebAppClosing();
        closeCurrentWidget();
        setDefaultPageOpened(true);
        setDefaultPageOpened(false);
    }

    setManifestPath(path);
    const bool web = path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
    if (!web && !checkPlatformFeature(manifestPath()))
        return false;
    if (!prepareTempUploadDir())
        WriteLog(1, kTag, "cannot prepare the upload folder %s\n", tempUploadFolder());

    switch (webAppPathKind(path)) {
    case WebAppPathKind::Folder:
        setLocalWebApp(isVeskApp());
        setCurrentWidgetType();
        if (!keepLanguage)
            resetLanguage();
        if (!packAndInstall())
            return false;
        // A folder app without the platform feature is installed but not shown.
        if (isLocalWebApp())
            emit openWidget(startFilePath(), QString());
        return true;
    case WebAppPathKind::Bundle:
        if (!keepLanguage)
            resetLanguage();
        if (!packAndInstall())
            return false;
        emit openWidget(startFilePath(), QString());
        return true;
    case WebAppPathKind::Url:
        dropFileWatcher();
        if (isVeskApp())
            setLocalWebApp(false);
        if (!keepLanguage)
            resetLanguage();
        emit openWidget(manifestPath(), QString());
        return true;
    case WebAppPathKind::Refused:
        break;
    }
    return false;
}

bool BrinWidgetManager::packAndInstall()
{
    // A failed packing leaves the installed app as it was.
    const QString bundle = scanWebAppFolder(manifestPath());
    if (bundle.isEmpty()) {
        WriteLog(1, kTag, "cannot pack %s\n", manifestPath());
        return false;
    }
    return installBundle(QFileInfo(bundle).absoluteFilePath()) == 2;
}

bool BrinWidgetManager::openDefaultPage()
{
    setDefaultPageOpened(true);
    closeCurrentWidget();
    return open(Platform::programFolder() + QStringLiteral("/RecentFiles/config.xml"), false);
}

int BrinWidgetManager::installBundle(const QString &bundlePath)
{
    const QString folder = installPath();
    // Whatever stays behind would be mixed into the new app.
    if (!removeFolderRecursively(folder) || !QDir().mkpath(folder)) {
        WriteLog(1, kTag, "cannot empty the install folder %s\n", folder);
        return 0;
    }
    if (unzipBundle(bundlePath, folder) != 0) {
        WriteLog(1, kTag, "cannot unpack %s\n", bundlePath);
        return 0;
    }
    setInstallFolder(folder);
    const QString config = folder + QDir::separator() + QStringLiteral("config.xml");
    if (!readContentSource(config)) {
        WriteLog(1, kTag, "no start file in %s\n", config);
        return 1;
    }
    WriteLog(4, kTag, "installed %s\n", config);
    emit installationSucceed(config);
    return 2;
}

QString BrinWidgetManager::scanWebAppFolder(const QString &path)
{
    if (currentLanguage().isEmpty())
        setCurrentLanguageType(QStringLiteral("en-US"));
    return WebAppPacker(Platform::tempFolder()).scanWebAppFolder(path, currentLanguage());
}

bool BrinWidgetManager::checkPlatformFeature(const QString &path)
{
    const QString file = path.isEmpty() ? manifestPath() : path;
    setVeskApp(false);
    setLocalWebApp(false);

    if (file.endsWith(QLatin1String("config.xml"), Qt::CaseInsensitive)) {
        QString featureName;
        switch (WebAppConfigReader::scanPlatformFeature(file, gPlatformFeatureUri, &featureName)) {
        case WebAppConfigReader::FeatureScan::Failed:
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
        const WebAppPacker packer(Platform::tempFolder());
        const QString config = packer.unpackToScratch(file);
        QFile::remove(QDir(Platform::tempFolder()).filePath(QStringLiteral("tempunzip.zip")));
        return !config.isEmpty() && checkPlatformFeature(config);
    }
    return false;
}

bool BrinWidgetManager::readContentSource(const QString &path)
{
    QString startFile;
    const bool found = WebAppConfigReader::readContentSource(path, &startFile);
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
    if (!storage || !storage->set(settingsStorageTable(), QStringLiteral("language"),
                                  QStringLiteral("English(en-US)")))
        WriteLog(1, kTag, "language not stored in %s\n", settingsStorageTable());
}

void BrinWidgetManager::closeCurrentWidget()
{
    emit setTitleBarText(QStringLiteral("Kordane"));
}

void BrinWidgetManager::setCurrentWidgetType()
{
    if (!isVeskApp())
        checkPlatformFeature(manifestPath());
    if (isVeskApp())
        setWidgetType(gVeskApplicationType);
}

void BrinWidgetManager::watchWidgetFolder()
{
    if (isDefaultPageOpened() || !isLocalWebApp())
        return;
    if (!m_fileWatcher)
        createFileWatcher();

    const QString sourceFolder = QFileInfo(manifestPath()).absolutePath();
    const QStringList files{sourceFolder + QLatin1Char('/') + startFile(), manifestPath()};
    m_fileWatcher->addPaths(files);
    qDebug() << "Watching files" << files;
    if (manifestPath().endsWith(QLatin1String("config.xml"))) {
        m_fileWatcher->addPath(sourceFolder);
        qDebug() << "Watching folder" << sourceFolder;
    }
}

void BrinWidgetManager::createFileWatcher()
{
    m_fileWatcher = new QFileSystemWatcher(this);
    connect(m_fileWatcher, &QFileSystemWatcher::fileChanged, this, &WebAppManager::manifestModified);
    connect(m_fileWatcher, &QFileSystemWatcher::directoryChanged, this, &WebAppManager::manifestModified);
}

void BrinWidgetManager::dropFileWatcher()
{
    if (!m_fileWatcher)
        return;
    const QStringList watched = m_fileWatcher->files() + m_fileWatcher->directories();
    if (!watched.isEmpty())
        m_fileWatcher->removePaths(watched);
    disconnect(m_fileWatcher, nullptr, this, nullptr);
    m_fileWatcher->deleteLater();
    m_fileWatcher = nullptr;
}
