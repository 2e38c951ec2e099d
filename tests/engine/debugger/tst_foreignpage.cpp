#include "tests/common/HeadlessChromium.h"
#include "tests/common/HttpFixture.h"
#include "tests/engine/debugger/DebugPeer.h"

#include "engine/debugger/ChromeMessages.h"
#include "engine/debugger/ChromeRequestHandler.h"
#include "engine/debugger/ChromeServer.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpServer.h"
#include "engine/debugger/InspectorSocket.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

// A page of another site, open in the user's own browser, tries every road
// into the debug HTTP server that a page has without the server's consent:
// simple cross-origin requests, an image, a form and a WebSocket. None of
// them may reach the debugger or the app.
class tst_ForeignPage : public QObject
{
    Q_OBJECT

private slots:
    void pageOfAnotherSiteReachesNothing();
    void fetchedPageRunsNothingAtTheServersOrigin();
    void pageCannotDriveTheChromeProtocolPort();
    void pageOfAnotherPortReadsNothing();
};

namespace {

// Each road settles, answered or refused, or after a while in case the
// server parks it; then the page reports to its own site.
const char kForeignPage[] = R"(<!DOCTYPE html>
<html><body>
<iframe name="sink"></iframe>
<form id="form" method="post" enctype="text/plain" target="sink" action="%1/toconsole/">
<input name="x" value="y"></form>
<script>
const target = "%1";
function settled(promise) {
    return Promise.race([promise.catch(() => null), new Promise(r => setTimeout(r, 5000))]);
}
function post(path, body) {
    return fetch(target + path, {method: "POST", mode: "no-cors", headers: {"Content-Type": "text/plain"}, body: body});
}
const roads = [
    post("/toHttpBackend/", '{"id":777,"method":"Runtime.evaluate","params":{"expression":"document.title=1"}}'),
    post("/toHttpFrontend/", "stolen"),
    post("/toChromeFrontend/", "event"),
    post("/fromHttpFrontend/", ""),
    fetch(target + "/fromHttpBackend/", {mode: "no-cors"}),
    new Promise(r => { const i = new Image(); i.onload = i.onerror = r; i.src = target + "/fromChromeFrontend/"; }),
    new Promise(r => {
        const s = new WebSocket(target.replace("http:", "ws:") + "/devtools/page/1");
        s.onopen = () => r("open"); s.onerror = s.onclose = r;
    }),
    new Promise(r => { document.querySelector("iframe").onload = r; document.getElementById("form").submit(); }),
];
Promise.all(roads.map(settled)).then(() => fetch("/done"));
</script>
</body></html>
)";

// Shown through the server's fetch: at the server's origin it would open
// the inspector's socket and post to its channels.
const char kFetchedPage[] = R"(<!DOCTYPE html>
<html><body><script>
window.attackRan = true;
const s = new WebSocket("ws://" + location.host + "/devtools/page/1");
s.onopen = () => s.send('{"id":777,"method":"Runtime.evaluate","params":{"expression":"1"}}');
fetch("/toHttpBackend/", {method: "POST", body: '{"id":778,"method":"Runtime.evaluate"}'});
</script></body></html>
)";

// A page of another site posts to the Chrome-protocol port what a debugger
// would send to run script in the app.
const char kPostingPage[] = R"(<!DOCTYPE html>
<html><body><script>
const body = 'Tool:V8Debugger\r\nDestination:2\r\nContent-Length:62\r\n\r\n'
    + '{"command":"evaluate_javascript","data":"document.title=1;"}';
Promise.race([fetch("%1/", {method: "POST", mode: "no-cors", body: body}).catch(() => null),
              new Promise(r => setTimeout(r, 5000))])
    .then(() => fetch("/done"));
</script></body></html>
)";

const char kForeignHost[] = "foreign.example";

// Warnings of the server that say it refused a request.
QStringList g_refusals;
QtMessageHandler g_previousHandler = nullptr;

