/*
 * Opens a MapLocation window for each test and checks what it loads, what its status text says and
 * what it calls in an app page. Tests that need the map go through showMap, which hands the window
 * a stub page, starts the load and waits until the map's script answers. After that mapJs and
 * appJs run script in the two pages, so a value can be followed from the map through the window
 * into the app page. Stored settings, the connection tester and the publish and subscribe provider
 * are shared by the whole run, so a proxy has to be stored before refreshProxy is called.
 */
#include "runtime/MapLocation.h"
#include "runtime/ChosenLocation.h"
#include "runtime/PublishAndSubscribeProvider.h"
#include "runtime/TestConnection.h"

#include "tests/common/HttpFixture.h"
#include "tests/common/StreamingServer.h"

#include "core/Constants.h"
#include "core/Platform.h"
#include "widgets/ScriptedDialogs.h"
#include "core/StorageManager.h"
#include "core/WebAppManager.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QtTest>

namespace {
// Longitude comes first, then latitude: the marker's latitude becomes 12.98 and the status text
// shows 77.59 as the longitude.
const QString kAppLocation = QStringLiteral("77.59,12.98");
}

// The Location window between the real map page (loaded from the program's
// files) and a stub app page that records what the window asks of it.
class tst_MapLocation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void staysBlankUntilAnAppPageExists();
    // QtTest calls the slot with the _data suffix first and then runs the test once per row, with
    // init and cleanup around each row.
    void loadsTheMapWithTheAppLocation_data();
    void loadsTheMapWithTheAppLocation();
    void locationPickedOnTheMapReachesTheAppPage();
    void ignoresEventsThatAreNotLocations_data();
    void ignoresEventsThatAreNotLocations();
    void valuesAreEscapedForTheAppPage();
    void emptySearchResultShowsABoxPerMessage();
    void networkTestAnswersTheMapPage();
    void networkTestThroughAnEndlessProxyStops();
    void appPageRebuiltElsewhereIsForgotten();
    void proxyChangeReloadsTheMap();
    void headerButtonsCloseTheWindow();

private:
    // location: what the page's _getLocation returns; empty: the page has none.
    QWebPage *makeAppPage(const QString &location = kAppLocation);
    bool showMap(const QString &location = kAppLocation);
    QVariant mapJs(const QString &script);
    QVariant appJs(const QString &script);

    // Serves the whole run: it starts listening in initTestCase and answers the connection test of
    // each window.
    HttpFixture m_fixture;
    // Owned here: made in init and deleted in cleanup, so no window state passes from one test to
    // the next.
    MapLocation *m_window = nullptr;
    // Owned here, and null while no stub exists. appJs dereferences it unchecked, so makeAppPage
    // has to run first.
    QWebPage *m_appPage = nullptr;
};

void tst_MapLocation::initTestCase()
{
    // The map is loaded from below this folder, so it has to be set before a test calls loadMap.
    Platform::setProgramFolder(qEnvironmentVariable("KORDANE_SOURCE_DIR") + QStringLiteral("/resources/files"));
    QVERIFY(StorageManager::instance());
    QVERIFY(StorageManager::instance()->set(QString(gSettingsGroup), QStringLiteral("brinpluginport"),
                                            QStringLiteral("0")));
    // The map page's network test stays on this machine.
    QVERIFY(m_fixture.listen());
    m_fixture.setResponse("/", "ok");
    TestConnection::instance()->setTestAddress(m_fixture.url());
}

void tst_MapLocation::init()
{
    // Tests below store a proxy host, and the settings outlive the window. Clearing the host here
    // keeps it from reaching the next test.
    StorageManager::instance()->set(QString(gSettingsGroup), QString(gNetworkProxyKey), QStringLiteral(""));
    m_window = new MapLocation;
}

void tst_MapLocation::cleanup()
{
    // The window goes first, while the app page it was given still exists.
    delete m_window;
    delete m_appPage;
    m_appPage = nullptr;
}

