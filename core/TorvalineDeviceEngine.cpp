/*
 * Keeps the imitated device in step between the settings store, m_selected and the current web
 * app. prepareInitialSettings() reads the stored values, replaces missing or unsuitable ones with
 * defaults and hands the result on; later the form reports through deviceUiChanged(), which stores
 * and hands on what the user confirmed. Reads and writes go to the table named by m_settingsTable,
 * so that name has to be recomputed for a new current app before a value is read. The user agent
 * is looked up by the platform in m_selected, so it is published after that has been set.
 */
#include "core/TorvalineDeviceEngine.h"

#include "core/Constants.h"
#include "core/DeviceSettingsForm.h"
#include "core/DialogService.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "core/ProfileHelpers.h"
#include "core/StorageManager.h"
#include "core/TorvalineConfiguration.h"
#include "core/WebAppManager.h"

#include <QStringList>
#include <QWidget>

namespace {

const QString gPlatformKey = QStringLiteral("platform");
const QString gBrinVersionKey = QStringLiteral("brinversion");
const QString gResolutionKey = QStringLiteral("resolution");
const QString gLanguageKey = QStringLiteral("language");
const QString gTouchKey = QStringLiteral("touch");
const QString gAccessLocationKey = QStringLiteral("accessLocation");
const QString gUserAgentVariable = QStringLiteral("USER_AGENT_BRIN");
const QString gDefaultAccessLocation = QStringLiteral("1");
// Spelled as indexOfSlot() expects it, a plain normalized signature; the text made by the SLOT()
// macro carries a leading code character and would not match.
const char gRemoveDeviceIdCookieSlot[] = "removeDeviceIDCookie()";

// A function-local static exists from its first use, so a form can be registered even during
// static initialization. It is empty until setFormFactory() fills it.
TorvalineDeviceEngine::FormFactory &formFactory()
{
    static TorvalineDeviceEngine::FormFactory factory;
    return factory;
}

// The language code inside a shown language, "en-US" of "English(en-US)";
// a language without parentheses is its own code.
QString languageCode(const QString &language)
{
    const int open = language.indexOf(QLatin1Char('('));
    const int close = language.indexOf(QLatin1Char(')'));
    // In "English(en-US)" the parentheses stand at 7 and 13, so the five characters from 8 on give
    // "en-US". "EN" has neither and comes back whole, as does a text whose ")" precedes its "(".
    if (open < 0 || close <= open)
        return language;
    return language.mid(open + 1, close - open - 1);
}

// True implies that a manager exists; recomputeSettingsTable() and prepareInitialSettings()
// dereference it on that ground. With no current app the rules for plain apps apply.
bool isPlatformApp(const WebAppManager *manager)
{
    return manager && manager->isVeskApp();
}

// The device types the device form offers, in its order.
QStringList deviceTypesFor(bool platformApp)
{
    if (platformApp)
        return {QStringLiteral("Full Touch"), QStringLiteral("Touch and Type"), QStringLiteral("Non touch")};
    return {QStringLiteral("Touch"), QStringLiteral("Non touch")};
}

} // namespace

// The configuration is only pointed to, so it must outlive the engine. Until the table is first
// recomputed, reads and writes go to the shared settings group.
TorvalineDeviceEngine::TorvalineDeviceEngine(const TorvalineConfiguration *configuration, QObject *parent)
    : QObject(parent)
    , m_configuration(configuration)
    , m_settingsTable(gSettingsGroup)
{
    WriteLog(4, "TorvalineDeviceEngine", "Constructing..\n");
    // Lets the type be passed through queued signal connections.
    qRegisterMetaType<SelectedDeviceUiData>();
}

// The form's parent may have destroyed it already; the QPointer is null then. Otherwise its
// connections are cut first, so that nothing it emits while being deleted reaches an engine that
// is itself being destroyed.
TorvalineDeviceEngine::~TorvalineDeviceEngine()
{
    WriteLog(4, "TorvalineDeviceEngine", "Destructing...\n");
    if (m_deviceUi) {
        disconnect(m_deviceUi, nullptr, this, nullptr);
        delete m_deviceUi;
    }
}

TorvalineDeviceEngine *TorvalineDeviceEngine::instance()
{
    static TorvalineDeviceEngine *engine = new TorvalineDeviceEngine(TorvalineConfiguration::instance());
    return engine;
}

// Needed before the first showDeviceUi(). While a form exists the factory is not called, so a
// replacement takes effect only once that form is gone.
void TorvalineDeviceEngine::setFormFactory(FormFactory factory)
{
    formFactory() = std::move(factory);
}

QString TorvalineDeviceEngine::settingsTable() const
{
    return m_settingsTable;
}

