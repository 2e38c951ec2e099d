#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "tests/common/HttpFixture.h"
#include "tests/journey/JourneyIde.h"
#include "views/TorvalineMessageBox.h"
#include "workbench/TorvalineControlPanel.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <algorithm>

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

QByteArray configNamed(const QByteArray &name)
{
    return QByteArray(kConfig).replace("Served App", name);
}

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

// A slow server of configurations: it holds the answers for a path until the
// test releases it, and tells whether the client gave up waiting for one.
class HeldConfigs
{
public:
    HeldConfigs()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(&m_server);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    for (Request &request : m_requests)
                        request.closed = request.closed || request.socket == socket;
                });
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    void setAnswer(const QByteArray &path, const QByteArray &config) { m_answers.insert(path, config); }

    bool asked(const QByteArray &path) const { return find(path, [](const Request &) { return true; }); }
    // The client closed a connection on which it had asked for path; this
    // server never closes one.
    bool givenUp(const QByteArray &path) const
    {
        return find(path, [](const Request &request) { return request.closed; });
    }
    // Answers what was asked for path, and from now on at once.
    void release(const QByteArray &path)
    {
        m_released.insert(path);
        for (Request &request : m_requests) {
            if (request.path == path && !request.answered)
                answer(request);
        }
    }

private:
    struct Request
    {
        QByteArray path;
        QTcpSocket *socket = nullptr;
        bool answered = false;
        bool closed = false;
    };

    template <typename Test>
    bool find(const QByteArray &path, Test test) const
    {
        return std::any_of(m_requests.begin(), m_requests.end(),
                           [&](const Request &request) { return request.path == path && test(request); });
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (int end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
            m_requests.append({buffer.left(end).split(' ').value(1), socket});
            buffer.remove(0, end + 4);
            if (m_released.contains(m_requests.last().path))
                answer(m_requests.last());
        }
    }

    void answer(Request &request)
    {
        request.answered = true;
        if (request.closed)
            return;
        const QByteArray body = m_answers.value(request.path);
        request.socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QByteArray, QByteArray> m_answers;
    QSet<QByteArray> m_released;
    QList<Request> m_requests;
    // Last, so its sockets go before what they report to.
    QTcpServer m_server;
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
    void configOfAnAppOpenedBeforeNeverShows_data();
    void configOfAnAppOpenedBeforeNeverShows();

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
        ide.cloudPreview(server.url(QStringLiteral("/config.xml")), server.url(QStringLiteral("/index.html")));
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

void tst_JourneyUrlApp::configOfAnAppOpenedBeforeNeverShows_data()
{
    QTest::addColumn<bool>("secondFromAddress");
    QTest::addColumn<QString>("secondGiven");
    QTest::newRow("another preview") << true << QStringLiteral("Second App|2.5|big|null");
    QTest::newRow("a local app") << false << QStringLiteral("Local App|2.5|big|null");
}

void tst_JourneyUrlApp::configOfAnAppOpenedBeforeNeverShows()
{
    QFETCH(bool, secondFromAddress);
    QFETCH(QString, secondGiven);

    // The first app's configuration is slow to come; the second app is
    // opened meanwhile.
    HeldConfigs configs;
    QVERIFY(configs.listen());
    configs.setAnswer("/first.xml", configNamed("First App"));
    configs.setAnswer("/second.xml", configNamed("Second App"));
    HttpFixture pages;
    QVERIFY(pages.listen());
    pages.setResponse("/first.html", reportingPage("first"));
    pages.setResponse("/second.html", reportingPage("second"));
    QTemporaryDir folder;
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("local"))));
    const QString localConfig = folder.filePath(QStringLiteral("local/config.xml"));
    QFile config(localConfig);
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(configNamed("Local App"));
    config.close();
    QFile index(folder.filePath(QStringLiteral("local/index.html")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(reportingPage("local"));
    index.close();

    Ide ide;
    const quint16 port = Ide::freePort();
    QVERIFY(ide.listen(port));
    JourneyFixture program;
    QVERIFY(program.start({QStringLiteral("-port"), QString::number(port)}));
    QVERIFY(ide.simulatorConnected());
    QVERIFY(program.waitForPage());
    const auto preview = [&](const QString &config, const QString &page) {
        ide.cloudPreview(configs.url(config), pages.url(page));
    };

    program.markPage();
    preview(QStringLiteral("/first.xml"), QStringLiteral("/first.html"));
    QTRY_VERIFY_WITH_TIMEOUT(configs.asked("/first.xml"), Ide::WaitMs);
    if (secondFromAddress) {
        preview(QStringLiteral("/second.xml"), QStringLiteral("/second.html"));
        QTRY_VERIFY_WITH_TIMEOUT(configs.asked("/second.xml"), Ide::WaitMs);
    } else {
        QVERIFY(program.openApp(localConfig, Ide::WaitMs));
    }

    // The first answer comes: it is either given up or taken for the
    // second app, which then shows its page early.
    configs.release("/first.xml");
    QVERIFY(QTest::qWaitFor([&] { return configs.givenUp("/first.xml") || program.waitForPage(0); }, Ide::WaitMs));
    configs.release("/second.xml");
    QVERIFY(program.waitForPage(Ide::WaitMs));
    QCOMPARE(given(program), secondGiven);
    QTRY_VERIFY_WITH_TIMEOUT(configs.givenUp("/first.xml"), 30000);
    QVERIFY(reload(program));
    QCOMPARE(given(program), secondGiven);
    QVERIFY(pages.requestsFor("/first.html").isEmpty());
}

JOURNEY_MAIN(tst_JourneyUrlApp)
#include "tst_journey_urlapp.moc"