void recordRefusals(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("refusing a request")))
        g_refusals.append(message);
    g_previousHandler(type, context, message);
}

QString findBrowser()
{
    for (const char *name : {"chromium", "chromium-browser", "google-chrome"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty())
            return program;
    }
    return QString();
}

// A headless browser on the URL, whose host names lead to this machine.
bool startBrowser(QProcess &process, const QTemporaryDir &profile, const QString &url)
{
    const QString browser = findBrowser();
    if (browser.isEmpty())
        return false;
    process.setProgram(browser);
    process.setArguments({QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                          QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                          QStringLiteral("--disable-features=HttpsUpgrades,HttpsFirstBalancedModeAutoEnable"),
                          QStringLiteral("--user-data-dir=") + profile.path(),
                          QStringLiteral("--host-resolver-rules=MAP %1 127.0.0.1").arg(QLatin1String(kForeignHost)),
                          url});
    // The browser's singleton socket goes under TMPDIR and must fit into a
    // socket address, which a deep test home does not.
    static const QTemporaryDir shortTemp(QStringLiteral("/tmp/chromium-XXXXXX"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), shortTemp.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    return process.waitForStarted(10000);
}

void stop(QProcess &process)
{
    process.kill();
    process.waitForFinished(5000);
}

} // namespace

void tst_ForeignPage::pageOfAnotherSiteReachesNothing()
{
    const QString browser = findBrowser();
    if (browser.isEmpty())
        QSKIP("No browser (chromium) is installed");

    QNetworkAccessManager nam;
    DebugAgent agent(&nam, 0, 0);
    agent.setOpenApp({QStringLiteral("App"), QStringLiteral("file:///apps/app/config.xml"), {}});
    agent.httpServer()->inspectorSocket()->setBackendReady(true);
    QSignalSpy toBackend(agent.httpServer(), &HttpServer::backendRequestReceived);

    HttpFixture site;
    QVERIFY(site.listen());
    const QByteArray target = "http://127.0.0.1:" + QByteArray::number(agent.httpServer()->serverPort());
    site.setResponse("/", QByteArray(kForeignPage).replace("%1", target));
    site.setResponse("/done", "done", "text/plain");

    g_refusals.clear();
    g_previousHandler = qInstallMessageHandler(recordRefusals);
    auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(g_previousHandler); });

    // The foreign site's name leads to this machine, as a DNS record can.
    QTemporaryDir profile;
    QProcess process;
    auto stopBrowser = qScopeGuard([&process] { stop(process); });
    QVERIFY(startBrowser(process, profile, QStringLiteral("http://%1:%2/").arg(QLatin1String(kForeignHost)).arg(site.port())));
    QTRY_VERIFY_WITH_TIMEOUT(!site.requestsFor("/done").isEmpty(), 120000);

    // The page's roads reached the server, and each was refused there.
    QVERIFY2(g_refusals.size() >= 8, qPrintable(g_refusals.join(QLatin1Char('\n'))));
    QVERIFY(!site.requestsFor("/").isEmpty());
    QCOMPARE(site.requestsFor("/").first().header("Host"),
             QByteArray(kForeignHost) + ':' + QByteArray::number(site.port()));
    QCOMPARE(toBackend.size(), 0);
    QVERIFY(agent.toHttpFrontendQueue().isEmpty());
    QVERIFY(agent.toChromeFrontendQueue().isEmpty());
    QVERIFY(!agent.httpFrontend() && !agent.httpBackend() && !agent.chromeBackend());
    QVERIFY(!agent.httpServer()->inspectorSocket()->isAttached());
}

