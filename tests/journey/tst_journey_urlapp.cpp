#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "tests/common/HttpFixture.h"
#include "tests/journey/JourneyIde.h"
#include "views/TorvalineMessageBox.h"
#include "workbench/TorvalineControlPanel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace PhoneJourney;

namespace {

// What a page sees of the platform: the objects and the dialog-box script.
const char *const kPowersScript = "typeof widget + ',' + typeof objWebAppPref + ',' + typeof gdialogobj + ',' "
                                  "+ typeof generateDialogBox";
const QString kAllPowers = QStringLiteral("object,object,object,function");
const QString kNoPowers = QStringLiteral("undefined,undefined,undefined,undefined");

const QByteArray kConfig = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<widget xmlns=\"http://www.w3.org/ns/widgets\" id=\"http://journey.test/served\" "
                           "version=\"2.5\">\n"
                           "  <name>Served App</name>\n  <content src=\"index.html\"/>\n"
                           "  <preference name=\"size\" value=\"big\"/>\n"
                           "  <feature name=\"veskline://api.vesk/Tamsar/1.0\"/>\n</widget>\n";

// A page that says in its title, while its script first runs, what it was
// given: the platform's objects, the app's name and version, a declared
// preference and the saved "colour".
QByteArray reportingPage(const QByteArray &title)
{
    return "<html><head><title>" + title + "</title><script>\n"
           "var seen = " + QByteArray(kPowersScript) + ";\n"
           "var given = typeof widget === 'object' ? widget.name + '|' + widget.version + '|' "
           "+ widget.preferences.getItem('size') + '|' + widget.preferences.getItem('colour') : 'nothing';\n"
           "</script></head><body>" + title + "</body></html>";
}

// Serves the app's config.xml and start page, and a page of another origin.
struct ServedApp
{
    HttpFixture app;
    HttpFixture elsewhere;

    bool listen()
    {
        if (!app.listen() || !elsewhere.listen())
            return false;
        app.setResponse("/config.xml", kConfig, "text/xml");
        app.setResponse("/index.html", reportingPage("index"));
        elsewhere.setResponse("/page.html", reportingPage("elsewhere"));
        return true;
    }
};

QString given(const JourneyFixture &program)
{
    return program.evaluate(QStringLiteral("given")).toString();
}

QString seen(const JourneyFixture &program)
{
    return program.evaluate(QStringLiteral("seen")).toString();
}

bool reload(JourneyFixture &program)
{
    program.markPage();
    QTest::mouseClick(program.panel()->refreshButton, Qt::LeftButton);
    return program.waitForPage();
}

bool navigate(JourneyFixture &program, const QUrl &url)
{
    program.markPage();
    program.evaluate(QStringLiteral("location.href = '%1'").arg(url.toString()));
    return program.waitForPage();
}

} // namespace

// A platform app from a URL starts on a touch-and-type phone with its forms:
// its confirm asks in the phone. Its pages are the app's: they get the
// platform's objects, with the app's name and its preferences, as a local
// app's pages do, on every load, whether the app came from the command
// line or from the IDE's cloud preview; a page of another origin reached
// from them gets none. An app of another origin sharing the config is
// another app with preferences of its own.
class tst_JourneyUrlApp : public QObject
{
    Q_OBJECT

private slots:
    void firstDeviceOfAUrlApp();
    void commandLineUrlAppHasThePlatform();
    void cloudPreviewHasThePlatform();

private:
    // The app's page as first shown: everything given; a colour is saved,
    // and is there after a reload; a page elsewhere gets nothing.
    static void checkAppPages(JourneyFixture &program, ServedApp &served);
};

void tst_JourneyUrlApp::firstDeviceOfAUrlApp()
{
    QTemporaryDir folder;
    const QString config = writeApp(folder.filePath(QStringLiteral("app")), true);
    HttpFixture server;
    QVERIFY(server.listen());
    QFile index(folder.filePath(QStringLiteral("app/index.html")));
    QVERIFY(index.open(QIODevice::ReadOnly));
    server.setResponse("/index.html", index.readAll());

    JourneyFixture program;
    QVERIFY(program.start({QStringLiteral("-f"), config, QStringLiteral("-url"),
                           server.url(QStringLiteral("/index.html")).toString()}));
    QVERIFY(program.waitForPage());
    QCOMPARE(skinName(program), QStringLiteral("vesk_240x320_tt.skin"));

    QString title;
    whenBoxShows(program, [&](TorvalineMessageBox *box) {
        title = boxTitle(box);
        clickBoxButton(box, "m_pushButtonLeft");
    });
    QVERIFY(program.clickPage(elementCentre(program, QStringLiteral("confirm"))));
    QTRY_COMPARE(pageTitle(program), QStringLiteral("confirm:true"));
    QCOMPARE(title, QStringLiteral("confirm"));
    // The page came with the phone's user agent.
    QCOMPARE(server.requestsFor("/index.html").first().header("User-Agent"),
             program.evaluate(QStringLiteral("navigator.userAgent")).toString().toUtf8());
}