QWebPage *tst_MapLocation::makeAppPage(const QString &location)
{
    // At most one stub lives at a time. Deleting a null pointer does nothing, so the first call
    // needs no check.
    delete m_appPage;
    m_appPage = new QWebPage;
    // Each call the window makes is kept as a [longitude, latitude] pair, in call order, with the
    // argument types left as they arrived.
    QString html = QStringLiteral("<html><body><script>"
                                  "var positions = [];"
                                  "function _setCurrentMapPosition(lon, lat) { positions.push([lon, lat]); }");
    // The text is pasted into a single-quoted script string as it is, so a location passed here
    // must not hold a quote or a backslash. An empty one leaves the torvaline object undefined
    // altogether.
    if (!location.isEmpty())
        html += QStringLiteral("var torvaline = {helper: {_getLocation: function () { return '") + location
                + QStringLiteral("'; }}};");
    html += QStringLiteral("</script></body></html>");
    // setHtml runs the inline script at once, so callers can use positions without waiting for a
    // load.
    m_appPage->mainFrame()->setHtml(html);
    return m_appPage;
}

// Returns false if the map is not ready within ten seconds, so callers wrap it in QVERIFY. The
// page is handed over before loadMap because loadMap leaves the view blank without one.
bool tst_MapLocation::showMap(const QString &location)
{
    m_window->setTorvalineWebPage(makeAppPage(location));
    m_window->loadMap();
    // The address check rules out the blank start page, and typeof keeps the script from failing
    // while map is still undeclared.
    const auto mapReady = [this] {
        return m_window->mapView()->url().path().endsWith(QLatin1String("qalo-map.html"))
               && mapJs(QStringLiteral("typeof map !== 'undefined' && map.context !== null")).toBool();
    };
    return QTest::qWaitFor(mapReady, 10000);
}

QVariant tst_MapLocation::mapJs(const QString &script)
{
    return m_window->mapView()->page()->mainFrame()->evaluateJavaScript(script);
}

QVariant tst_MapLocation::appJs(const QString &script)
{
    return m_appPage->mainFrame()->evaluateJavaScript(script);
}

// Without an app page neither loadMap nor refreshProxy may start a load, so the address has to be
// about:blank both before and after the two calls.
void tst_MapLocation::staysBlankUntilAnAppPageExists()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("Location"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Location"));
    QCOMPARE(m_window->minimumSize(), QSize(800, 500));
    QCOMPARE(m_window->maximumSize(), QSize(800, 700));
    QCOMPARE(m_window->mapView()->url(), QUrl(QStringLiteral("about:blank")));
    QCOMPARE(m_window->statusText(), QString());
    m_window->loadMap();
    m_window->refreshProxy();
    QCOMPARE(m_window->mapView()->url(), QUrl(QStringLiteral("about:blank")));
}

// Each row gives the app's location, the pattern the map address's query must match and the
// latitude where the marker must start. With no helper the query is empty and the marker stays at
// the page's own start, 12.981119994074106.
void tst_MapLocation::loadsTheMapWithTheAppLocation_data()
{
    QTest::addColumn<QString>("appLocation");
    QTest::addColumn<QString>("queryPattern");
    QTest::addColumn<double>("startLatitude");

    QTest::newRow("app without a location helper") << QString() << QStringLiteral("^$") << 12.981119994074106;
    // The query is the location, a comma and a number, of which only the digits are checked. The
    // dots are escaped so that they match nothing but a dot.
    QTest::newRow("app that tells its location") << kAppLocation << QStringLiteral("^77\\.59,12\\.98,\\d+$") << 12.98;
    // The page still comes up, at its own start position.
    QTest::newRow("location that cannot be decoded")
        << QStringLiteral("%E0,12.98") << QStringLiteral("^%E0,12\\.98,\\d+$") << 12.981119994074106;
}

void tst_MapLocation::loadsTheMapWithTheAppLocation()
{
    QFETCH(QString, appLocation);
    QFETCH(QString, queryPattern);
    QFETCH(double, startLatitude);

    QVERIFY(showMap(appLocation));
    const QUrl url = m_window->mapView()->url();
    // toLocalFile leaves the query out, so the path is compared here and the query by the pattern
    // below.
    QCOMPARE(url.toLocalFile(), Platform::programFolder() + QStringLiteral("/maps/qalo-map.html"));
    QVERIFY2(QRegularExpression(queryPattern).match(url.query()).hasMatch(), qPrintable(url.query()));
    QCOMPARE(mapJs(QStringLiteral("map.marker.lat")).toDouble(), startLatitude);
    // The page finished setting itself up: the coordinate fields show the marker.
    QCOMPARE(mapJs(QStringLiteral("document.getElementById('latitude').value")).toDouble(), startLatitude);
    // Joining the two typeof results checks both objects in one comparison: if either method were
    // missing, the text would not be "functionfunction".
    QCOMPARE(mapJs(QStringLiteral("typeof PublishAndSubscribe.subscribe + typeof TestNetwork.testConnection"))
                 .toString(),
             QStringLiteral("functionfunction"));
}

