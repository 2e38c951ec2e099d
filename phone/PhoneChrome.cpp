#include "phone/PhoneChrome.h"

#include "phone/PhoneUi.h"

#include "core/Constants.h"
#include "core/Diagnostics.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "core/ProfileHelpers.h"
#include "core/StorageManager.h"
#include "core/TorvalineConfiguration.h"
#include "core/TorvalineDeviceEngine.h"
#include "runtime/BrinWidgetManager.h"
#include "runtime/CookieJar.h"
#include "runtime/PageCookieJar.h"
#include "runtime/VeskNetworkAccessManager.h"
#include "widgets/FontStandIns.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QUrl>
#include <QWebPage>

#include <algorithm>

namespace {

const char *const LogTag = "PhoneChrome";
const char *const ProgramFolderToken = "$TORVALINEPATH";
const int CookieSaveDelayMs = 1000;

bool isDeviceIdCookie(const QNetworkCookie &cookie)
{
    return cookie.name().contains(QByteArray(gDeviceIdHeader.latin1()));
}

void printCookie(const char *prefix, const QNetworkCookie &cookie)
{
    qCDebug(lcPhone) << prefix << cookie.name() << cookie.value() << cookie.expirationDate() << cookie.domain()
                     << cookie.path() << cookie.isSecure();
}

void addTimeZoneHeader()
{
    VeskNetworkAccessManager *manager = VeskNetworkAccessManager::instance();
    manager->setRequestOptions(manager->requestOptions() | VeskNetworkAccessManager::REQUEST_ANALYTICS_TIMEZONE);
}

} // namespace

PhoneChrome::PhoneChrome()
    : m_widgetManager(BrinWidgetManager::instance())
    , m_storage(StorageManager::instance())
{
    WriteLog(4, LogTag, "Constructing...\n");
    // Before any view: the phone's labels name the phone's font families.
    FontStandIns::install();
    connect(m_widgetManager, &WebAppManager::openWidget, this, &PhoneChrome::open);
    TorvalineDeviceEngine *engine = TorvalineDeviceEngine::instance();
    connect(engine, &TorvalineDeviceEngine::settingsChanged, this, &PhoneChrome::deviceProfileChangedSlot);
    m_phoneUi = new PhoneUi(this);
    m_cookieSave.setSingleShot(true);
    m_cookieSave.setInterval(CookieSaveDelayMs);
    connect(&m_cookieSave, &QTimer::timeout, this, &PhoneChrome::savePageCookies);
    WriteLog(4, LogTag, "Construction complete...\n");
}

PhoneChrome::~PhoneChrome()
{
    WriteLog(4, LogTag, "Destructing...\n");
    // The host may have been given another parent; it goes first either way,
    // while the frame it calls back still exists.
    delete m_phoneUi;
}

void PhoneChrome::reload(bool reload)
{
    if (!reload)
        return;
    addTimeZoneHeader();
    if (m_phoneUi)
        m_phoneUi->reload();
}

QWebPage *PhoneChrome::currentPage() const
{
    return m_phoneUi ? m_phoneUi->currentPage() : nullptr;
}

bool PhoneChrome::closeWebApp()
{
    executeWindowOnUnload();
    return m_widgetManager->openDefaultPage();
}

bool PhoneChrome::closePhone()
{
    executeWindowOnUnload();
    // Whatever the pages were sent since their last load is kept too.
    savePageCookies();
    return close();
}

void PhoneChrome::executeWindowOnUnload()
{
    if (m_phoneUi)
        m_phoneUi->executeWindowOnUnload();
}

void PhoneChrome::setPhoneParent(QWidget *parent, Qt::WindowFlags flags)
{
    if (m_phoneUi)
        m_phoneUi->setParent(parent, flags);
}

void PhoneChrome::setPhoneWindowFlags(Qt::WindowFlags flags)
{
    if (m_phoneUi)
        m_phoneUi->setWindowFlags(flags);
}