SelectedDeviceUiData TorvalineDeviceEngine::selected() const
{
    return m_selected;
}

void TorvalineDeviceEngine::recomputeSettingsTable()
{
    const WebAppManager *manager = WebAppManager::current();
    // Every other app shares the settings group: one left from a platform
    // app would give a plain app a phone its device form cannot show.
    if (!isPlatformApp(manager)) {
        m_settingsTable = gSettingsGroup;
        return;
    }
    // The suffix keeps a local app's settings apart from those of a non-local app with the same
    // manifest path: "a/manifest" becomes "a/manifestLocal".
    m_settingsTable = manager->manifestPath();
    if (manager->isLocalWebApp())
        m_settingsTable += QStringLiteral("Local");
}

void TorvalineDeviceEngine::updateSettingsTable()
{
    recomputeSettingsTable();
    if (WebAppManager *manager = WebAppManager::current())
        manager->setSettingsStorageTable(m_settingsTable);
}

// Storing comes first: when it fails the user is told, and both m_selected and the web app keep
// the previous value.
void TorvalineDeviceEngine::storeAccessLocation(const QString &accessLocation)
{
    if (!storeOrTell(gAccessLocationKey, accessLocation, tr("Access location is not stored")))
        return;
    m_selected.accessLocation = accessLocation;
    if (WebAppManager *manager = WebAppManager::current())
        manager->setAccessLocation(accessLocation);
}

// Without a storage manager the result is an invalid QVariant, which prepareInitialSettings()
// treats as a value not stored yet.
QVariant TorvalineDeviceEngine::read(const QString &key) const
{
    StorageManager *storage = StorageManager::instance();
    return storage ? storage->get(m_settingsTable, key) : QVariant();
}

bool TorvalineDeviceEngine::store(const QString &key, const QVariant &value) const
{
    StorageManager *storage = StorageManager::instance();
    return storage && storage->set(m_settingsTable, key, value);
}

bool TorvalineDeviceEngine::storeOrTell(const QString &key, const QVariant &value, const QString &failure) const
{
    if (store(key, value))
        return true;
    DialogService::information(nullptr, tr("Device"), failure);
    return false;
}

// With no current app the widget type is empty. A type or platform the configuration does not know
// yields an empty user agent, which is passed on like any other.
void TorvalineDeviceEngine::publishUserAgent() const
{
    const WebAppManager *manager = WebAppManager::current();
    const QString widgetType = manager ? manager->widgetType() : QString();
    const QString userAgent = m_configuration->userAgent(widgetType, m_selected.platform);
    Platform::setEnvironment(gUserAgentVariable, userAgent);
}