// Follows a pick all the way: the two fields are filled, moveMapLocationMarker takes the marker
// there, and setAsCurrentMapLocation passes the position to the app page, the status text and the
// store of chosen locations.
void tst_MapLocation::locationPickedOnTheMapReachesTheAppPage()
{
    WebAppManager openApp;
    // The chosen location is looked up under this manifest path at the end, so it has to be set
    // before the pick.
    openApp.setManifestPath(QStringLiteral("/apps/picked/config.xml"));
    openApp.setDefaultPageOpened(false);
    QVERIFY(showMap());
    mapJs(QStringLiteral("document.getElementById('latitude').value = '12.9';"
                         "document.getElementById('longitude').value = '77.5';"));
    m_window->moveMapLocationMarker();
    m_window->setAsCurrentMapLocation();

    // The quotes in the JSON show that the values arrive as strings. The page gets longitude
    // first, while the status text names latitude first.
    QCOMPARE(appJs(QStringLiteral("JSON.stringify(positions)")).toString(), QStringLiteral("[[\"77.5\",\"12.9\"]]"));
    QCOMPARE(m_window->statusText(), QStringLiteral("Current location: Latitude: 12.9 Longitude: 77.5"));
    // The pick holds for the open app.
    QCOMPARE(ChosenLocation::forApp(QStringLiteral("/apps/picked/config.xml")), QStringLiteral("77.5,12.9"));

    // Back to the app's location: the marker returns to the last location set.
    mapJs(QStringLiteral("placeMarker(0, 0, true);"));
    m_window->gotoMyMapLocation();
    // The marker was moved to 0,0 just before, so 12.9 proves a real move. It is also the picked
    // latitude and not the 12.98 that the app's helper returns.
    QCOMPARE(mapJs(QStringLiteral("map.marker.lat")).toDouble(), 12.9);
}

// Each row is an event with one thing wrong: the type of its data, its id, its own type or the
// case of its topic.
void tst_MapLocation::ignoresEventsThatAreNotLocations_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QVariant>("value");

    // This position is well formed, so in the rows that use it only the id or the topic can be the
    // reason for ignoring the event.
    const QVariantMap position{{QStringLiteral("Latitude"), QStringLiteral("1")},
                               {QStringLiteral("Longitude"), QStringLiteral("2")}};
    QTest::newRow("data is a text") << QStringLiteral("com.orvel.SAPI.events")
                                    << QVariant(QVariantMap{{QStringLiteral("id"), QStringLiteral("location-changed")},
                                                            {QStringLiteral("data"), QStringLiteral("1,2")}});
    QTest::newRow("another id") << QStringLiteral("com.orvel.SAPI.events")
                                << QVariant(QVariantMap{{QStringLiteral("id"), QStringLiteral("battery")},
                                                        {QStringLiteral("data"), position}});
    QTest::newRow("not a map") << QStringLiteral("com.orvel.SAPI.events") << QVariant(QStringLiteral("location-changed"));
    QTest::newRow("search results that are a list")
        << QStringLiteral("com.orvel.SAPI.location.searchResults")
        << QVariant(QVariantList{QVariantMap{{QStringLiteral("city"), QStringLiteral("Paris")}}});
    QTest::newRow("search results that are a text") << QStringLiteral("com.orvel.SAPI.location.searchResults")
                                                    << QVariant(QStringLiteral("Paris"));
    QTest::newRow("topic in another case") << QStringLiteral("com.orvel.sapi.events")
                                           << QVariant(QVariantMap{{QStringLiteral("id"),
                                                                    QStringLiteral("location-changed")},
                                                                   {QStringLiteral("data"), position}});
}

