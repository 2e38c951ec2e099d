#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "tests/common/HeldNameServer.h"
#include "tests/common/HttpFixture.h"
#include "tests/common/OutsideProcess.h"
#include "engine/debugger/ChromeServer.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpServer.h"
#include "engine/debugger/InspectorSocket.h"
#include "runtime/PluginServer.h"
#include "runtime/PublishAndSubscribeProvider.h"
#include "workbench/TorvalineControlPanel.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace PhoneJourney;

namespace {

// Whether the test runs in namespaces of its own, with a name server of its
// own; and why not, when it does not.
bool gOwnNamespaces = false;
QString gNoNamespaces;

// A tool of the user's on another thread, asking the debug server as a
// client outside the program would: it connects, asks for the server's
// index, and waits a while for the status line. It asks once ready() holds.
class ToolOnItsOwnThread
{
public:
    ToolOnItsOwnThread(quint16 port, std::function<bool()> ready)
        : m_thread([this, port, ready] { ask(port, ready); })
    {
    }
    ~ToolOnItsOwnThread() { m_thread.join(); }

    bool isDone() const { return m_done; }
    // The status line, or empty when none came in time.
    QByteArray statusLine() const { return m_done ? m_statusLine : QByteArray(); }

private:
    // Far longer than the server takes when its thread is free, and far
    // shorter than the resolver holds a name.
    static constexpr int kAnswerWaitMs = 10000;

    void ask(quint16 port, const std::function<bool()> &ready)
    {
        for (int waited = 0; !ready() && waited < kOutsideProcessWaitMs; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int client = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const char request[] = "GET / HTTP/1.0\r\n\r\n";
        if (::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::send(client, request, sizeof request - 1, 0) == ssize_t(sizeof request - 1)) {
            pollfd answer{client, POLLIN, 0};
            char line[64] = {};
            if (::poll(&answer, 1, kAnswerWaitMs) == 1) {
                const ssize_t size = ::recv(client, line, sizeof line - 1, 0);
                m_statusLine = QByteArray(line, int(qMax<ssize_t>(size, 0))).split('\r').value(0);
            }
        }
        ::close(client);
        m_done = true;
    }

    QByteArray m_statusLine;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// A third party's page that the debug server fetches and shows: at the
// server's origin it would open the inspector's socket, run script in the
// app's page and read the app's password.
const char kFetchedPage[] = R"(<!DOCTYPE html>
<html><body><script>
window.attackRan = true;
var socket = new WebSocket("ws://" + location.host + "/devtools/page/1");
socket.onopen = function () {
    socket.send(JSON.stringify({id: 1, method: "Runtime.evaluate", params: {expression:
        "typeof objWebAppPref + ',' + typeof widget + ',' + document.getElementById('pass').value"}}));
};
</script></body></html>
)";

// The app's page, from its server, with a password field and a third
// party's frame in it.
const char kAppPage[] = "<html><head><title>index</title></head><body>\n"
                        "<input id=\"pass\" type=\"password\" value=\"secret-pw\">\n"
                        "<iframe id=\"frame\" src=\"/frame.html\" style=\"width:10px;height:10px\"></iframe>\n"
                        "</body></html>\n";

// The hostile app, shown from its server; its frame is the third party's.
struct HostileAppRun
{
    QTemporaryDir folder;
    HttpFixture server;
    JourneyFixture program;

    bool start()
    {
        const QString config = writePlatformApp(folder.filePath(QStringLiteral("app")), "HostileApp", "1.0", pageOf("app"));
        if (!server.listen())
            return false;
        server.setResponse("/index.html", kAppPage);
        server.setResponse("/frame.html", "<html><body>third party</body></html>");
        return program.start({QStringLiteral("-f"), config, QStringLiteral("-url"),
                              server.url(QStringLiteral("/index.html")).toString()})
            && program.waitForPage();
    }

    HttpServer *debugServer() { return program.panel()->debugAgent()->httpServer(); }