void tst_JourneyUrlApp::checkAppPages(JourneyFixture &program, ServedApp &served)
{
    QCOMPARE(seen(program), kAllPowers);
    QCOMPARE(given(program), QStringLiteral("Served App|2.5|big|null"));
    QCOMPARE(pageTitle(program), QStringLiteral("index"));

    program.evaluate(QStringLiteral("widget.preferences.setItem('colour', 'teal')"));
    QVERIFY(reload(program));
    QCOMPARE(seen(program), kAllPowers);
    QCOMPARE(given(program), QStringLiteral("Served App|2.5|big|teal"));

    QVERIFY(navigate(program, served.elsewhere.url(QStringLiteral("/page.html"))));
    QCOMPARE(pageTitle(program), QStringLiteral("elsewhere"));
    QCOMPARE(seen(program), kNoPowers);
    QCOMPARE(given(program), QStringLiteral("nothing"));
    QCOMPARE(program.evaluate(QLatin1String(kPowersScript)).toString(), kNoPowers);

    // Back to another page of the app's origin: everything again.
    QVERIFY(navigate(program, served.app.url(QStringLiteral("/index.html?again"))));
    QCOMPARE(seen(program), kAllPowers);
    QCOMPARE(given(program), QStringLiteral("Served App|2.5|big|teal"));
}

void tst_JourneyUrlApp::commandLineUrlAppHasThePlatform()
{
    QTemporaryDir folder;
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("app"))));
    QFile config(folder.filePath(QStringLiteral("app/config.xml")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(kConfig);
    config.close();
    ServedApp served;
    QVERIFY(served.listen());

    JourneyFixture program;
    QVERIFY(program.start({QStringLiteral("-f"), config.fileName(), QStringLiteral("-url"),
                           served.app.url(QStringLiteral("/index.html")).toString()}));
    QVERIFY(program.waitForPage());
    checkAppPages(program, served);
}

void tst_JourneyUrlApp::cloudPreviewHasThePlatform()
{
    ServedApp served;
    QVERIFY(served.listen());
    Ide ide;
    const quint16 port = Ide::freePort();
    QVERIFY(ide.listen(port));
    JourneyFixture program;
    QVERIFY(program.start({QStringLiteral("-port"), QString::number(port)}));
    QVERIFY(ide.simulatorConnected());
    QVERIFY(program.waitForPage());

    const auto preview = [&](const HttpFixture &server) {
        program.markPage();
        ide.send(R"({"type":"SimCoreMessage","id":2,"method":"CloudPreviewWebApp","params":{"config":")"
                 + server.url(QStringLiteral("/config.xml")).toEncoded() + R"(","url":")"
                 + server.url(QStringLiteral("/index.html")).toEncoded() + "\"}}\n");
        return program.waitForPage(Ide::WaitMs);
    };
    QVERIFY(preview(served.app));
    QCOMPARE(served.app.requestsFor("/config.xml").size(), 1);
    checkAppPages(program, served);

    // The same config and page served from another origin: another app,
    // which has the platform and none of the first one's preferences.
    ServedApp other;
    QVERIFY(other.listen());
    QVERIFY(preview(other.app));
    QCOMPARE(seen(program), kAllPowers);
    QCOMPARE(given(program), QStringLiteral("Served App|2.5|big|null"));
    program.evaluate(QStringLiteral("widget.preferences.setItem('colour', 'plum')"));

    QVERIFY(preview(served.app));
    QCOMPARE(given(program), QStringLiteral("Served App|2.5|big|teal"));
    QVERIFY(program.dialogs().requests().isEmpty());
}

JOURNEY_MAIN(tst_JourneyUrlApp)
#include "tst_journey_urlapp.moc"
