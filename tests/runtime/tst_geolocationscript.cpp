/*
 * Runs geolocation.js inside a QWebPage and checks which positions a page receives, and tests
 * ChosenLocation's storing and lookup directly. init() builds a fresh manager, page and dialog;
 * the tests set the manager's state from C++, drive the script through js() and read results back
 * from the page's seen array, which the callbacks fill. Positions are written longitude first.
 * Callbacks from a request may arrive later, so those checks retry with QTRY_COMPARE.
 */
#include "runtime/GeoDialog.h"

#include "core/WebAppManager.h"
#include "runtime/ChosenLocation.h"

#include <QFile>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

namespace {

// Answers the page's confirm() as the phone's message box would.
class ConfirmingPage : public QWebPage
{
public:
    bool answer = true;
    QStringList questions;

protected:
    // Answers at once instead of opening a dialog, which would block the test, and keeps the text
    // so tests can count and inspect the questions.
    bool javaScriptConfirm(QWebFrame *, const QString &message) override
    {
        questions << message;
        return answer;
    }
};

} // namespace

// geolocation.js in a page, injected the way the web-app view does it: the
// script first, then "gdialogobj".
class tst_GeolocationScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void accessFollowsTheDeviceSetting_data();
    void accessFollowsTheDeviceSetting();
    void positionsComeFromTheLocationWindow();
    void chosenLocationIsKeptPerApp_data();
    void chosenLocationIsKeptPerApp();
    void pagesStartFromTheChosenLocation();

private:
    QVariant js(const QString &script);

    QString m_script;
    WebAppManager *m_manager = nullptr;
    ConfirmingPage *m_page = nullptr;
    GeoDialog *m_dialog = nullptr;
};