void tst_MapLocation::ignoresEventsThatAreNotLocations()
{
    QFETCH(QString, topic);
    QFETCH(QVariant, value);

    // Made before publishing, so that a message box asked for by the search result rows would be
    // recorded and fail the last check.
    ScriptedDialogs dialogs;
    m_window->setTorvalineWebPage(makeAppPage());
    PublishAndSubscribeProvider::instance()->publish(topic, value);
    QCOMPARE(appJs(QStringLiteral("positions.length")).toInt(), 0);
    QCOMPARE(m_window->statusText(), QString());
    QVERIFY(dialogs.requests().isEmpty());
}

void tst_MapLocation::valuesAreEscapedForTheAppPage()
{
    m_window->setTorvalineWebPage(makeAppPage());
    // Put unescaped into a single-quoted argument, the first quote would end the string and the
    // push would become a statement of its own. Escaped, it stays one value and positions has one
    // entry.
    const QString longitude = QStringLiteral("1');positions.push('injected');('");
    // A raw line break is not allowed inside a quoted script string, and a trailing backslash
    // would swallow the closing quote. Both must come back unchanged.
    const QString latitude = QStringLiteral("line\nbreak\\");
    PublishAndSubscribeProvider::instance()->publish(
        QStringLiteral("com.orvel.SAPI.events"),
        QVariantMap{{QStringLiteral("id"), QStringLiteral("location-changed")},
                    {QStringLiteral("data"), QVariantMap{{QStringLiteral("Longitude"), longitude},
                                                         {QStringLiteral("Latitude"), latitude}}}});
    // Nothing waits between publish and this check, so the page must have been called by the time
    // publish returns.
    QCOMPARE(appJs(QStringLiteral("positions.length")).toInt(), 1);
    QCOMPARE(appJs(QStringLiteral("positions[0][0]")).toString(), longitude);
    QCOMPARE(appJs(QStringLiteral("positions[0][1]")).toString(), latitude);
}

void tst_MapLocation::emptySearchResultShowsABoxPerMessage()
{
    QVERIFY(showMap());
    ScriptedDialogs dialogs;
    mapJs(QStringLiteral("search('Nowhere at all'); search('Paris'); search('Nowhere at all');"));
    // Three searches give two boxes: one for each failed search, even though the text is the same,
    // and none for Paris.
    QCOMPARE(dialogs.requests().size(), 2);
    QCOMPARE(dialogs.requests().first().title, QStringLiteral("Search result"));
    QCOMPARE(dialogs.requests().first().text, QStringLiteral("Your query did not return any result"));
    QCOMPARE(dialogs.requests().first().icon, QMessageBox::Information);
    QCOMPARE(dialogs.requests().first().parent, m_window->mapView());
    // The last search failed, so the marker is still where the search for Paris put it.
    QCOMPARE(mapJs(QStringLiteral("map.marker.lat")).toDouble(), 48.8566);
}

void tst_MapLocation::networkTestAnswersTheMapPage()
{
    QVERIFY(showMap());
    // The page's own test, started when it loaded, reaches the local server.
    QTRY_COMPARE(mapJs(QStringLiteral("document.getElementById('networkState').textContent")).toString(),
                 QStringLiteral("online"));
    QCOMPARE(m_window->statusText(), QStringLiteral("Current location: Latitude: 12.98 Longitude: 77.59"));

    // Hands the window a failure directly, without a real request: the status text is emptied and
    // the page shows the error number.
    m_window->returnConnectionState(3, QStringLiteral("checkNetwork"));
    QCOMPARE(m_window->statusText(), QString());
    QVERIFY(mapJs(QStringLiteral("document.getElementById('networkState').textContent"))
                .toString()
                .startsWith(QLatin1String("offline (error 3)")));
}