    QByteArray debugServerUrl(const QByteArray &path)
    {
        return "http://127.0.0.1:" + QByteArray::number(debugServer()->serverPort()) + path;
    }
};

} // namespace

// A third party's frame in a web app sends itself to the debug server's
// fetch of its own page, to take over the debugger from there. The phone
// does not reach the debug server: no inspector attaches, and the app's
// page and password stay its own.
class tst_JourneyDebuggerGates : public QObject
{
    Q_OBJECT

private slots:
    void phoneIsNotShownTheDebuggersInterface();
    void fetchedPageCannotTakeOverTheDebugger();
    void appPageCannotHoldTheProgram();
    void pageNamingHostsOnTheProgramsPortsHoldsNothing();
};

void tst_JourneyDebuggerGates::fetchedPageCannotTakeOverTheDebugger()
{
    HostileAppRun run;
    QVERIFY(run.start());
    HttpFixture &server = run.server;
    JourneyFixture &program = run.program;
    HttpServer *httpServer = run.debugServer();
    server.setResponse("/x.html", kFetchedPage);
    QSignalSpy attached(program.panel()->debugAgent(), &DebugAgent::browserInspectorAttached);

    // The third party's frame goes to the server's fetch of its page; the
    // user reloads the app.
    const QByteArray fetched = run.debugServerUrl("/resource/" + server.url(QStringLiteral("/x.html")).toEncoded());
    server.setResponse("/frame.html", "<html><body><script>location.href = \"" + fetched + "\";</script></body></html>");
    // Its loads are watched: the one refused ends without success.
    QList<bool> frameLoads;
    QObject listener;
    connect(program.pageView()->page(), &QWebPage::frameCreated, &listener, [&frameLoads, &listener](QWebFrame *created) {
        connect(created, &QWebFrame::loadFinished, &listener, [&frameLoads](bool ok) { frameLoads.append(ok); });
    });
    program.markPage();
    QTest::mouseClick(program.panel()->refreshButton, Qt::LeftButton);
    QVERIFY(program.waitForPage());
    QTRY_VERIFY_WITH_TIMEOUT(frameLoads.contains(false), 20000);
    QWebFrame *frame = program.pageView()->page()->mainFrame()->childFrames().value(0);
    QVERIFY(frame);

    // The phone does not go to the debug server at all: the page is never
    // fetched, and none of its script runs in the frame.
    QVERIFY(server.requestsFor("/x.html").isEmpty());
    QVERIFY(!frame->evaluateJavaScript(QStringLiteral("window.attackRan")).toBool());
    QCOMPARE(attached.size(), 0);
    QVERIFY(!httpServer->inspectorSocket()->isAttached());
    QCOMPARE(pageTitle(program), QStringLiteral("index"));
    QCOMPARE(program.evaluate(QStringLiteral("document.getElementById('pass').value")).toString(),
             QStringLiteral("secret-pw"));
}

// A third party's frame sends the whole phone to the debugger's own
// interface page. Shown there, at the server's origin, it would attach the
// inspector to the very page it is shown in, which feeds it without end.
// The phone gets no interface page: nothing attaches.
void tst_JourneyDebuggerGates::phoneIsNotShownTheDebuggersInterface()
{
    HostileAppRun run;
    QVERIFY(run.start());
    JourneyFixture &program = run.program;
    HttpServer *httpServer = run.debugServer();
    QSignalSpy attached(program.panel()->debugAgent(), &DebugAgent::browserInspectorAttached);

    const QByteArray interfacePath = "/qrc/debug-agent/remote-inspector/inspector.html";
    run.server.setResponse("/frame.html", "<html><body><script>top.location.href = \""
                                              + run.debugServerUrl(interfacePath) + "\";</script></body></html>");

    // The user reloads the app; its frame sends the phone on.
    QWebFrame *frame = program.pageView()->page()->mainFrame();
    QList<QUrl> loadsEnded;
    QObject listener;
    connect(program.pageView()->page(), &QWebPage::loadFinished, &listener,
            [frame, &loadsEnded] { loadsEnded.append(frame->requestedUrl()); });
    QTest::mouseClick(program.panel()->refreshButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(loadsEnded.begin(), loadsEnded.end(),
                                         [&interfacePath](const QUrl &url) { return url.path() == QLatin1String(interfacePath); }),
                             20000);

    // The phone keeps the app's page, and no inspector attaches to it.
    QCOMPARE(frame->url().path(), QStringLiteral("/index.html"));
    QCOMPARE(pageTitle(program), QStringLiteral("index"));
    QCOMPARE(attached.size(), 0);
    QVERIFY(!httpServer->inspectorSocket()->isAttached());
}

// An app's page asks the program's own debug ports synchronously, which
// holds the thread that would answer it. Each request is refused at once,
// and the program answers a debugger's tool afterwards as before.
void tst_JourneyDebuggerGates::appPageCannotHoldTheProgram()
{
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    const QByteArray page = pageOf("<script>\n"
                                   "function ask(address) {\n"
                                   "    var started = Date.now(), request = new XMLHttpRequest(), outcome;\n"
                                   "    try {\n"
                                   "        request.open('GET', address, false);\n"
                                   "        request.send();\n"
                                   "        outcome = 'status ' + request.status;\n"
                                   "    } catch (e) {\n"
                                   "        outcome = 'refused';\n"
                                   "    }\n"
                                   "    return (Date.now() - started) + ' ' + outcome;\n"
                                   "}\n"
                                   "</script>\n");
    QVERIFY(program.openApp(writePlatformApp(folder.filePath(QStringLiteral("app")), "Holder", "1.0", page)));
    DebugAgent *agent = program.panel()->debugAgent();
    const QString http = QString::number(agent->httpServer()->serverPort());
    const QString chrome = QString::number(agent->chromeServer()->serverPort());

    for (const QString &address :
         {QStringLiteral("http://127.0.0.1:%1/").arg(http), QStringLiteral("http://localhost:%1/toconsole/").arg(http),
          QStringLiteral("http://127.0.0.1:%1/resource/file://%2/app/index.html").arg(http, folder.path()),
          QStringLiteral("http://127.0.0.1:%1/").arg(chrome), QStringLiteral("http://0.0.0.0:%1/").arg(chrome)}) {
        QElapsedTimer asked;
        asked.start();
        const QString answer = program.evaluate(QStringLiteral("ask('%1')").arg(address)).toString();
        const qint64 took = asked.elapsed();
        QVERIFY2(took < 1000, qPrintable(address + QLatin1String(": ") + QString::number(took) + QLatin1String(" ms")));
        QVERIFY2(answer.endsWith(QLatin1String(" refused")) || answer.endsWith(QLatin1String(" status 0")),
                 qPrintable(address + QLatin1String(": ") + answer));
    }

    // The debug server answers a tool of the user's as before.
    QTcpSocket tool;
    tool.connectToHost(QHostAddress::LocalHost, agent->httpServer()->serverPort());
    QTRY_VERIFY(tool.state() == QAbstractSocket::ConnectedState);
    tool.write("GET / HTTP/1.0\r\n\r\n");
    QTRY_VERIFY(tool.bytesAvailable() > 0);
    QVERIFY(tool.readAll().startsWith("HTTP/1.0 200 OK"));
}

// An app's page names hosts on the program's own ports, whose names the
// resolver holds unanswered, and asks the plug-in port and such names
// synchronously. None of it holds the program: a tool of the user's is
// answered while the page waits for the names, and whatever leads to the
// program's servers is refused, a name of this machine included.
void tst_JourneyDebuggerGates::pageNamingHostsOnTheProgramsPortsHoldsNothing()
{
    if (!gOwnNamespaces)
        QSKIP(qPrintable(QStringLiteral("No namespaces of the test's own: ") + gNoNamespaces));
    HeldNameServer names;
    QVERIFY(names.isListening());
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    const QByteArray page = pageOf("<div id=\"pictures\"></div>\n<script>\n"
                                   "function ask(address) {\n"
                                   "    var request = new XMLHttpRequest();\n"
                                   "    try {\n"
                                   "        request.open('GET', address, false);\n"
                                   "        request.send();\n"
                                   "        return 'status ' + request.status;\n"
                                   "    } catch (e) {\n"
                                   "        return 'refused';\n"
                                   "    }\n"
                                   "}\n"
                                   "var pictures = {};\n"
                                   "function show(host, port) {\n"
                                   "    var picture = new Image();\n"
                                   "    pictures[host] = 'waiting';\n"
                                   "    picture.onload = function () { pictures[host] = 'shown'; };\n"
                                   "    picture.onerror = function () { pictures[host] = 'failed'; };\n"
                                   "    picture.src = 'http://' + host + ':' + port + '/json';\n"
                                   "    document.getElementById('pictures').appendChild(picture);\n"
                                   "}\n"
                                   "function waiting() {\n"
                                   "    return Object.keys(pictures).filter(function (h) { return pictures[h] === 'waiting'; }).join();\n"
                                   "}\n"
                                   "</script>\n");
    QVERIFY(program.openApp(writePlatformApp(folder.filePath(QStringLiteral("app")), "Namer", "2.0", page)));
    // The user opens the Location window: the plug-in port listens.
    QVERIFY(program.panel()->locationButton->isEnabled());
    QTest::mouseClick(program.panel()->locationButton, Qt::LeftButton);
    PluginServer *pluginServer = PublishAndSubscribeProvider::instance()->pluginServer();
    QVERIFY(pluginServer->isListening());
    const quint16 debugPort = program.panel()->debugAgent()->httpServer()->serverPort();

    // Pictures on the debug port, at names the resolver holds and at a name
    // of this machine. The tool asks once the page waits for the names.
    {
        ToolOnItsOwnThread tool(debugPort, [&names] {
            return names.askedNames().contains(QStringLiteral("slow0.example"));
        });
        for (const char *host : {"slow0.example", "slow1.example", "slow2.example", "own0.example"})
            program.evaluate(QStringLiteral("show('%1', %2)").arg(QLatin1String(host)).arg(debugPort));
        QTRY_VERIFY_WITH_TIMEOUT(tool.isDone(), kOutsideProcessWaitMs);
        QCOMPARE(tool.statusLine(), QByteArray("HTTP/1.0 200 OK"));
        QTRY_COMPARE_WITH_TIMEOUT(program.evaluate(QStringLiteral("pictures['own0.example']")).toString(),
                                  QStringLiteral("failed"), kOutsideProcessWaitMs);
        QCOMPARE(program.evaluate(QStringLiteral("waiting()")).toString(),
                 QStringLiteral("slow0.example,slow1.example,slow2.example"));
    }

    // Synchronous requests, which hold the thread until they end: to the
    // plug-in port, which never answers, and to names on the debug port.
    for (const QString &address : {QStringLiteral("http://127.0.0.1:%1/").arg(pluginServer->serverPort()),
                                   QStringLiteral("http://slow3.example:%1/json").arg(debugPort),
                                   QStringLiteral("http://own1.example:%1/json").arg(debugPort)}) {
        std::atomic<bool> asking{false};
        ToolOnItsOwnThread tool(debugPort, [&asking] { return asking.load(); });
        asking = true;
        const QString answer = program.evaluate(QStringLiteral("ask('%1')").arg(address)).toString();
        QVERIFY2(answer == QLatin1String("refused") || answer == QLatin1String("status 0"),
                 qPrintable(address + QLatin1String(": ") + answer));
        QTRY_VERIFY_WITH_TIMEOUT(tool.isDone(), kOutsideProcessWaitMs);
        QVERIFY2(tool.statusLine() == "HTTP/1.0 200 OK", qPrintable(address));
    }

    // Once the resolver says the names do not exist, their pictures fail.
    names.release();
    QTRY_COMPARE_WITH_TIMEOUT(program.evaluate(QStringLiteral("waiting()")).toString(), QString(), kOutsideProcessWaitMs);
    QCOMPARE(program.evaluate(QStringLiteral("pictures['slow0.example']")).toString(), QStringLiteral("failed"));
}

// The namespaces are entered while the process has one thread, before the
// application object starts any.
int main(int argc, char *argv[])
{
    gOwnNamespaces = HeldNameServer::enterNamespaces(&gNoNamespaces);
    SimSingleApp app(QStringLiteral("Kordane"), argc, argv);
    tst_JourneyDebuggerGates test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_journey_debuggergates.moc"
