#include "tests/common/HttpFixture.h"

#include "engine/debugger/ChromeServer.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpServer.h"
#include "engine/debugger/InspectorSocket.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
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
    process.setProgram(browser);
    process.setArguments({QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                          QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                          QStringLiteral("--disable-features=HttpsUpgrades,HttpsFirstBalancedModeAutoEnable"),
                          QStringLiteral("--user-data-dir=") + profile.path(),
                          QStringLiteral("--host-resolver-rules=MAP %1 127.0.0.1").arg(QLatin1String(kForeignHost)),
                          QStringLiteral("http://%1:%2/").arg(QLatin1String(kForeignHost)).arg(site.port())});
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto stopBrowser = qScopeGuard([&process] {
        process.kill();
        process.waitForFinished(5000);
    });
    process.start();
    QVERIFY(process.waitForStarted(10000));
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

QTEST_GUILESS_MAIN(tst_ForeignPage)
#include "tst_foreignpage.moc"