// Settles the values one after another, since later ones build on earlier ones: the version check
// needs the platform, and the resolution check needs the device type. A default that is filled in
// is also stored, so the next start finds it. Failures to store are not reported here, and the
// session still runs with the value.
void TorvalineDeviceEngine::prepareInitialSettings()
{
    WebAppManager *manager = WebAppManager::current();
    recomputeSettingsTable();

    // These reads depend on the table name recomputed just above; done earlier, they would fetch
    // the previous app's values.
    QVariant platform = read(gPlatformKey);
    QVariant version = read(gBrinVersionKey);
    QVariant resolution = read(gResolutionKey);
    QVariant language = read(gLanguageKey);
    QVariant touch = read(gTouchKey);
    const bool hasDeviceID = read(gHasDeviceIdKey).toBool();
    QVariant accessLocation = read(gAccessLocationKey);

    const bool platformApp = isPlatformApp(manager);
    const QString widgetType = manager ? manager->widgetType() : QString();
    // Defaults are taken by position; a short list in "settings.xml" falls
    // back to its first entry, or to nothing.
    const QStringList platforms = m_configuration->platforms(widgetType);
    const QString firstPlatform = platforms.value(0);
    const QString firstVersion = m_configuration->versions(widgetType, firstPlatform).value(0);

    // A stored value the device form does not offer this app counts as
    // absent: the phone always shows what the form shows.
    if (!deviceTypesFor(platformApp).contains(touch.toString(), Qt::CaseInsensitive)) {
        // A plain app with "Full Touch" stored is set back to "Touch", while a stored "non touch"
        // is kept because case is ignored.
        touch = platformApp ? QStringLiteral("Touch and Type") : QStringLiteral("Touch");
        store(gTouchKey, touch);
    }
    if (!platform.isValid()) {
        // Such an app starts on the second listed platform: from "A, B" it takes B, and from a
        // list with A alone it falls back to A.
        const bool localPlatformApp = platformApp && manager->isLocalWebApp() && widgetType == gVeskApplicationType;
        platform = localPlatformApp ? platforms.value(1, firstPlatform) : firstPlatform;
        store(gPlatformKey, platform);
    }
    if (!version.isValid()) {
        // The version the app declares, when its phone offers it: the device
        // form shows the app's version.
        const QString declared = manager ? manager->runtimeVersion() : QString();
        // Checked against the platform settled above, not the first one, because platforms may
        // list different versions. An app that declares no version gets the default.
        const bool offered = !declared.isEmpty()
            && m_configuration->versions(widgetType, platform.toString()).contains(declared);
        version = offered ? declared : firstVersion;
        store(gBrinVersionKey, version);
    }
    // Set on every call, outside the condition on the default page further down, so the device
    // type is handed on even when that page is already open.
    m_selected.deviceType = touch.toString();
    if (manager)
        manager->setTouchType(m_selected.deviceType);
    // The resolutions the device form offers for the device type, so the
    // phone has a skin and forms of its kind; a list too short for the rule
    // gives its first entry.
    const QStringList firstResolutions = m_configuration->resolutions(widgetType, firstPlatform, firstVersion);
    const QStringList offeredResolutions = resolutionsForDeviceType(firstResolutions, touch.toString());
    // An empty offer gives nothing to compare with, so a stored resolution is then kept. If
    // "240x320" is stored and only "360x640" is offered, the latter replaces it.
    const bool resolutionOffered =
        offeredResolutions.isEmpty() || offeredResolutions.contains(resolution.toString());
    if (!resolution.isValid() || !resolutionOffered) {
        resolution = offeredResolutions.value(0, firstResolutions.value(0));
        store(gResolutionKey, resolution);
    }
    if (!language.isValid()) {
        language = platformApp ? QStringLiteral("English(en-US)") : QStringLiteral("EN");
        store(gLanguageKey, language);
    }
    if (!accessLocation.isValid()) {
        // The stored default is handed on too, so a first start has an
        // access point like every later one.
        accessLocation = gDefaultAccessLocation;
        store(gAccessLocationKey, accessLocation);
    }
    // A missing entry was read as false, so this writes an explicit false on the first start.
    store(gHasDeviceIdKey, hasDeviceID);

    // Once the default page is open, the running app keeps the platform, version, resolution and
    // access location it has; the values settled above are then only in the store. The user agent
    // published below follows m_selected, hence the platform in use.
    if (manager && !manager->isDefaultPageOpened()) {
        m_selected.platform = platform.toString();
        m_selected.brinVersion = version.toString();
        m_selected.resolution = resolution.toString();
        m_selected.language = language.toString();
        m_selected.hasDeviceID = hasDeviceID;
        m_selected.accessLocation = accessLocation.toString();
        manager->setPlatform(m_selected.platform);
        manager->setBrinVersion(m_selected.brinVersion);
        manager->setResolution(m_selected.resolution);
        manager->setAccessLocation(m_selected.accessLocation);
    }
    publishUserAgent();
}

// Asks to reopen only if one of five values differs from m_selected. The device-ID flag is not
// among them: changing it alone is stored without a question, and both signals then carry false.
// After Cancel the other values are dropped, and m_selected stays as it was.
void TorvalineDeviceEngine::deviceUiChanged(const SelectedDeviceUiData &data)
{
    WriteLog(4, "TorvalineDeviceEngine", "deviceUiChanged...\n");
    const bool unchanged = data.platform == m_selected.platform && data.brinVersion == m_selected.brinVersion
        && data.resolution == m_selected.resolution && data.language == m_selected.language
        && data.deviceType == m_selected.deviceType;
    bool reopen = false;
    if (!unchanged) {
        reopen = DialogService::warning(nullptr, tr("Confirmation"),
                                        tr("Would you like to reopen the web app to apply the changes?"),
                                        QMessageBox::Ok | QMessageBox::Cancel)
            == QMessageBox::Ok;
    }
    store(gHasDeviceIdKey, data.hasDeviceID);
    // Listeners run before the new selection is taken over, so selected() still gives them the old
    // device; settingsChanged() comes after the stores and hand-overs.
    emit beforeSettingsChanged(reopen);

    if (reopen) {
        WebAppManager *manager = WebAppManager::current();
        // Must precede publishUserAgent(), which takes the platform from m_selected.
        m_selected = data;
        // A failed store is shown to the user and keeps this value from the web app, but the
        // following values are still tried. Language and device type are handed on whether or not
        // they were stored.
        if (storeOrTell(gPlatformKey, data.platform, tr("platform is not Stored")) && manager)
            manager->setPlatform(data.platform);
        publishUserAgent();
        if (storeOrTell(gBrinVersionKey, data.brinVersion, tr("API Version is not Stored")) && manager)
            manager->setBrinVersion(data.brinVersion);
        if (storeOrTell(gResolutionKey, data.resolution, tr("Resolution is not Stored")) && manager)
            manager->setResolution(data.resolution);
        storeOrTell(gLanguageKey, data.language, tr("Language is not Stored"));
        if (manager)
            manager->setCurrentLanguageType(languageCode(data.language));
        storeOrTell(gTouchKey, data.deviceType, tr("Touch is not stored"));
        if (manager)
            manager->setTouchType(data.deviceType);
    }
    WriteLog(4, "TorvalineDeviceEngine", "deviceUiChanged complete...\n");
    emit settingsChanged(reopen);
}