void tst_GeolocationScript::initTestCase()
{
    // With KORDANE_SOURCE_DIR unset the path would start at /resources. If the file cannot be
    // opened, QtTest runs none of the test functions.
    QFile file(qEnvironmentVariable("KORDANE_SOURCE_DIR")
               + QStringLiteral("/resources/files/platformservices/api/vesk/geolocation.js"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    m_script = QString::fromUtf8(file.readAll());
}

void tst_GeolocationScript::init()
{
    m_manager = new WebAppManager;
    m_page = new ConfirmingPage;
    m_dialog = new GeoDialog;
    // The inline script defines seen and both callbacks before any test uses them. The base URL
    // gives the page the host app.example, which the permission question must begin with.
    m_page->mainFrame()->setHtml(QStringLiteral("<html><body><script>var seen = [];"
                                                "function ok(p) { seen.push(p.coords.longitude + ',' + p.coords.latitude); }"
                                                "function failed(e) { seen.push('error ' + e.code); }"
                                                "</script></body></html>"),
                                 QUrl(QStringLiteral("http://app.example/")));
    m_page->mainFrame()->evaluateJavaScript(m_script);
    m_page->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("gdialogobj"), m_dialog);
}

void tst_GeolocationScript::cleanup()
{
    // The page goes first, while the dialog exposed to its script still exists. The pointers are
    // not cleared, so a test that calls this itself must call init() again before it ends, or
    // QtTest's own cleanup() would delete the objects twice.
    delete m_page;
    delete m_dialog;
    delete m_manager;
}

QVariant tst_GeolocationScript::js(const QString &script)
{
    return m_page->mainFrame()->evaluateJavaScript(script);
}

void tst_GeolocationScript::accessFollowsTheDeviceSetting_data()
{
    QTest::addColumn<QString>("accessLocation");
    QTest::addColumn<bool>("confirmAnswer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("result");

    const QString position = QStringLiteral("77.596820024773,12.981119994074106");
    // Where no question is expected, the confirm answer is set against the expected result, so a
    // script that asked anyway would also give the wrong outcome.
    QTest::newRow("always allow") << QStringLiteral("1") << false << 0 << position;
    QTest::newRow("never allow") << QStringLiteral("2") << true << 0 << QStringLiteral("error 1");
    QTest::newRow("ask, allowed") << QStringLiteral("0") << true << 1 << position;
    QTest::newRow("ask, refused") << QStringLiteral("0") << false << 1 << QStringLiteral("error 1");
}

void tst_GeolocationScript::accessFollowsTheDeviceSetting()
{
    QFETCH(QString, accessLocation);
    QFETCH(bool, confirmAnswer);
    QFETCH(int, questions);
    QFETCH(QString, result);

    m_manager->setAccessLocation(accessLocation);
    m_page->answer = confirmAnswer;
    js(QStringLiteral("navigator.geolocation.getCurrentPosition(ok, failed);"
                      "navigator.geolocation.getCurrentPosition(ok, failed);"));
    QTRY_COMPARE(js(QStringLiteral("seen")).toStringList(), (QStringList{result, result}));
    // The answer holds for the page: asked once.
    QCOMPARE(m_page->questions.size(), questions);
    if (questions)
        QVERIFY(m_page->questions.first().startsWith(QStringLiteral("app.example")));
}

void tst_GeolocationScript::positionsComeFromTheLocationWindow()
{
    m_manager->setAccessLocation(QStringLiteral("1"));
    QCOMPARE(js(QStringLiteral("typeof torvaline.helper._getLocation")).toString(), QStringLiteral("function"));

    js(QStringLiteral("var watch = navigator.geolocation.watchPosition(ok, failed);"));
    // The first position has to arrive before the next step, or seen[1] would not be the one set
    // by hand.
    QTRY_COMPARE(js(QStringLiteral("seen.length")).toInt(), 1);

    js(QStringLiteral("_setCurrentMapPosition('77.5', '12.9');"));
    // No retry here: an active watch must be called before _setCurrentMapPosition() returns.
    QCOMPARE(js(QStringLiteral("seen[1]")).toString(), QStringLiteral("77.5,12.9"));
    QCOMPARE(js(QStringLiteral("torvaline.helper._getLocation()")).toString(), QStringLiteral("77.5,12.9"));

    // Non-numeric input must not reach the watch, which is still active at that point. After
    // clearWatch() the pair 1,2 changes the current position without a callback, so seen stays at
    // two entries.
    js(QStringLiteral("_setCurrentMapPosition('not', 'numbers');"
                      "navigator.geolocation.clearWatch(watch);"
                      "_setCurrentMapPosition('1', '2');"));
    QCOMPARE(js(QStringLiteral("seen.length")).toInt(), 2);
    QCOMPARE(js(QStringLiteral("torvaline.helper._getLocation()")).toString(), QStringLiteral("1,2"));
}

void tst_GeolocationScript::chosenLocationIsKeptPerApp_data()
{
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("kept");

    QTest::newRow("position") << QStringLiteral("77.5") << QStringLiteral("12.9") << QStringLiteral("77.5,12.9");
    QTest::newRow("negative, blanks trimmed") << QStringLiteral(" -0.12 ") << QStringLiteral("-51.5")
                                              << QStringLiteral("-0.12,-51.5");
    // Half a degree beyond 180 here and beyond -90 in the next row: the pair is refused whole,
    // although its other number is valid.
    QTest::newRow("longitude out of range") << QStringLiteral("180.5") << QStringLiteral("1") << QString();
    QTest::newRow("latitude out of range") << QStringLiteral("1") << QStringLiteral("-90.5") << QString();
    QTest::newRow("script, not a number") << QStringLiteral("1');alert('x") << QStringLiteral("2") << QString();
    QTest::newRow("not a number") << QStringLiteral("nan") << QStringLiteral("2") << QString();
}

void tst_GeolocationScript::chosenLocationIsKeptPerApp()
{
    QFETCH(QString, longitude);
    QFETCH(QString, latitude);
    QFETCH(QString, kept);

    // The row's name is part of the key, so a refused row cannot pick up a location stored by
    // another row.
    const QString app = QStringLiteral("/apps/%1/config.xml").arg(QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(ChosenLocation::store(app, longitude, latitude), !kept.isEmpty());
    QCOMPARE(ChosenLocation::forApp(app), kept);
    QVERIFY(ChosenLocation::forApp(app + QStringLiteral("/other")).isEmpty());
    QVERIFY(!ChosenLocation::store(QString(), QStringLiteral("1"), QStringLiteral("2")));
}

void tst_GeolocationScript::pagesStartFromTheChosenLocation()
{
    QVERIFY(ChosenLocation::store(QStringLiteral("http://app.example/"), QStringLiteral("24.9"),
                                  QStringLiteral("60.2")));

    // A page loaded after the pick starts from it.
    cleanup();
    init();
    m_manager->setAccessLocation(QStringLiteral("1"));
    // Set after init() has injected the script, so the kept location must be looked up when a
    // position is requested, not at injection.
    m_manager->setManifestPath(QStringLiteral("http://app.example/"));
    m_manager->setDefaultPageOpened(false);
    js(QStringLiteral("navigator.geolocation.getCurrentPosition(ok, failed);"));
    QTRY_COMPARE(js(QStringLiteral("seen")).toStringList(), QStringList{QStringLiteral("24.9,60.2")});
    QCOMPARE(js(QStringLiteral("torvaline.helper._getLocation()")).toString(), QStringLiteral("24.9,60.2"));

    // A position handed in by the Location window wins over the kept one.
    cleanup();
    init();
    m_manager->setManifestPath(QStringLiteral("http://app.example/"));
    m_manager->setDefaultPageOpened(false);
    js(QStringLiteral("_setCurrentMapPosition('1', '2');"));
    QCOMPARE(js(QStringLiteral("torvaline.helper._getLocation()")).toString(), QStringLiteral("1,2"));

    // The default page has no kept position.
    m_manager->setDefaultPageOpened(true);
    // The manifest path still has a stored location; only the default-page flag makes the result
    // empty.
    QVERIFY(m_dialog->getChosenLocation().isEmpty());
}

// QWebPage needs a full QApplication, so the guiless main would not do.
QTEST_MAIN(tst_GeolocationScript)
#include "tst_geolocationscript.moc"