void tst_MapLocation::networkTestThroughAnEndlessProxyStops()
{
    // The proxy the user set answers the window's test with a body that never ends.
    StreamingServer proxy(StreamingServer::Mode::Chunked);
    QVERIFY(proxy.listen());
    QVERIFY(StorageManager::instance()->set(QString(gSettingsGroup), QString(gNetworkProxyKey),
                                            QStringLiteral("127.0.0.1")));
    QVERIFY(StorageManager::instance()->set(QString(gSettingsGroup), QString(gNetworkPortKey),
                                            QString::number(proxy.port())));
    // No app page is set yet, so this takes over the proxy without loading the map. The load in
    // showMap is then the only one, which the request count of 1 below relies on.
    m_window->refreshProxy();
    const qint64 before = residentBytes();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(showMap());
    qint64 peak = before;
    // Samples memory on every poll as well as testing for the end, so that a rise which is gone
    // again by the end still counts in the peak.
    const auto stopped = [&] {
        peak = qMax(peak, residentBytes());
        return mapJs(QStringLiteral("document.getElementById('networkState').textContent")).toString().startsWith(
            QLatin1String("offline"));
    };
    QVERIFY(QTest::qWaitFor(stopped, 20000));
    qInfo("memory grew %.1f MB (peak), stopped after %lld ms, proxy sent %lld bytes", (peak - before) / 1048576.0,
          clock.elapsed(), proxy.bytesSent());
    QVERIFY(mapJs(QStringLiteral("document.getElementById('networkState').textContent"))
                .toString()
                .startsWith(QLatin1String("offline (error 299)")));
    QCOMPARE(m_window->statusText(), QStringLiteral("The answer is larger than 2.00MB."));
    // The limit of 24 * 1024 * 1024 is 25,165,824 bytes and also has to cover loading the map
    // page, which happens after the first measurement.
    QVERIFY2(peak - before < 24 * 1024 * 1024, "the answer was held in memory");
    QCOMPARE(proxy.requestCount(), 1);
    // The proxy learns of the closed connection through the event loop, so this is polled and not
    // checked once.
    QTRY_VERIFY(proxy.allClosed());
    // init clears the proxy host but not the port, so the port is reset here.
    StorageManager::instance()->set(QString(gSettingsGroup), QString(gNetworkPortKey), QString());
}

void tst_MapLocation::appPageRebuiltElsewhereIsForgotten()
{
    QVERIFY(showMap());
    const QUrl url = m_window->mapView()->url();
    // The window is not told about the deletion, yet webPage() must be null afterwards. The three
    // calls below then have to cope without a page and leave the loaded map alone.
    delete m_appPage;
    m_appPage = nullptr;
    QCOMPARE(m_window->webPage(), nullptr);

    m_window->setAsCurrentMapLocation();
    m_window->returnConnectionState(0, QStringLiteral("checkNetwork"));
    m_window->loadMap();
    QCOMPARE(m_window->mapView()->url(), url);
}

void tst_MapLocation::proxyChangeReloadsTheMap()
{
    QVERIFY(showMap());
    QVERIFY(StorageManager::instance()->set(QString(gSettingsGroup), QString(gNetworkProxyKey),
                                            QStringLiteral("127.0.0.1")));
    QVERIFY(StorageManager::instance()->set(QString(gSettingsGroup), QString(gNetworkPortKey), QStringLiteral("3128")));
    // The spy is set up before refreshProxy so that a load which finishes early is not missed.
    QSignalSpy loaded(m_window->mapView(), &QWebView::loadFinished);
    m_window->refreshProxy();
    QVERIFY(loaded.wait());
    const QNetworkProxy proxy = m_window->mapView()->page()->networkAccessManager()->proxy();
    QCOMPARE(proxy.type(), QNetworkProxy::HttpProxy);
    QCOMPARE(proxy.hostName(), QStringLiteral("127.0.0.1"));
    // QCOMPARE needs the same type on both sides, and port() returns a quint16. The port was
    // stored as the text "3128".
    QCOMPARE(proxy.port(), quint16(3128));
    QVERIFY(m_window->mapView()->url().path().endsWith(QLatin1String("qalo-map.html")));

    // Handing in the same page again does not reload the map.
    QSignalSpy started(m_window->mapView(), &QWebView::loadStarted);
    m_window->setTorvalineWebPage(m_appPage);
    QCOMPARE(started.size(), 0);
    QCOMPARE(m_window->webPage(), m_appPage);
}

void tst_MapLocation::headerButtonsCloseTheWindow()
{
    // The window is only hidden by a click, not deleted, so the second pass can show it again and
    // try the other button.
    for (const char *name : {"events_close_btn", "events_minimize_btn"}) {
        m_window->show();
        QVERIFY(m_window->isVisible());
        auto *button = m_window->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY(button);
        button->click();
        QVERIFY(!m_window->isVisible());
    }
}

QTEST_MAIN(tst_MapLocation)
#include "tst_maplocation.moc"
