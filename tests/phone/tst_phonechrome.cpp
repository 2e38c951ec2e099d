/*
 * Drives a whole emulated phone offscreen through opening, reconfiguring, reloading and closing
 * web apps, and checks what is left on screen, in the log, in storage and in the cookie jars. Apps
 * come either from a folder on disk or from a local HTTP server, and a change of device settings
 * travels from the device engine through the widget manager back to the phone. The manager, the
 * data folder, the HTTP server and the storage are shared by the whole run, while the phone, the
 * page's cookie jar and the cookie file start afresh for each test or data row. Page unload is
 * observed through the title, which the test pages set in their unload handler.
 */
#include "tests/phone/PhoneFixture.h"

#include "tests/common/HttpFixture.h"

#include "core/Constants.h"
#include "core/Log.h"
#include "widgets/ScriptedDialogs.h"
#include "core/SelectedDeviceUiData.h"
#include "core/StorageManager.h"
#include "core/TorvalineDeviceEngine.h"
#include "device/DeviceSkin.h"
#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "device/QDeviceSkinEvent.h"
#include "runtime/BrinWidgetManager.h"
#include "runtime/CookieJar.h"
#include "runtime/VeskNetworkAccessManager.h"
#include "runtime/ViewControllerInterface.h"
#include "views/SimWebView.h"
#include "views/TorvalineViewController.h"

#include <QNetworkCookieJar>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <memory>

namespace {

// The start page marks its unload by its title, so a test can see the
// handler run before the page goes.
const QByteArray UnloadPage = "<script>window.onunload = function() { document.title = 'unloaded'; };</script>page";

// The expiry date makes this a lasting cookie rather than a session cookie, and Path=/ makes it
// match whichever path of the host is asked for. So "other=two" becomes "other=two; Expires=...;
// Path=/".
QByteArray cookieHeader(const QByteArray &nameValue)
{
    return nameValue + "; Expires=Wed, 01 Jan 2070 00:00:00 GMT; Path=/";
}

// Sorted, so that comparisons don't depend on the order a jar keeps. Capitals sort before small
// letters, hence "Halvern-Device-Id" before "other". Duplicates stay in the list, so its size
// still tells how many cookies there are.
QStringList cookieNames(const QList<QNetworkCookie> &cookies)
{
    QStringList names;
    for (const QNetworkCookie &cookie : cookies)
        names.append(QString::fromLatin1(cookie.name()));
    names.sort();
    return names;
}

} // namespace

// Qt Test runs initTestCase() once and init() and cleanup() around each test, and around each row
// of a data-driven one. What must not leak from one row to the next therefore belongs in init();
// the members set up in initTestCase() are shared and keep whatever a test does to them.
class tst_PhoneChrome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void deviceSettingsRebuildThePhone_data();
    void deviceSettingsRebuildThePhone();
    void opensWebApps_data();
    void opensWebApps();
    void languageChange_data();
    void languageChange();
    void settingsKeptWithoutReopen();
    void skinTokenReplacedCaseSensitively();
    void deviceIdCookieTravelsThroughThePersistentJar();
    void keptCookiesReachEverySiteAfterRestart();
    void removeDeviceIdCookie();
    void removeDeviceIdCookieBeforeAnyLoad();
    void closeWebAppRunsUnloadAndShowsDefaultPage();
    void closePhoneRunsUnloadAndCloses();
    void unloadGoesOnlyWhereItCanBeHeard_data();
    void unloadGoesOnlyWhereItCanBeHeard();

private:
    // True once the phone has reported a finished load for path; false if the manager refuses the
    // path or no load finishes within ten seconds.
    bool openAndWait(const QString &path);
    void changeDevice(const QString &platform, const QString &resolution, const QString &language,
                      const QString &deviceType);
    QByteArray log() const;
    // Null when the phone shows no page, as after closeWebApp() or with a skin that cannot be
    // read. The frame belongs to the current page, so ask again after a device change instead of
    // keeping the pointer.
    QWebFrame *mainFrame() const { return m_chrome->currentPage() ? m_chrome->currentPage()->mainFrame() : nullptr; }
    // Asked from the access manager at each call, because tests put a new jar in place midway and
    // a kept pointer would go stale.
    QNetworkCookieJar *pageJar() const { return VeskNetworkAccessManager::instance()->cookieJar(); }

    QTemporaryDir m_dir;
    QString m_localApp;
    ScriptedDialogs m_dialogs;
    HttpFixture m_http;
    BrinWidgetManager *m_manager = nullptr;
    // Made in init() and dropped in cleanup(); the connections made with it as context end with
    // it.
    std::unique_ptr<PhoneChrome> m_chrome;
    // Why the last device change could not be shown.
    QString m_deviceProblem;
};

