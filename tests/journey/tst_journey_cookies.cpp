#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "tests/common/HttpFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace PhoneJourney;

namespace {

const char *const kChildVariable = "KORDANE_JOURNEY_COOKIE_RUN";
const char *const kAppVariable = "KORDANE_JOURNEY_COOKIE_APP";

// A local app whose page, once loaded, asks its server for /api/visit with
// the page's cookies and shows the answer in its title; "next" leads to a
// page of the app.
QString writeServerApp(const QString &folder, const QUrl &server)
{
    const QString config = writeApp(folder, true);
    QFile index(folder + QStringLiteral("/index.html"));
    if (!index.open(QIODevice::WriteOnly))
        return QString();
    index.write("<html><head><title>index</title><script>\n"
                "window.onload = function () {\n"
                "  var request = new XMLHttpRequest();\n"
                "  request.open('GET', '" + server.resolved(QUrl(QStringLiteral("/api/visit"))).toEncoded() + "');\n"
                "  request.withCredentials = true;\n"
                "  request.onload = function () { document.title = 'visited:' + request.responseText; };\n"
                "  request.onerror = function () { document.title = 'failed'; };\n"
                "  request.send();\n"
                "};\n"
                "</script></head><body style=\"margin:4px\">\n"
                "<a id=\"next\" href=\"page2.html\" style=\"display:block;font-size:20px\">page two</a>\n"
                "</body></html>\n");
    return config;
}

} // namespace

// Cookies that the app's server sets stay with the app across restarts of
// the program: each run opens the same local app, whose page calls its
// server on a path of its own (not the start page's), and the server sees
// the cookies of every earlier run. Each run is a process of its own, as a
// restart is; this test plays the server between them.
class tst_JourneyCookies : public QObject
{
    Q_OBJECT

private slots:
    void cookiesReachTheServerAfterTwoRestarts();
    // One run of the program, started by the test above.
    void oneRun();

private:
    bool runProgram(const QString &app);
};

bool tst_JourneyCookies::runProgram(const QString &app)
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChildVariable), QStringLiteral("1"));
    environment.insert(QLatin1String(kAppVariable), app);
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    QSignalSpy finished(&run, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("oneRun")});
    // The server answers from this process's event loop while the run goes on.
    if (!finished.wait(100000))
        run.kill();
    return run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
}

void tst_JourneyCookies::cookiesReachTheServerAfterTwoRestarts()
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        QSKIP("a run of the program, not the journey");
    HttpFixture server;
    QVERIFY(server.listen());
    QTemporaryDir folder;
    const QString app = writeServerApp(folder.filePath(QStringLiteral("app")), server.url());

    const auto setsCookie = [](const QByteArray &cookie) {
        HttpFixtureResponse response;
        response.contentType = "text/plain";
        response.body = "ok";
        response.headers = {{"Set-Cookie", cookie + "; Max-Age=86400; Path=/api"},
                            {"Access-Control-Allow-Origin", "null"},
                            {"Access-Control-Allow-Credentials", "true"}};
        return response;
    };

    server.setResponse("/api/visit", setsCookie("first=1"));
    QVERIFY(runProgram(app));
    QCOMPARE(server.requestsFor("/api/visit").size(), 1);
    QVERIFY(!server.requestsFor("/api/visit").first().hasHeader("Cookie"));

    server.clearRequests();
    server.setResponse("/api/visit", setsCookie("second=2"));
    QVERIFY(runProgram(app));
    QCOMPARE(server.requestsFor("/api/visit").size(), 1);
    QCOMPARE(server.requestsFor("/api/visit").first().header("Cookie"), QByteArray("first=1"));

    server.clearRequests();
    QVERIFY(runProgram(app));
    QCOMPARE(server.requestsFor("/api/visit").size(), 1);
    const QByteArray cookies = server.requestsFor("/api/visit").first().header("Cookie");
    QVERIFY2(cookies == "first=1; second=2" || cookies == "second=2; first=1", cookies.constData());
}

void tst_JourneyCookies::oneRun()
{
    if (!qEnvironmentVariableIsSet(kChildVariable))
        QSKIP("started by cookiesReachTheServerAfterTwoRestarts");
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(qEnvironmentVariable(kAppVariable)));
    QTRY_COMPARE_WITH_TIMEOUT(pageTitle(program), QStringLiteral("visited:ok"), 20000);
    // The user goes on in the app; the page's cookies are kept as its next page loads.
    QVERIFY(followElement(program, QStringLiteral("next")));
    QCOMPARE(pageTitle(program), QStringLiteral("page2"));
}

JOURNEY_MAIN(tst_JourneyCookies)
#include "tst_journey_cookies.moc"