void tst_ForeignPage::fetchedPageRunsNothingAtTheServersOrigin()
{
    QNetworkAccessManager nam;
    DebugAgent agent(&nam, 0, 0);
    agent.setOpenApp({QStringLiteral("App"), QStringLiteral("file:///apps/app/config.xml"), {}});
    agent.httpServer()->inspectorSocket()->setBackendReady(true);
    QSignalSpy toBackend(agent.httpServer(), &HttpServer::backendRequestReceived);
    HttpFixture site;
    QVERIFY(site.listen());
    site.setResponse("/x.html", kFetchedPage);

    // The user opens the server's fetch of a page, as a link in an app or
    // a message would have them do.
    HeadlessChromium browser;
    if (!browser.start(QStringLiteral("http://127.0.0.1:%1/resource/http://127.0.0.1:%2/x.html")
                           .arg(agent.httpServer()->serverPort())
                           .arg(site.port())))
        QSKIP("No display-less browser could start");
    BrowserControl *control = browser.control();
    QTRY_VERIFY_WITH_TIMEOUT(!site.requestsFor("/x.html").isEmpty()
                                 && control->evaluate(QStringLiteral("document.readyState")).toString()
                                     == QLatin1String("complete"),
                             kOutsideProcessWaitMs);

    // It is shown with an origin of its own and runs none of its script.
    QCOMPARE(control->evaluate(QStringLiteral("String(self.origin)")).toString(), QStringLiteral("null"));
    QCOMPARE(control->evaluate(QStringLiteral("typeof window.attackRan")).toString(), QStringLiteral("undefined"));
    QCOMPARE(toBackend.size(), 0);
    QVERIFY(!agent.httpServer()->inspectorSocket()->isAttached());
}