void PhoneChrome::open(const QString &path, const QString &)
{
    WriteLog(4, LogTag, "opening Webapp  %s\n", path);
    // The configuration of the app opened before must neither name this one
    // nor release its page.
    if (m_awaitingConfig)
        emit dropVeskConfigXMLSignal();
    TorvalineDeviceEngine::instance()->prepareInitialSettings();
    updateDeviceProfile();
    m_url = path;
    m_nonLocal = 1;
    // Every installed app, platform app or not, is loaded from its install folder.
    const bool installed = !path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
    if (m_widgetManager->isLocalWebApp() || installed) {
        m_nonLocal = 0;
        m_url = QUrl::fromLocalFile(m_url).toString();
    } else {
        m_widgetManager->clearWebAppInfo();
    }
    m_awaitingConfig = m_nonLocal != 0;
    // A phone without its skin shows nothing: the open fails, and says why.
    QString problem;
    if (!applyDeviceProfile(&problem))
        m_widgetManager->failShowing(problem);
    // Asked once the phone stands: the answer may come at once.
    if (m_awaitingConfig)
        emit downloadVeskConfigXMLSignal(m_widgetManager->launchPath());
    WriteLog(4, LogTag, "Webapp opening complete   \n");
}

void PhoneChrome::updateDeviceProfile()
{
    WriteLog(4, LogTag, "updateDeviceProfile");
    const QString resolution = m_widgetManager->resolution();
    m_mode = phoneModeFromString(m_widgetManager->touchType());
    // The skin shows the phone of the mode the views take: a resolution may
    // have a keypad phone and a touch phone.
    QString skinFile = TorvalineConfiguration::instance()->deviceSkinFile(
        m_widgetManager->widgetType(), m_widgetManager->platform(), m_widgetManager->brinVersion(), resolution,
        m_mode != NonTouch);
    skinFile.replace(QLatin1String(ProgramFolderToken), Platform::programFolder(), Qt::CaseSensitive);
    m_skinFile = skinFile;
    m_resolution = resolutionFromString(resolution);
    m_language = m_widgetManager->currentLanguage();
    WriteLog(4, LogTag, "updateDeviceProfile SkinFile=%s , \n", m_skinFile);
}

bool PhoneChrome::applyDeviceProfile(QString *problem)
{
    if (!m_phoneUi)
        return true;
    m_phoneUi->setDefaultPage(m_widgetManager->isDefaultPageOpened());
    QString skinProblem;
    if (!m_phoneUi->setDeviceProfile(m_skinFile, m_mode, m_resolution, &skinProblem)) {
        *problem = tr("The phone's skin cannot be used: %1").arg(skinProblem);
        return false;
    }
    m_phoneUi->setOrientation(m_nonLocal);
    addTimeZoneHeader();
    if (!m_awaitingConfig)
        m_phoneUi->setUrl(m_url);
    return true;
}

void PhoneChrome::veskConfigSettledSlot()
{
    if (!m_awaitingConfig)
        return;
    m_awaitingConfig = false;
    if (m_phoneUi)
        m_phoneUi->setUrl(m_url);
}

void PhoneChrome::deviceProfileChangedSlot(bool reload)
{
    WriteLog(4, LogTag, "deviceProfileChangedSlot reload=%s , \n", reload ? "true" : "false");
    if (reload) {
        // The page goes (its unload handler first): the control panel's road
        // holds that while the page stands at a break or another request runs.
        m_widgetManager->requestDeviceChange();
        return;
    }
    WriteLog(4, LogTag, "deviceProfileChangedSlot complete");
}

PhoneChrome::DeviceChange PhoneChrome::applyDeviceChange(QString *problem)
{
    if (m_language != m_widgetManager->currentLanguage() && m_nonLocal == 0) {
        WriteLog(4, LogTag, "deviceProfileChangedSlot open called");
        return DeviceChange::ReopenApp;
    }
    updateDeviceProfile();
    const bool applied = applyDeviceProfile(problem);
    WriteLog(4, LogTag, "deviceProfileChangedSlot complete");
    return applied ? DeviceChange::Rebuilt : DeviceChange::Failed;
}

void PhoneChrome::loadStartedSlot()
{
    setDeviceIDCookie();
    emit loadStartedSignal();
}

void PhoneChrome::loadFinishedSlot(bool)
{
    storeDeviceIDState();
    updateTitleBarText();
    emit loadFinishedSignal();
}

void PhoneChrome::showControlPanelOSX()
{
    emit showControlPanel();
}

void PhoneChrome::updateTitleBarText()
{
    QString title;
    const QStringList info = m_widgetManager->webAppInfo();
    if (m_widgetManager->widgetType() == gVeskApplicationType && !info.isEmpty())
        title = info.first();
    if (!m_widgetManager->isDefaultPageOpened() && !title.isEmpty())
        emit setTitleBarText(gWindowTitlePrefix + title);
}

QNetworkCookieJar *PhoneChrome::pageCookieJar() const
{
    QWebPage *page = currentPage();
    return page && page->networkAccessManager() ? page->networkAccessManager()->cookieJar() : nullptr;
}