// The order matters: the program folder has to be set before its settings can be read, and the
// configuration, the log and the storage have to be ready before the first phone is built in
// init().
void tst_PhoneChrome::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString folder = useShippedProgramFiles();

    // The shipped configuration and one platform whose skin path spells the
    // program-folder token in lower case.
    QFile shipped(folder + QStringLiteral("/settings.xml"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QByteArray settings = shipped.readAll();
    // Differs from the token in the shipped skin paths only by its case, which is what
    // skinTokenReplacedCaseSensitively() needs.
    const QByteArray lowerCase =
        "<platform name=\"Lowercase Token\" useragent=\"Kordane/\">\n"
        "<api label=\"1.0\" apifoldername=\"vesk\" datafoldername=\"vesk\" events=\"true\" disablecontroltabs=\"\">\n"
        "<resolution><option istouchDevice=\"true\" portrait=\"true\" "
        "skin=\"$torvalinepath/skins/vesk_240x320_tt/vesk_240x320_tt.skin\" devices=\"\">240x320</option></resolution>\n"
        "</api>\n</platform>\n";
    // The extra platform goes right before the first "<plim>" element. indexOf() gives -1 when the
    // element is missing, and the check then stops here rather than inserting at a wrong place.
    const int plim = settings.indexOf("<plim>");
    QVERIFY(plim > 0);
    settings.insert(plim, lowerCase);
    // The changed settings are a copy in the temporary folder, so the shipped file stays as it is.
    const QString settingsFile = m_dir.filePath(QStringLiteral("settings.xml"));
    QFile copy(settingsFile);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(settings);
    copy.close();
    QVERIFY(loadConfiguration(settingsFile));

    QDir().mkpath(Platform::dataFolder());
    // The file name is appended without a slash, as dataFolder() is used throughout these tests as
    // a path that already ends in one.
    QFile logSettings(Platform::dataFolder() + QStringLiteral("Simulator_Log_Setting.xml"));
    QVERIFY(logSettings.open(QIODevice::WriteOnly));
    logSettings.write("<?xml version=\"1.0\"?>\n<LogSetting><LOGLEVEL>4</LOGLEVEL></LogSetting>\n");
    logSettings.close();
    // Started only after its settings are written and closed. Several tests read the log to learn
    // which steps the phone took.
    initLog();

    QVERIFY(StorageManager::instance());
    m_localApp = writePlatformWebApp(m_dir.filePath(QStringLiteral("demo")), "Demo", UnloadPage);
    QVERIFY(m_http.listen());
    m_http.setResponse("/", UnloadPage);
    m_manager = BrinWidgetManager::instance();
    // As the control panel does: the installed app's properties name it.
    connect(m_manager, &WebAppManager::installationSucceed, m_manager, &BrinWidgetManager::prepareVeskProperties);
}

// Clears the traces of the previous test before the new phone is built: the page's cookies first,
// then the cookie file, which would otherwise hand an earlier test's device ID to this one.
void tst_PhoneChrome::init()
{
    // Qt's access manager takes ownership of the jar given to it, so nothing here deletes it.
    VeskNetworkAccessManager::instance()->setCookieJar(new QNetworkCookieJar);
    QFile::remove(Platform::dataFolder() + QStringLiteral("cookies.ini"));
    m_chrome.reset(new PhoneChrome);
    // No configuration download runs here: a URL app's page loads at once.
    connect(m_chrome.get(), &PhoneChrome::downloadVeskConfigXMLSignal, m_chrome.get(),
            &PhoneChrome::veskConfigSettledSlot);
    m_dialogs.clear();
    m_deviceProblem.clear();
    // The control panel's road runs a device change's steps.
    connect(m_manager, &BrinWidgetManager::deviceChangeRequested, m_chrome.get(), [this] {
        // The unload handler has to run while the old page still exists; applyDeviceChange()
        // replaces the views, and with them the page.
        m_chrome->executeWindowOnUnload();
        if (m_chrome->applyDeviceChange(&m_deviceProblem) == PhoneChrome::DeviceChange::ReopenApp)
            QVERIFY(m_manager->open(m_manager->manifestPath(), true));
    });
}

// The phone goes first, then one turn of the event loop carries out pending events and deferred
// deletions, so that no object of this phone is left to act during the next test.
void tst_PhoneChrome::cleanup()
{
    m_chrome.reset();
    QTest::qWait(0);
}

bool tst_PhoneChrome::openAndWait(const QString &path)
{
    // Listens before the app is opened, as the load may already finish inside open().
    QSignalSpy loaded(m_chrome.get(), &PhoneChrome::loadFinishedSignal);
    // As the control panel does before it opens a web app.
    m_manager->setDefaultPageOpened(false);
    if (!m_manager->open(path, false))
        return false;
    // wait() only notices signals that arrive after it is called, so a load that has already
    // finished must be looked for first; otherwise the test would sit out the full ten seconds and
    // fail.
    return !loaded.isEmpty() || loaded.wait(10000);
}

// Queues an OK for the question whether to reopen the web app, then reports the new settings as
// the device dialog would. The callers check the phone directly afterwards, so they count on the
// steps connected in init() having run within this call. A test that wants the user to decline
// queues its own answer instead.
void tst_PhoneChrome::changeDevice(const QString &platform, const QString &resolution, const QString &language,
                                   const QString &deviceType)
{
    m_dialogs.pushButton(QMessageBox::Ok);
    TorvalineDeviceEngine::instance()->deviceUiChanged(
        SelectedDeviceUiData(platform, QStringLiteral("1.0"), resolution, language, deviceType, false));
}

// Gives the whole log from its start, or nothing if it cannot be read. A test that cares only
// about its own lines takes the size or a count beforehand and compares with that.
QByteArray tst_PhoneChrome::log() const
{
    QFile file(logFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The expected codes follow the settings independently of each other. Resolution 240x320 gives 0,
// 320x240 gives 1 and 240x400 gives 2; device type "Touch and Type" gives 0, "Non touch" 1 and
// "Full Touch" 2.
void tst_PhoneChrome::deviceSettingsRebuildThePhone_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("deviceType");
    QTest::addColumn<QString>("skin");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("resolutionCode");
    QTest::addColumn<QString>("viewClass");

    QTest::newRow("local 320x240 non touch") << "Veskline Local" << "320x240" << "Non touch" << "vesk_320x240_nt"
                                             << 1 << 1 << "SimWebAppViewNonTouch";
    QTest::newRow("local 240x320 non touch") << "Veskline Local" << "240x320" << "Non touch" << "vesk_240x320_nt"
                                             << 1 << 0 << "SimWebAppViewNonTouch";
    QTest::newRow("local 240x400 full touch") << "Veskline Local" << "240x400" << "Full Touch" << "vesk_240x400_ft"
                                              << 2 << 2 << "SimWebAppViewTouchAndType";
    QTest::newRow("web 240x320 touch and type") << "Veskline Web" << "240x320" << "Touch and Type"
                                                << "vesk_240x320_tt" << 0 << 0 << "SimWebAppViewTouchAndType";
    // The same skin as the full touch row, yet mode 0 instead of 2: the mode comes from the device
    // type, not from the skin's name.
    QTest::newRow("web 240x400 touch and type") << "Veskline Web" << "240x400" << "Touch and Type"
                                                << "vesk_240x400_ft" << 0 << 2 << "SimWebAppViewTouchAndType";
}

// Opens an app, changes the device and compares the phone before and after: the old page hears its
// unload, the old skin, controller and view are replaced and destroyed, the app loads again, and a
// key of the new skin reaches the new view.
void tst_PhoneChrome::deviceSettingsRebuildThePhone()
{
    QFETCH(QString, platform);
    QFETCH(QString, resolution);
    QFETCH(QString, deviceType);
    QFETCH(QString, skin);
    QFETCH(int, mode);
    QFETCH(int, resolutionCode);
    QFETCH(QString, viewClass);

    QVERIFY(openAndWait(m_localApp));
    PhoneUi *host = m_chrome->phoneUi();
    // QPointer turns null when its object is destroyed, which lets the test see below that the old
    // parts really go instead of staying behind hidden.
    QPointer<DeviceSkin> oldSkin = host->deviceSkin();
    QPointer<TorvalineViewController> oldController = host->viewController();
    QPointer<QWidget> oldView = oldController->currentView();
    EventRecorder oldViewEvents(oldView);
    // The demo page has no title until its unload handler sets one, so one title change means the
    // handler ran once.
    QSignalSpy unloaded(mainFrame(), &QWebFrame::titleChanged);
    QSignalSpy loaded(m_chrome.get(), &PhoneChrome::loadFinishedSignal);

    changeDevice(platform, resolution, QStringLiteral("English(en-US)"), deviceType);

    QCOMPARE(unloaded.count(), 1);
    QCOMPARE(oldViewEvents.count(EventViewClose), 1);
    QCOMPARE(m_chrome->skinFile(), shippedSkin(skin));
    QCOMPARE(m_chrome->mode(), mode);
    QCOMPARE(m_chrome->resolution(), resolutionCode);
    DeviceSkin *newSkin = host->deviceSkin();
    QVERIFY(newSkin);
    QVERIFY(newSkin != oldSkin);
    QVERIFY(host->viewController());
    QWidget *view = host->viewController()->currentView();
    QVERIFY(view && view != oldView);
    QCOMPARE(view->metaObject()->className(), viewClass.toLatin1().constData());
    QCOMPARE(view->parentWidget(), newSkin);
    // The skin file is read again here, so the view's place is compared with what the skin itself
    // declares as its screen.
    QCOMPARE(view->geometry(), skinRecord(m_chrome->skinFile()).screen);
    QVERIFY(view->isVisibleTo(host));
    QVERIFY(!host->viewController()->browserView()->isVisibleTo(host));
    // The old parts may be deleted later through the event loop, so this keeps processing events
    // until all three are gone.
    QTRY_VERIFY(oldSkin.isNull() && oldController.isNull() && oldView.isNull());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);

    // A key area of the skin reaches the view that is shown.
    EventRecorder keys(view);
    const SkinKeyArea area = skinRecord(m_chrome->skinFile()).areas.first();
    // A click is a press and a release, so the view should get exactly one event of each, both
    // with the key code the skin gives this area.
    QTest::mouseClick(newSkin, Qt::LeftButton, Qt::KeyboardModifiers(), area.polygon.boundingRect().center());
    QCOMPARE(keys.types, (QList<int>{EventSkinKeyPress, EventSkinKeyRelease}));
    QCOMPARE(keys.keyCodes, (QList<int>{area.keyCode, area.keyCode}));
}

void tst_PhoneChrome::opensWebApps_data()
{
    QTest::addColumn<bool>("local");
    QTest::newRow("local web app") << true;
    QTest::newRow("URL web app") << false;
}

// A local app gives a file URL, names itself in the title bar and downloads no configuration. A
// URL app keeps the given address and asks once for its configuration, passing on the manager's
// launch path.
void tst_PhoneChrome::opensWebApps()
{
    QFETCH(bool, local);
    const QString path = local ? m_localApp : m_http.url().toString();
    // A made-up value, so that finding it in the download signal shows it was handed through from
    // the manager.
    m_manager->setLaunchPath(QStringLiteral("launched-from-here"));
    QSignalSpy downloads(m_chrome.get(), &PhoneChrome::downloadVeskConfigXMLSignal);
    QSignalSpy titles(m_chrome.get(), &PhoneChrome::setTitleBarText);
    QSignalSpy started(m_chrome.get(), &PhoneChrome::loadStartedSignal);

    QVERIFY(openAndWait(path));

    QCOMPARE(m_chrome->nonLocal(), local ? 0 : 1);
    if (local) {
        QCOMPARE(m_chrome->url(), QUrl::fromLocalFile(m_manager->startFilePath()).toString());
        QVERIFY(m_chrome->url().startsWith(QLatin1String("file:")));
        QCOMPARE(downloads.count(), 0);
        QCOMPARE(titles.count(), 1);
        QCOMPARE(titles.first().first().toString(), QStringLiteral("Kordane - Demo"));
    } else {
        QCOMPARE(m_chrome->url(), path);
        QCOMPARE(downloads.count(), 1);
        QCOMPARE(downloads.first().first().toString(), QStringLiteral("launched-from-here"));
        // The name of a URL web app is not known yet.
        QCOMPARE(titles.count(), 0);
    }
    // Opening must start the load once only; a second start would mean the page was loaded twice.
    QCOMPARE(started.count(), 1);
    QCOMPARE(m_chrome->currentPage()->mainFrame()->url().toString(), m_chrome->url());
    QCOMPARE(m_chrome->phoneUi()->viewController()->currentView()->parentWidget(), m_chrome->phoneUi()->deviceSkin());
}

void tst_PhoneChrome::languageChange_data()
{
    QTest::addColumn<bool>("local");
    QTest::newRow("local web app is opened again") << true;
    QTest::newRow("URL web app only gets the profile again") << false;
}

// Changes nothing but the language. A local app is opened again, which sends openWidget and writes
// no completion line; a URL app is not reopened, and writes one completion line instead.
void tst_PhoneChrome::languageChange()
{
    QFETCH(bool, local);
    QVERIFY(openAndWait(local ? m_localApp : m_http.url().toString()));
    QPointer<DeviceSkin> oldSkin = m_chrome->phoneUi()->deviceSkin();
    QPointer<QWidget> oldView = m_chrome->phoneUi()->viewController()->currentView();
    QSignalSpy opened(m_manager, &WebAppManager::openWidget);
    // Earlier tests and the opening above may have written this line too, so only the difference
    // is checked.
    const int completeLines = log().count("deviceProfileChangedSlot complete");

    changeDevice(QStringLiteral("Veskline Local"), QStringLiteral("240x320"), QStringLiteral("Russian (ru-RU)"),
                 QStringLiteral("Touch and Type"));

    QCOMPARE(opened.count(), local ? 1 : 0);
    QCOMPARE(log().count("deviceProfileChangedSlot complete"), completeLines + (local ? 0 : 1));
    // Only the language changed: the phone keeps its skin and gets new views.
    QCOMPARE(m_chrome->phoneUi()->deviceSkin(), oldSkin.data());
    QVERIFY(m_chrome->phoneUi()->viewController()->currentView() != oldView);
    // The language code is the part in parentheses: "Russian (ru-RU)" gives "ru-RU".
    QCOMPARE(m_chrome->language(), QStringLiteral("ru-RU"));
    QCOMPARE(m_chrome->skinFile(), shippedSkin(QStringLiteral("vesk_240x320_tt")));
}

// When the user cancels, the page hears no unload and the skin stays the same object. The log
// shows that the change was still handled, with reload=false, but that the device profile was not
// updated.
void tst_PhoneChrome::settingsKeptWithoutReopen()
{
    QVERIFY(openAndWait(m_localApp));
    DeviceSkin *skin = m_chrome->phoneUi()->deviceSkin();
    QSignalSpy unloaded(mainFrame(), &QWebFrame::titleChanged);
    const QByteArray before = log();

    // The user declines to reopen the web app.
    m_dialogs.pushButton(QMessageBox::Cancel);
    TorvalineDeviceEngine::instance()->deviceUiChanged(SelectedDeviceUiData(
        QStringLiteral("Veskline Web"), QStringLiteral("1.0"), QStringLiteral("240x320"),
        QStringLiteral("English(en-US)"), QStringLiteral("Touch and Type"), false));

    QCOMPARE(m_chrome->phoneUi()->deviceSkin(), skin);
    QCOMPARE(unloaded.count(), 0);
    // Keeps only what was logged since the snapshot, relying on the log growing at its end.
    const QByteArray added = log().mid(before.size());
    QVERIFY2(added.contains("PhoneChrome\tdeviceProfileChangedSlot reload=false , \n"), added.constData());
    QVERIFY(added.contains("PhoneChrome\tdeviceProfileChangedSlot complete"));
    QVERIFY(!added.contains("PhoneChrome\tupdateDeviceProfile"));
}

void tst_PhoneChrome::skinTokenReplacedCaseSensitively()
{
    // An app of its own keeps the unreadable skin away from the other tests.
    QVERIFY(openAndWait(writePlatformWebApp(m_dir.filePath(QStringLiteral("token")), "Token", "page")));
    // The normal spelling of the token was replaced by the program folder, which shows that the
    // failure below comes from the case alone.
    QVERIFY(m_chrome->skinFile().startsWith(Platform::programFolder() + QStringLiteral("/skins/")));
    QVERIFY(QFile::exists(m_chrome->skinFile()));

    changeDevice(QStringLiteral("Lowercase Token"), QStringLiteral("240x320"), QStringLiteral("English(en-US)"),
                 QStringLiteral("Touch and Type"));

    QCOMPARE(m_chrome->skinFile(), QStringLiteral("$torvalinepath/skins/vesk_240x320_tt/vesk_240x320_tt.skin"));
    // No skin can be read there: the phone stays empty, and nothing needs a page.
    PhoneUi *host = m_chrome->phoneUi();
    QVERIFY(!host->deviceSkin());
    QVERIFY(!host->viewController());
    QVERIFY(!m_chrome->currentPage());
    QVERIFY(!m_chrome->hasDeviceID());
    // With no skin there is no view and no page, and these three calls must cope with that.
    m_chrome->reload(true);
    m_chrome->removeDeviceIDCookie();
    m_chrome->storeDeviceIDState();
    QVERIFY(log().contains("PhoneUi\tReading skin file failed ,ErrorMeesage="));
    // The road is told why the phone went empty.
    QCOMPARE(m_deviceProblem, QStringLiteral("The phone's skin cannot be used: The skin directory "
                                             "'$torvalinepath/skins/vesk_240x320_tt/vesk_240x320_tt.skin' does not "
                                             "contain a configuration file."));
}

// Follows a device ID from the server's answer to the page's jar, the persistent jar with its
// file, and the stored flag, then back into an emptied page jar on the next load.
void tst_PhoneChrome::deviceIdCookieTravelsThroughThePersistentJar()
{
    HttpFixtureResponse withCookie;
    withCookie.body = "device page";
    withCookie.headers = {{"Set-Cookie", cookieHeader("Halvern-Device-Id=one")},
                          {"Set-Cookie", cookieHeader("other=two")}};
    m_http.setResponse("/device", withCookie);
    const QString url = m_http.url(QStringLiteral("/device")).toString();

    QVERIFY(openAndWait(url));
    QVERIFY(m_chrome->hasDeviceID());
    const QString table = TorvalineDeviceEngine::instance()->settingsTable();
    QCOMPARE(StorageManager::instance()->get(table, QString(gHasDeviceIdKey)).toString(), QStringLiteral("true"));
    CookieJar *persistent = m_chrome->persistentCookieJar();
    QVERIFY(persistent);
    QCOMPARE(cookieNames(persistent->cookiesForUrl(QUrl(url))), (QStringList{"Halvern-Device-Id", "other"}));
    QVERIFY(QFile::exists(persistent->cookieFilePath()));

    // A page jar that lost its cookies gets them back from the persistent
    // jar when the next load starts; the reload asks for the time zone.
    m_http.setResponse("/device", "device page");
    // Drops the request of the first load, so that the first one looked at below belongs to the
    // reload.
    m_http.clearRequests();
    VeskNetworkAccessManager::instance()->setCookieJar(new QNetworkCookieJar);
    QSignalSpy loaded(m_chrome.get(), &PhoneChrome::loadFinishedSignal);
    m_chrome->reload(true);
    QVERIFY(loaded.wait(10000));
    QCOMPARE(cookieNames(pageJar()->cookiesForUrl(QUrl(url))), (QStringList{"Halvern-Device-Id", "other"}));
    QVERIFY(m_chrome->hasDeviceID());
    const QList<HttpFixtureRequest> requests = m_http.requestsFor("/device");
    QVERIFY(!requests.isEmpty());
    QVERIFY(requests.first().hasHeader("X-Qalo-TimeZone"));

    // Without a device-ID cookie the state is stored as false.
    m_http.setResponse("/plain", "plain page");
    VeskNetworkAccessManager::instance()->setCookieJar(new QNetworkCookieJar);
    // Both jars must be emptied. If only the page's jar were, the next load would copy the device
    // ID back from the persistent one and the flag would stay true.
    persistent->clear();
    QVERIFY(openAndWait(m_http.url(QStringLiteral("/plain")).toString()));
    QVERIFY(!m_chrome->hasDeviceID());
    QCOMPARE(StorageManager::instance()->get(TorvalineDeviceEngine::instance()->settingsTable(), QString(gHasDeviceIdKey))
                 .toString(),
             QStringLiteral("false"));
}

// Cookies are kept for sites other than the one a page starts from, so a load has to restore them
// all, not just those matching its own address.
void tst_PhoneChrome::keptCookiesReachEverySiteAfterRestart()
{
    // What an earlier run kept: cookies of the app's server on a path of
    // its own, and of another host.
    const QUrl api = m_http.url(QStringLiteral("/api/data"));
    const QDateTime later = QDateTime::currentDateTime().addDays(1);
    {
        // This jar is gone at the end of the block, before a page is opened, so the phone can get
        // these cookies only through the data folder.
        CookieJar earlier(Platform::dataFolder());
        QNetworkCookie session("session", "kept");
        session.setDomain(api.host());
        session.setPath(QStringLiteral("/api"));
        session.setExpirationDate(later);
        QNetworkCookie elsewhere("elsewhere", "kept");
        elsewhere.setDomain(QStringLiteral("other.example"));
        elsewhere.setPath(QStringLiteral("/"));
        elsewhere.setExpirationDate(later);
        QNetworkCookieJar plain;
        // insertCookie() takes a cookie as it is, with no address to fill in a missing domain or
        // path, which is why both are set by hand above.
        plain.insertCookie(session);
        plain.insertCookie(elsewhere);
        earlier.mergeFrom(&plain);
    }

    // The app starts from a page the cookies do not belong to.
    QVERIFY(openAndWait(m_http.url(QStringLiteral("/")).toString()));
    // The path "/api" covers "/api/data" but not the start page "/", so restoring by the page's
    // own address would have missed this cookie.
    QCOMPARE(cookieNames(pageJar()->cookiesForUrl(api)), QStringList{"session"});
    QCOMPARE(cookieNames(pageJar()->cookiesForUrl(QUrl(QStringLiteral("http://other.example/")))),
             QStringList{"elsewhere"});

    // The page's request to the app's server carries its cookie.
    m_http.setResponse("/api/data", "data");
    m_http.clearRequests();
    mainFrame()->evaluateJavaScript(QStringLiteral("var r = new XMLHttpRequest(); r.open('GET', '/api/data');"
                                                   "r.send();"));
    QTRY_COMPARE(m_http.requestsFor("/api/data").size(), 1);
    const QList<HttpFixtureRequest> requests = m_http.requestsFor("/api/data");
    // The whole header is compared, so the other host's cookie must not have been sent along.
    QCOMPARE(requests.first().header("Cookie"), QByteArray("session=kept"));

    // A value the page was sent later is not replaced by the kept one at the next load.
    QVERIFY(pageJar()->setCookiesFromUrl({QNetworkCookie("session", "new")}, api));
    QSignalSpy loaded(m_chrome.get(), &PhoneChrome::loadFinishedSignal);
    m_chrome->reload(true);
    QVERIFY(loaded.wait(10000));
    // value(0) gives an empty cookie when the list is empty, so a lost cookie shows as a failed
    // comparison rather than a crash.
    QCOMPARE(pageJar()->cookiesForUrl(api).value(0).value(), QByteArray("new"));
}

// Each call clears the persistent jar and its file completely, but takes only one device-ID cookie
// from the page's jar. With two such cookies the phone still has a device ID after the first call
// and loses it with the second; other cookies of the page stay.
void tst_PhoneChrome::removeDeviceIdCookie()
{
    HttpFixtureResponse withCookies;
    withCookies.body = "device page";
    withCookies.headers = {{"Set-Cookie", cookieHeader("Halvern-Device-Id=one")},
                           {"Set-Cookie", cookieHeader("X-Halvern-Device-Id-2=two")},
                           {"Set-Cookie", cookieHeader("other=three")}};
    m_http.setResponse("/ids", withCookies);
    const QUrl url = m_http.url(QStringLiteral("/ids"));
    QVERIFY(openAndWait(url.toString()));
    const QUrl elsewhere(QStringLiteral("http://elsewhere.example/"));
    QVERIFY(pageJar()->setCookiesFromUrl({QNetworkCookie("site", "kept")}, elsewhere));
    CookieJar *persistent = m_chrome->persistentCookieJar();
    QVERIFY(QFile::exists(persistent->cookieFilePath()));

    m_chrome->removeDeviceIDCookie();

    QVERIFY(persistent->cookiesForUrl(url).isEmpty());
    QVERIFY(!QFile::exists(persistent->cookieFilePath()));
    const QStringList left = cookieNames(pageJar()->cookiesForUrl(url));
    QCOMPARE(left.size(), 2);
    QVERIFY(left.contains(QStringLiteral("other")));
    // Both ID names contain this text, so the check holds whichever of the two was removed first.
    QCOMPARE(left.filter(QStringLiteral("Halvern-Device-Id")).size(), 1);
    QVERIFY(m_chrome->hasDeviceID());
    // The page's cookies of other sites stay.
    QCOMPARE(cookieNames(pageJar()->cookiesForUrl(elsewhere)), QStringList{"site"});

    m_chrome->removeDeviceIDCookie();
    QVERIFY(!m_chrome->hasDeviceID());
    QCOMPARE(cookieNames(pageJar()->cookiesForUrl(url)), QStringList{"other"});
}

// The phone was built in init() before this cookie file was written, and no page has been loaded.
// Removing the device ID must still reach the file an earlier run left.
void tst_PhoneChrome::removeDeviceIdCookieBeforeAnyLoad()
{
    const QUrl url = m_http.url();
    {
        // A device ID kept by an earlier run.
        CookieJar earlier(Platform::dataFolder());
        QNetworkCookie id("Halvern-Device-Id", "old");
        id.setExpirationDate(QDateTime::currentDateTimeUtc().addYears(1));
        QNetworkCookieJar page;
        // The cookie has no domain or path of its own; setCookiesFromUrl() fills them in from the
        // address and refuses a cookie that doesn't fit it.
        QVERIFY(page.setCookiesFromUrl({id}, url));
        earlier.mergeFrom(&page);
        earlier.save();
        QVERIFY(QFile::exists(earlier.cookieFilePath()));
    }

    m_chrome->removeDeviceIDCookie();

    QVERIFY(!QFile::exists(Platform::dataFolder() + QStringLiteral("cookies.ini")));
    QVERIFY(m_chrome->persistentCookieJar()->cookiesForUrl(url).isEmpty());
}

void tst_PhoneChrome::closeWebAppRunsUnloadAndShowsDefaultPage()
{
    QVERIFY(openAndWait(m_localApp));
    QSignalSpy unloaded(mainFrame(), &QWebFrame::titleChanged);
    QSignalSpy titles(m_chrome.get(), &PhoneChrome::setTitleBarText);

    QVERIFY(m_chrome->closeWebApp());

    QCOMPARE(unloaded.count(), 1);
    PhoneUi *host = m_chrome->phoneUi();
    // The phone lets go of its controller at once, while the current controller is waited for
    // further down, since its deletion may come later.
    QVERIFY(!host->viewController());
    QVERIFY(host->defaultPageView());
    QCOMPARE(host->defaultPageView()->parentWidget(), host->deviceSkin());
    QVERIFY(!m_chrome->currentPage());
    QVERIFY(!m_chrome->hasDeviceID());
    QCOMPARE(titles.count(), 0);
    // With the default page shown there is no unload handler to run, and no
    // controller is made to run one.
    QTRY_VERIFY(!ViewControllerInterface::current());
    m_chrome->executeWindowOnUnload();
    QVERIFY(!ViewControllerInterface::current());
}

void tst_PhoneChrome::closePhoneRunsUnloadAndCloses()
{
    QVERIFY(openAndWait(m_localApp));
    // The phone has to be visible first, or the check that closing hides it would prove nothing.
    m_chrome->show();
    QSignalSpy unloaded(mainFrame(), &QWebFrame::titleChanged);

    QVERIFY(m_chrome->closePhone());

    QCOMPARE(unloaded.count(), 1);
    QVERIFY(!m_chrome->isVisible());
}

// The engine makes a page's window object only when a script first runs
// there. A page without one hears its unload only through a handler written
// on its body; the platform's objects are built for no page on its way out.
void tst_PhoneChrome::unloadGoesOnlyWhereItCanBeHeard_data()
{
    // The title changes only if a handler runs, so "unloads" is 1 for both pages with a handler
    // and 0 for the plain one. "windowsMade" is 0 in each row: closing must never create a window
    // object, not even where the body's handler runs.
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("unloads");
    QTest::addColumn<int>("windowsMade");
    QTest::newRow("script") << UnloadPage << 1 << 0;
    QTest::newRow("handler on the body, no script")
        << QByteArray("<body onunload=\"document.title = 'unloaded'\">page</body>") << 1 << 0;
    QTest::newRow("no script, no handler") << QByteArray("<p>page</p>") << 0 << 0;
}

void tst_PhoneChrome::unloadGoesOnlyWhereItCanBeHeard()
{
    QFETCH(QByteArray, page);
    QFETCH(int, unloads);
    QFETCH(int, windowsMade);
    QVERIFY(openAndWait(writePlatformWebApp(m_dir.filePath(QStringLiteral("unload")), "Unload", page)));
    // Both spies start after the page has loaded, so window objects made during loading aren't
    // counted, only what closing causes.
    QSignalSpy unloaded(mainFrame(), &QWebFrame::titleChanged);
    QSignalSpy windows(mainFrame(), &QWebFrame::javaScriptWindowObjectCleared);

    QVERIFY(m_chrome->closeWebApp());

    QCOMPARE(unloaded.count(), unloads);
    QCOMPARE(windows.count(), windowsMade);
}

// Provides main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(tst_PhoneChrome)
#include "tst_phonechrome.moc"