// Changes the store only; the form shows the new state when deviceProfiles() next reads it.
void TorvalineDeviceEngine::resetDeviceIDStorageSetting()
{
    store(gHasDeviceIdKey, false);
}

// An unknown widget type gives an empty list. Otherwise the profiles differ in platform and
// versions, while the current selection is the same in each.
QList<DeviceProfile> TorvalineDeviceEngine::deviceProfiles() const
{
    const WebAppManager *manager = WebAppManager::current();
    const bool platformApp = isPlatformApp(manager);
    const std::optional<WidgetTypeConfig> widget =
        m_configuration->widgetType(manager ? manager->widgetType() : QString());
    if (!widget)
        return {};

    // Read from the store rather than m_selected, because a changed device-ID flag may have been
    // written only there.
    SelectedDeviceUiData stored(read(gPlatformKey).toString(), read(gBrinVersionKey).toString(),
                                read(gResolutionKey).toString(), read(gLanguageKey).toString(),
                                read(gTouchKey).toString(), read(gHasDeviceIdKey).toBool());
    QList<DeviceProfile> profiles;
    for (const PlatformConfig &platform : widget->platforms) {
        DeviceProfile profile;
        profile.platform = platform.name;
        for (const RuntimeVersionConfig &runtime : platform.versions) {
            DeviceProfileVersion version;
            version.label = runtime.label;
            // One pass feeds all four lists, so they follow the same option order; leaving out one
            // append would shift that list against the others.
            for (const ResolutionOption &option : runtime.resolutions) {
                version.resolutions.append(option.resolution);
                version.devices.append(option.devices);
                version.deviceUrls.append(option.deviceUrl);
                version.touchDeviceUrls.append(option.touchDeviceUrl);
            }
            profile.versions.append(version);
        }
        if (platformApp) {
            // languageCode() cuts the code out of these texts, so the parentheses matter.
            // "English(en-US)" is spelled exactly like the default in prepareInitialSettings(),
            // without a space.
            profile.languages = QStringList{QStringLiteral("Bahasa Indonesia (id-ID)"), QStringLiteral("Chinese (zh-CN)"),
                                            QStringLiteral("English(en-US)"), QStringLiteral("Russian (ru-RU)")};
        } else {
            profile.languages = QStringList{QStringLiteral("EN")};
        }
        profile.deviceTypes = deviceTypesFor(platformApp);
        profile.veskApp = platformApp;
        profile.current = stored;
        profile.hasDeviceID = stored.hasDeviceID;
        profiles.append(profile);
    }
    return profiles;
}

// The parent and flags count only in the call that builds the form. If the parent later destroys
// it, the QPointer turns null and the next call builds a new one.
void TorvalineDeviceEngine::showDeviceUi(QWidget *parent, Qt::WindowFlags flags)
{
    if (!m_deviceUi) {
        if (!formFactory()) {
            WriteLog(1, "TorvalineDeviceEngine", "no device settings form is available\n");
            return;
        }
        m_deviceUi = formFactory()();
        if (!m_deviceUi)
            return;
        connect(m_deviceUi, &DeviceSettingsForm::deviceSettingsUpdated, this, &TorvalineDeviceEngine::deviceUiChanged);
        connect(m_deviceUi, &DeviceSettingsForm::removeDeviceIDCookie, this,
                &TorvalineDeviceEngine::resetDeviceIDStorageSetting);
        // The control panel lives in a higher layer: its slot is found by name.
        if (parent && parent->metaObject()->indexOfSlot(gRemoveDeviceIdCookieSlot) >= 0)
            connect(m_deviceUi, SIGNAL(removeDeviceIDCookie()), parent, SLOT(removeDeviceIDCookie()));
        // setParent() leaves a widget hidden, so the toggle at the end shows a newly built form.
        m_deviceUi->setParent(parent, flags);
        m_deviceUi->setAttribute(Qt::WA_TranslucentBackground);
    }
    m_deviceUi->setDeviceProfiles(deviceProfiles());
    m_deviceUi->setVisible(!m_deviceUi->isVisible());
}

void TorvalineDeviceEngine::closeDeviceUi()
{
    if (m_deviceUi)
        m_deviceUi->close();
}
