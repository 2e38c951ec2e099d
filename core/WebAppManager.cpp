#include "core/WebAppManager.h"

#include "core/Constants.h"
#include "core/Diagnostics.h"
#include "core/DialogService.h"
#include "core/Log.h"
#include "core/StorageManager.h"

#include <QDir>

namespace {

WebAppManager *gCurrentWebAppManager = nullptr;

// A feature declaration carries the runtime version right after this token.
const QString gRuntimeToken = QStringLiteral("Tamsar/");
const int gRuntimeVersionLength = 3;

} // namespace

WebAppManager::WebAppManager(QObject *parent)
    : QObject(parent)
    , m_widgetType(gDefaultAppType)
    , m_platform(gDefaultPlatform)
    , m_brinVersion(gDefaultRuntimeVersion)
    , m_resolution(gDefaultResolution)
    , m_runtimeVersion(QLatin1String(""))
    , m_touchType(QStringLiteral("Touch & Type"))
{
    WriteLog(4, "WebAppManager", "Constructing..\n");
    gCurrentWebAppManager = this;
    connect(this, &WebAppManager::installationSucceed,
            this, &WebAppManager::setCurrentSettingsStorageTable);
}

WebAppManager::~WebAppManager()
{
    WriteLog(4, "WebAppManager", "Destructing...\n");
    if (gCurrentWebAppManager == this)
        gCurrentWebAppManager = nullptr;
}

WebAppManager *WebAppManager::current()
{
    return gCurrentWebAppManager;
}

QString WebAppManager::installFolder() const
{
    return m_installFolder;
}

void WebAppManager::setInstallFolder(const QString &folder)
{
    m_installFolder = folder;
}

QString WebAppManager::startFile() const
{
    return m_startFile;
}

void WebAppManager::setStartFile(const QString &file)
{
    m_startFile = file;
}

QString WebAppManager::startFilePath() const
{
    if (m_startFile.isEmpty())
        return QString();
    return m_installFolder + QDir::separator() + m_startFile;
}

QString WebAppManager::manifestPath() const
{
    return m_manifestPath;
}

void WebAppManager::setManifestPath(const QString &path)
{
    m_manifestPath = path;
}

QString WebAppManager::widgetType() const
{
    return m_widgetType;
}

void WebAppManager::setWidgetType(const QString &type)
{
    m_widgetType = type;
}

QString WebAppManager::platform() const
{
    return m_platform;
}

void WebAppManager::setPlatform(const QString &platform)
{
    m_platform = platform;
}

QString WebAppManager::brinVersion() const
{
    return m_brinVersion;
}

void WebAppManager::setBrinVersion(const QString &version)
{
    m_brinVersion = version;
}

QString WebAppManager::resolution() const
{
    return m_resolution;
}

void WebAppManager::setResolution(const QString &resolution)
{
    m_resolution = resolution;
}

QString WebAppManager::settingsStorageTable() const
{
    return m_settingsStorageTable;
}

void WebAppManager::setSettingsStorageTable(const QString &table)
{
    m_settingsStorageTable = table;
}

QString WebAppManager::launchPath() const
{
    return m_launchPath;
}

void WebAppManager::setLaunchPath(const QString &path)
{
    m_launchPath = path;
}

bool WebAppManager::isFeatureDeclared() const
{
    return m_featureDeclared;
}

void WebAppManager::setFeatureDeclared(bool declared)
{
    m_featureDeclared = declared;
}

bool WebAppManager::isDefaultPageOpened() const
{
    return m_defaultPageOpened;
}

void WebAppManager::setDefaultPageOpened(bool opened)
{
    m_defaultPageOpened = opened;
    emit defaultPageOpened(opened);
}

bool WebAppManager::isVeskApp() const
{
    qCDebug(lcCore) << "WebAppManager::isVeskApp" << m_veskApp;
    return m_veskApp;
}

void WebAppManager::setVeskApp(bool veskApp)
{
    m_veskApp = veskApp;
}

bool WebAppManager::isLocalWebApp() const
{
    qCDebug(lcCore) << "WebAppManager::isLocalWebApp" << m_localWebApp;
    return m_localWebApp;
}

void WebAppManager::setLocalWebApp(bool local)
{
    m_localWebApp = local;
}

bool WebAppManager::checkVeskApp() const
{
    qCDebug(lcCore) << "WebAppManager::checkVeskApp" << m_veskApp;
    return true;
}

QString WebAppManager::runtimeVersion() const
{
    return m_runtimeVersion;
}

void WebAppManager::setRuntimeVersion(const QString &version)
{
    m_runtimeVersion = version;
}

void WebAppManager::setRuntimeVersionFromFeature(const QString &featureName)
{
    if (!m_featureDeclared) {
        m_runtimeVersion = gDefaultRuntimeVersion;
        return;
    }
    // A name without a whole version after the token says nothing about the
    // runtime, so the version stays as it was.
    const int token = featureName.indexOf(gRuntimeToken);
    if (token < 0 || featureName.size() - token - gRuntimeToken.size() < gRuntimeVersionLength)
        return;
    m_runtimeVersion = featureName.mid(token + gRuntimeToken.size(), gRuntimeVersionLength);
}

QStringList WebAppManager::webAppInfo() const
{
    return m_webAppInfo;
}

void WebAppManager::setWebAppInfo(const QStringList &info)
{
    m_webAppInfo = info;
}

void WebAppManager::clearWebAppInfo()
{
    m_webAppInfo.clear();
}

QString WebAppManager::currentLanguage() const
{
    return m_currentLanguage;
}

void WebAppManager::setCurrentLanguageType(const QString &language)
{
    if (language.compare(m_currentLanguage, Qt::CaseInsensitive) != 0)
        m_currentLanguage = language;
}

void WebAppManager::setCurrentLanguage(const QString &language)
{
    m_currentLanguage = language;
}

QString WebAppManager::touchType() const
{
    return m_touchType;
}

void WebAppManager::setTouchType(const QString &touchType)
{
    m_touchType = touchType;
}

void WebAppManager::storeTouchType(const QVariant &value)
{
    StorageManager *storage = StorageManager::instance();
    if (!storage || !storage->set(m_settingsStorageTable, QStringLiteral("touch"), value))
        DialogService::information(nullptr, tr("Device"), tr("Touch is not stored"));
}

bool WebAppManager::isTouchType() const
{
    static const QStringList touchTypes = {
        QStringLiteral("Touch and Type"), QStringLiteral("Full Touch"), QStringLiteral("Touch")
    };
    return touchTypes.contains(m_touchType, Qt::CaseInsensitive);
}

int WebAppManager::accessLocation() const
{
    return m_accessLocation.toInt(nullptr, 10);
}

void WebAppManager::setAccessLocation(const QString &accessLocation)
{
    m_accessLocation = accessLocation;
}

QMap<QString, QString> WebAppManager::widgetPreferences() const
{
    return m_widgetPreferences;
}

void WebAppManager::setWidgetPreferences(const QMap<QString, QString> &preferences)
{
    m_widgetPreferences = preferences;
}

QString WebAppManager::invalidWebAppText() const
{
    return tr("Invalid Web App");
}

void WebAppManager::setCurrentSettingsStorageTable()
{
    if (!m_veskApp)
        return;
    m_settingsStorageTable = m_localWebApp ? m_manifestPath + QStringLiteral("Local") : m_manifestPath;
}