QList<QNetworkCookie> PhoneChrome::pageCookies(const char *heading, const char *prefix) const
{
    QNetworkCookieJar *jar = pageCookieJar();
    if (!jar)
        return {};
    const QList<QNetworkCookie> cookies = jar->cookiesForUrl(QUrl(m_url));
    qCDebug(lcPhone).noquote() << QString(60, QLatin1Char('='));
    qCDebug(lcPhone) << heading << m_url;
    for (const QNetworkCookie &cookie : cookies)
        printCookie(prefix, cookie);
    return cookies;
}

CookieJar *PhoneChrome::persistentJar()
{
    if (!m_cookieJar)
        m_cookieJar = new CookieJar(Platform::dataFolder(), this);
    return m_cookieJar;
}

void PhoneChrome::setDeviceIDCookie()
{
    QNetworkCookieJar *pageJar = pageCookieJar();
    if (!pageJar || pageJar == m_seededJar)
        return;
    // A page jar starts empty: it gets every kept cookie once, each for the
    // sites it belongs to, so a page's requests to its servers carry them and
    // not only the start URL's. From then on it holds what the pages were
    // sent last, and the persistent jar takes its cookies after each load.
    m_seededJar = pageJar;
    const QList<QNetworkCookie> cookies = persistentJar()->storedCookies();
    qCDebug(lcPhone).noquote() << QString(60, QLatin1Char('='));
    qCDebug(lcPhone) << "setDeviceIDCookie cookie list to send for url:" << m_url;
    // Only "file:" pages, which have no host, set cookies without a domain:
    // those in the sites' file were kept by an earlier version for every
    // local app alike, and go to the next local app shown.
    QList<QNetworkCookie> earlierAppCookies;
    for (const QNetworkCookie &cookie : cookies) {
        printCookie("", cookie);
        if (cookie.domain().isEmpty())
            earlierAppCookies.append(cookie);
        else
            pageJar->insertCookie(cookie);
    }
    auto *appJar = qobject_cast<PageCookieJar *>(pageJar);
    if (!appJar)
        return;
    appJar->setEarlierAppCookies(earlierAppCookies);
    connect(appJar, &PageCookieJar::earlierAppCookiesTaken, this, [this](const QList<QNetworkCookie> &taken) {
        for (const QNetworkCookie &cookie : taken)
            m_cookieJar->deleteCookie(cookie);
        m_cookieJar->save();
    });
    connect(appJar, &PageCookieJar::cookiesChanged, this, [this] {
        if (!m_cookieSave.isActive())
            m_cookieSave.start();
    });
}

void PhoneChrome::storeDeviceIDState()
{
    if (m_storage)
        m_storage->set(TorvalineDeviceEngine::instance()->settingsTable(), QString(gHasDeviceIdKey), hasDeviceID());
    savePageCookies();
}

void PhoneChrome::savePageCookies()
{
    m_cookieSave.stop();
    QNetworkCookieJar *pageJar = pageCookieJar();
    if (!pageJar)
        return;
    // What the pages lost goes from the file too; the file's other cookies stay.
    if (auto *cappedJar = qobject_cast<CappedCookieJar *>(pageJar)) {
        for (const QNetworkCookie &cookie : cappedJar->takeRemovedCookies())
            persistentJar()->deleteCookie(cookie);
    }
    persistentJar()->mergeFrom(pageJar);
    m_cookieJar->save();
    if (auto *appJar = qobject_cast<PageCookieJar *>(pageJar))
        appJar->saveAppCookies();
}

bool PhoneChrome::hasDeviceID()
{
    const QList<QNetworkCookie> cookies =
        pageCookies("getDeviceIDCookie cookie list to send for url:", "PhoneChrome::hasDeviceID() ");
    return std::any_of(cookies.cbegin(), cookies.cend(), isDeviceIdCookie);
}

void PhoneChrome::removeDeviceIDCookie()
{
    // The file of an earlier run goes too, even before this run's first load.
    persistentJar()->clear();
    const QList<QNetworkCookie> cookies = pageCookies("getDeviceIDCookie cookie list to send for url:", nullptr);
    const auto found = std::find_if(cookies.cbegin(), cookies.cend(), isDeviceIdCookie);
    // Only that cookie goes: the page keeps its other cookies, of every site.
    if (found != cookies.cend())
        pageCookieJar()->deleteCookie(*found);
}
