/*
 * Keeps the data of one web app in a single State value, m_app, and hands it out through getters
 * and setters. The constructor fills in defaults and registers the object as the current one; the
 * destructor withdraws that registration. Setters overwrite their field without a signal, apart
 * from setDefaultPageOpened, which also emits. Two methods derive values and depend on earlier
 * calls: setRuntimeVersionFromFeature reads the feature flag, and setCurrentSettingsStorageTable,
 * run on installationSucceed, reads the manifest path and two flags, so these must be set first.
 */
#include "core/WebAppManager.h"

#include "core/Constants.h"
#include "core/Diagnostics.h"
#include "core/DialogService.h"
#include "core/Log.h"
#include "core/StorageManager.h"

#include <QDir>

namespace {

// Not an owner. A newer construction overwrites it and the destruction of the registered object
// sets it to null, so callers of current() have to check the result.
WebAppManager *gCurrentWebAppManager = nullptr;

// A feature declaration carries the runtime version right after this token.
const QString gRuntimeToken = QStringLiteral("Tamsar/");
// Counted in characters: "2.3" fits whole, while of "2.10" only "2.1" is taken.
const int gRuntimeVersionLength = 3;

} // namespace

WebAppManager::WebAppManager(QObject *parent)
    : QObject(parent)
{
    m_app.widgetType = gDefaultAppType;
    m_app.platform = gDefaultPlatform;
    m_app.brinVersion = gDefaultRuntimeVersion;
    m_app.resolution = gDefaultResolution;
    m_app.runtimeVersion = QLatin1String("");
    m_app.touchType = QStringLiteral("Touch & Type");
    WriteLog(4, "WebAppManager", "Constructing..\n");
    gCurrentWebAppManager = this;
    // The signal carries a path, but the slot takes no argument and works from the manifest path
    // already stored in m_app.
    connect(this, &WebAppManager::installationSucceed,
            this, &WebAppManager::setCurrentSettingsStorageTable);
}

WebAppManager::~WebAppManager()
{
    WriteLog(4, "WebAppManager", "Destructing...\n");
    // An older object may be destroyed after a newer one has registered; without this test it
    // would wipe out the newer one's registration.
    if (gCurrentWebAppManager == this)
        gCurrentWebAppManager = nullptr;
}

WebAppManager *WebAppManager::current()
{
    return gCurrentWebAppManager;
}

QString WebAppManager::installFolder() const
{
    return m_app.installFolder;
}

void WebAppManager::setInstallFolder(const QString &folder)
{
    m_app.installFolder = folder;
}

QString WebAppManager::startFile() const
{
    return m_app.startFile;
}

void WebAppManager::setStartFile(const QString &file)
{
    m_app.startFile = file;
}

QString WebAppManager::startFilePath() const
{
    // Joining anyway would give the folder with a trailing separator, which names a directory and
    // not a start file.
    if (m_app.startFile.isEmpty())
        return QString();
    return m_app.installFolder + QDir::separator() + m_app.startFile;
}

QString WebAppManager::manifestPath() const
{
    return m_app.manifestPath;
}

void WebAppManager::setManifestPath(const QString &path)
{
    m_app.manifestPath = path;
}

QString WebAppManager::widgetType() const
{
    return m_app.widgetType;
}

void WebAppManager::setWidgetType(const QString &type)
{
    m_app.widgetType = type;
}

QString WebAppManager::platform() const
{
    return m_app.platform;
}

void WebAppManager::setPlatform(const QString &platform)
{
    m_app.platform = platform;
}

QString WebAppManager::brinVersion() const
{
    return m_app.brinVersion;
}

void WebAppManager::setBrinVersion(const QString &version)
{
    m_app.brinVersion = version;
}

QString WebAppManager::resolution() const
{
    return m_app.resolution;
}

void WebAppManager::setResolution(const QString &resolution)
{
    m_app.resolution = resolution;
}

QString WebAppManager::settingsStorageTable() const
{
    return m_app.settingsStorageTable;
}

void WebAppManager::setSettingsStorageTable(const QString &table)
{
    m_app.settingsStorageTable = table;
}

QString WebAppManager::launchPath() const
{
    return m_app.launchPath;
}

void WebAppManager::setLaunchPath(const QString &path)
{
    m_app.launchPath = path;
}

bool WebAppManager::isFeatureDeclared() const
{
    return m_app.featureDeclared;
}

void WebAppManager::setFeatureDeclared(bool declared)
{
    m_app.featureDeclared = declared;
}

bool WebAppManager::isDefaultPageOpened() const
{
    return m_app.defaultPageOpened;
}

void WebAppManager::setDefaultPageOpened(bool opened)
{
    // Stored before the signal goes out, so a listener that asks isDefaultPageOpened() gets the
    // new value. The signal is sent even when the value did not change.
    m_app.defaultPageOpened = opened;
    emit defaultPageOpened(opened);
}