void tst_ForeignPage::pageCannotDriveTheChromeProtocolPort()
{
    if (findBrowser().isEmpty())
        QSKIP("No browser (chromium) is installed");
    QNetworkAccessManager nam;
    DebugAgent agent(&nam, 0, 0);
    ChromeServer *server = agent.chromeServer();
    QSignalSpy toPage(server, &ChromeServer::backendRequestReceived);
    QSignalSpy gone(&agent, &DebugAgent::debuggerDisconnected);

    // The IDE's debugger is attached, in a session.
    DebugPeer ide;
    QVERIFY(ide.connectTo(server->serverPort()));
    ide.send("ChromeDevToolsHandshake\r\n");
    QCOMPARE(ide.readBytes(25), QByteArray("ChromeDevToolsHandshake\r\n"));
    server->backendConnected();
    ide.send("Destination:2\r\nTool:V8Debugger\r\nContent-Length:20\r\n\r\n{\"command\":\"attach\"}");
    QVERIFY(toPage.wait());
    server->backendAttached(0);
    QVERIFY(agent.isSessionActive());
    ChromeRequestHandler *ideHandler = agent.chromeFrontend();
    toPage.clear();

    HttpFixture site;
    QVERIFY(site.listen());
    site.setResponse("/", QByteArray(kPostingPage).replace("%1", "http://127.0.0.1:" + QByteArray::number(server->serverPort())));
    site.setResponse("/done", "done", "text/plain");
    QTemporaryDir profile;
    QProcess process;
    auto stopBrowser = qScopeGuard([&process] { stop(process); });
    QVERIFY(startBrowser(process, profile, QStringLiteral("http://%1:%2/").arg(QLatin1String(kForeignHost)).arg(site.port())));
    QTRY_VERIFY_WITH_TIMEOUT(!site.requestsFor("/done").isEmpty(), 120000);

    // The page's connection is gone; nothing of it reached the app, and the
    // IDE's session goes on with its answers.
    QTRY_COMPARE(server->findChildren<ChromeRequestHandler *>().size(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(toPage.size(), 0);
    QCOMPARE(gone.size(), 0);
    QVERIFY(agent.isSessionActive());
    QCOMPARE(agent.chromeFrontend(), ideHandler);
    server->backendSendResponse(QStringLiteral("for the ide"));
    ide.readBytes(int(ChromeMessages::frame("V8Debugger", "2", "{\"command\":\"attach\",\"result\":0}").size()));
    QCOMPARE(ide.readBytes(11), QByteArray("for the ide"));
}

// A page served from another port of this machine is of the same site as
// the debug server to the browser, which then sends no Origin with a script
// load. It loads the open app's file as its own script, and sends the
// browser to the server's interface pointed at a back end of its own.
void tst_ForeignPage::pageOfAnotherPortReadsNothing()
{
    QTemporaryDir app;
    QFile secret(app.filePath(QStringLiteral("secret.js")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("window.appToken = 's3cr3t-app-token';\n");
    secret.close();
    QNetworkAccessManager nam;
    DebugAgent agent(&nam, 0, 0);
    agent.setOpenApp({QStringLiteral("App"), QUrl::fromLocalFile(app.filePath(QStringLiteral("config.xml"))).toString(),
                      {app.path()}});
    agent.httpServer()->inspectorSocket()->setBackendReady(true);
    const QByteArray server = "http://127.0.0.1:" + QByteArray::number(agent.httpServer()->serverPort());

    HttpFixture site;
    QVERIFY(site.listen());
    site.setResponse("/", "<!DOCTYPE html><html><body><script src=\"" + server + "/resource/"
                              + QUrl::fromLocalFile(secret.fileName()).toEncoded()
                              + "\"></script><script>window.loaded = true;</script></body></html>");
    site.setResponse("/devtools/page/1", "");
    HeadlessChromium browser;
    if (!browser.start(QStringLiteral("http://127.0.0.1:%1/").arg(site.port())))
        QSKIP("No display-less browser could start");
    BrowserControl *control = browser.control();
    QTRY_VERIFY_WITH_TIMEOUT(control->evaluate(QStringLiteral("window.loaded === true")).toBool(), kOutsideProcessWaitMs);
    QCOMPARE(control->evaluate(QStringLiteral("typeof window.appToken")).toString(), QStringLiteral("undefined"));

    // The page sends the browser to the interface, pointed at its own site;
    // so does a link from outside the browser, which names no page.
    const QString interface = QString::fromLatin1(server)
        + QStringLiteral("/qrc/webkit/inspector/UserInterface/Main.html?ws=127.0.0.1:%1/devtools/page/1").arg(site.port());
    // A refused page is the browser's own error page, at an address of its own.
    const auto leftPage = [](BrowserControl *tab, const QString &page) {
        const QString now = tab->evaluate(QStringLiteral("location.href")).toString();
        return !now.isEmpty() && now != page
               && tab->evaluate(QStringLiteral("document.readyState")).toString() == QLatin1String("complete");
    };
    const QString sitePage = control->evaluate(QStringLiteral("location.href")).toString();
    control->evaluate(QStringLiteral("location.href = '%1'; true").arg(interface));
    QTRY_VERIFY_WITH_TIMEOUT(leftPage(control, sitePage), kOutsideProcessWaitMs);
    QCOMPARE(control->evaluate(QStringLiteral("typeof WebInspector")).toString(), QStringLiteral("undefined"));
    // The interface reads its query from the first "?" on: a second one
    // hides nothing from the server either.
    const QString interfacePage = QString::fromLatin1(server) + QStringLiteral("/qrc/webkit/inspector/UserInterface/Main.html");
    const QString sitePort = QString::number(site.port());
    for (const QString &link : {interface, interfacePage + QStringLiteral("?x=1?&ws=127.0.0.1:%1/devtools/page/1").arg(sitePort),
                                interfacePage + QStringLiteral("?x=?&page=1&host=127.0.0.1:%1").arg(sitePort)}) {
        const std::unique_ptr<BrowserControl> opened = browser.openTab(link);
        QVERIFY(opened);
        QTRY_VERIFY_WITH_TIMEOUT(leftPage(opened.get(), QStringLiteral("about:blank")), kOutsideProcessWaitMs);
        QVERIFY2(opened->evaluate(QStringLiteral("typeof WebInspector")).toString() == QLatin1String("undefined"),
                 qPrintable(link));
    }
    QVERIFY(site.requestsFor("/devtools/page/1").isEmpty());
}

QTEST_GUILESS_MAIN(tst_ForeignPage)
#include "tst_foreignpage.moc"