bool WebAppManager::isVeskApp() const
{
    qCDebug(lcCore) << "WebAppManager::isVeskApp" << m_app.veskApp;
    return m_app.veskApp;
}

void WebAppManager::setVeskApp(bool veskApp)
{
    m_app.veskApp = veskApp;
}

bool WebAppManager::isLocalWebApp() const
{
    qCDebug(lcCore) << "WebAppManager::isLocalWebApp" << m_app.localWebApp;
    return m_app.localWebApp;
}

void WebAppManager::setLocalWebApp(bool local)
{
    m_app.localWebApp = local;
}

bool WebAppManager::checkVeskApp() const
{
    qCDebug(lcCore) << "WebAppManager::checkVeskApp" << m_app.veskApp;
    return true;
}

QString WebAppManager::runtimeVersion() const
{
    return m_app.runtimeVersion;
}

void WebAppManager::setRuntimeVersion(const QString &version)
{
    m_app.runtimeVersion = version;
}

void WebAppManager::setRuntimeVersionFromFeature(const QString &featureName)
{
    // Without a declared feature the name is not looked at, and a version set earlier is replaced
    // by the default.
    if (!m_app.featureDeclared) {
        m_app.runtimeVersion = gDefaultRuntimeVersion;
        return;
    }
    // A name without a whole version after the token says nothing about the
    // runtime, so the version stays as it was.
    const int token = featureName.indexOf(gRuntimeToken);
    // For "Tamsar/2.3" the token is at 0 and 10 - 0 - 7 leaves 3 characters, just enough;
    // "Tamsar/2." leaves 2 and is turned down.
    if (token < 0 || featureName.size() - token - gRuntimeToken.size() < gRuntimeVersionLength)
        return;
    m_app.runtimeVersion = featureName.mid(token + gRuntimeToken.size(), gRuntimeVersionLength);
}

QStringList WebAppManager::webAppInfo() const
{
    return m_app.webAppInfo;
}

void WebAppManager::setWebAppInfo(const QStringList &info)
{
    m_app.webAppInfo = info;
}

void WebAppManager::clearWebAppInfo()
{
    m_app.webAppInfo.clear();
}

QString WebAppManager::currentLanguage() const
{
    return m_app.currentLanguage;
}

void WebAppManager::setCurrentLanguageType(const QString &language)
{
    // With "en" stored, "EN" counts as the same language and the stored spelling stays;
    // setCurrentLanguage is the way to force a new spelling.
    if (language.compare(m_app.currentLanguage, Qt::CaseInsensitive) != 0)
        m_app.currentLanguage = language;
}

void WebAppManager::setCurrentLanguage(const QString &language)
{
    m_app.currentLanguage = language;
}

QString WebAppManager::touchType() const
{
    return m_app.touchType;
}

void WebAppManager::setTouchType(const QString &touchType)
{
    m_app.touchType = touchType;
}

void WebAppManager::storeTouchType(const QVariant &value)
{
    StorageManager *storage = StorageManager::instance();
    // A missing storage and a failed write end in the same message; the null test comes first so
    // that set() is not called without a storage. The value goes to the table only, and
    // m_app.touchType keeps what it had.
    if (!storage || !storage->set(m_app.settingsStorageTable, QStringLiteral("touch"), value))
        DialogService::information(nullptr, tr("Device"), tr("Touch is not stored"));
}

bool WebAppManager::isTouchType() const
{
    static const QStringList touchTypes = {
        QStringLiteral("Touch and Type"), QStringLiteral("Full Touch"), QStringLiteral("Touch")
    };
    // Compares whole entries without regard to case: "full touch" matches, "Touch screen" does
    // not.
    return touchTypes.contains(m_app.touchType, Qt::CaseInsensitive);
}

int WebAppManager::accessLocation() const
{
    // Text that is empty or not a decimal number gives 0, and as no success flag is asked for, the
    // caller cannot tell that from a stored "0".
    return m_app.accessLocation.toInt(nullptr, 10);
}

void WebAppManager::setAccessLocation(const QString &accessLocation)
{
    m_app.accessLocation = accessLocation;
}

QMap<QString, QString> WebAppManager::widgetPreferences() const
{
    return m_app.widgetPreferences;
}

void WebAppManager::setWidgetPreferences(const QMap<QString, QString> &preferences)
{
    m_app.widgetPreferences = preferences;
}

QString WebAppManager::invalidWebAppText() const
{
    return tr("Invalid Web App");
}

void WebAppManager::setCurrentSettingsStorageTable()
{
    // Other apps keep the table name they were given through setSettingsStorageTable.
    if (!m_app.veskApp)
        return;
    // The suffix keeps a local app apart from a non-local one with the same manifest: "a.xml"
    // gives the table "a.xmlLocal" when local, "a.xml" otherwise.
    m_app.settingsStorageTable = m_app.localWebApp ? m_app.manifestPath + QStringLiteral("Local") : m_app.manifestPath;
}
