#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "tests/common/HttpFixture.h"

#include "core/Platform.h"
#include "runtime/CookieJar.h"
#include "workbench/TorvalineControlPanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace PhoneJourney;

namespace {

const char *const kChildVariable = "KORDANE_JOURNEY_COOKIE_RUN";
const char *const kAppVariable = "KORDANE_JOURNEY_COOKIE_APP";
// For closingRun: the title the app's page ends on, and the file the run
// writes the page's title to.
const char *const kTitleVariable = "KORDANE_JOURNEY_COOKIE_TITLE";
const char *const kReportVariable = "KORDANE_JOURNEY_COOKIE_REPORT";

// A local app whose page asks its server for /api/flood seven times after it
// loaded, each answer setting 100 cookies of 2,500 bytes (20 of them fit
// the test server's request); then "flooded".
QString writeFloodApp(const QString &folder, const QUrl &server)
{
    return writePlatformApp(
        folder, "Flood", "1.0",
        "<html><head><title>index</title><script>\n"
        "var left = 7;\n"
        "function ask() {\n"
        "  if (left-- === 0) { document.title = 'flooded'; return; }\n"
        "  var request = new XMLHttpRequest();\n"
        "  request.open('GET', '" + server.resolved(QUrl(QStringLiteral("/api/flood"))).toEncoded() + "');\n"
        "  request.withCredentials = true;\n"
        "  request.onload = ask;\n"
        "  request.onerror = function () { document.title = 'failed'; };\n"
        "  request.send();\n"
        "}\n"
        "window.onload = ask;\n"
        "</script></head><body>flood</body></html>\n");
}

// A local app whose page shows the file: cookies it finds in its title
// ("seen:" and them), then sets its own: one for the whole install folder
// and one for the page's folder.
QString writeCookieApp(const QString &folder, const QByteArray &name)
{
    return writePlatformApp(
        folder, name, "1.0",
        "<html><head><title>index</title><script>\n"
        "window.onload = function () {\n"
        "  var seen = document.cookie;\n"
        "  document.cookie = 'file" + name + "=file-secret-" + name + "; path=/; max-age=86400';\n"
        "  document.cookie = 'dir" + name + "=folder-" + name + "; max-age=86400';\n"
        "  document.title = 'seen:' + seen;\n"
        "};\n"
        "</script></head><body>cookies</body></html>\n");
}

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
    void aLogoutStaysOutAfterARestart();
    void floodIsCappedAndKeptAtExit();
    void localAppsReadOnlyTheirOwnFileCookies();
    void earlierVersionsFileCookiesGoToTheFirstAppShown();
    // One run of the program, started by the tests above.
    void oneRun();
    // One run that ends as the user ends it, by closing the program.
    void closingRun();

private:
    bool runProgram(const QString &app, const char *testFunction = "oneRun", const QString &title = QString(),
                    QString *shownTitle = nullptr);
};

bool tst_JourneyCookies::runProgram(const QString &app, const char *testFunction, const QString &title,
                                    QString *shownTitle)
{
    QTemporaryDir reportFolder;
    const QString report = reportFolder.filePath(QStringLiteral("title"));
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChildVariable), QStringLiteral("1"));
    environment.insert(QLatin1String(kAppVariable), app);
    environment.insert(QLatin1String(kTitleVariable), title);
    environment.insert(QLatin1String(kReportVariable), report);
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    QSignalSpy finished(&run, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    run.start(QCoreApplication::applicationFilePath(), {QLatin1String(testFunction)});
    // The server answers from this process's event loop while the run goes on.
    if (!finished.wait(100000))
        run.kill();
    if (shownTitle) {
        QFile file(report);
        *shownTitle = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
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

void tst_JourneyCookies::aLogoutStaysOutAfterARestart()
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        QSKIP("a run of the program, not the journey");
    HttpFixture server;
    QVERIFY(server.listen());
    QTemporaryDir folder;
    const QString app = writeServerApp(folder.filePath(QStringLiteral("app")), server.url());
    const auto setsCookies = [](const QList<QByteArray> &cookies) {
        HttpFixtureResponse response;
        response.contentType = "text/plain";
        response.body = "ok";
        for (const QByteArray &cookie : cookies)
            response.headers.append({"Set-Cookie", cookie + "; Path=/api"});
        response.headers += {{"Access-Control-Allow-Origin", "null"}, {"Access-Control-Allow-Credentials", "true"}};
        return response;
    };

    server.setResponse("/api/visit", setsCookies({"login=1; Max-Age=86400", "theme=dark; Max-Age=86400"}));
    QVERIFY(runProgram(app));
    // The next run's visit logs the user out: the server expires its login.
    server.setResponse("/api/visit", setsCookies({"login=; Max-Age=0"}));
    QVERIFY(runProgram(app));
    QCOMPARE(server.requestsFor("/api/visit").size(), 2);

    server.clearRequests();
    QVERIFY(runProgram(app));
    QCOMPARE(server.requestsFor("/api/visit").size(), 1);
    // The earlier journeys' cookies share the data folder.
    const QByteArray cookies = server.requestsFor("/api/visit").first().header("Cookie");
    QVERIFY2(cookies.contains("theme=dark") && !cookies.contains("login"), cookies.constData());
}

void tst_JourneyCookies::floodIsCappedAndKeptAtExit()
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        QSKIP("a run of the program, not the journey");
    HttpFixture server;
    QVERIFY(server.listen());
    QTemporaryDir folder;
    HttpFixtureResponse flood;
    flood.contentType = "text/plain";
    flood.body = "ok";
    flood.headers = {{"Access-Control-Allow-Origin", "null"}, {"Access-Control-Allow-Credentials", "true"}};
    int answer = 0;
    const auto nextFlood = [&] {
        HttpFixtureResponse response = flood;
        for (int i = 0; i < 100; ++i)
            response.headers.append({"Set-Cookie", "c" + QByteArray::number(answer * 100 + i) + "="
                                                       + QByteArray(2500, 'v') + "; Max-Age=86400; Path=/"});
        ++answer;
        server.setResponse("/api/flood", response);
    };
    nextFlood();
    connect(&server, &HttpFixture::requestReceived, this, [&](int index) {
        if (server.requests().at(index).path == "/api/flood")
            nextFlood();
    });

    // The pages get the flood after their last load; the user then quits.
    QVERIFY(runProgram(writeFloodApp(folder.filePath(QStringLiteral("flood")), server.url()), "closingRun",
                       QStringLiteral("flooded")));
    QCOMPARE(server.requestsFor("/api/flood").size(), 7);
    // Every answer after the first was sent the capped cookies only.
    const QByteArray lastSent = server.requestsFor("/api/flood").last().header("Cookie");
    QVERIFY2(lastSent.count(';') + 1 <= CookieJar::MaxCookiesPerHost, QByteArray::number(lastSent.size()).constData());
    QVERIFY(QFileInfo(Platform::dataFolder() + QStringLiteral("cookies.ini")).isFile());

    // The next run sends the kept cookies, capped, to the server.
    server.setResponse("/api/visit", flood);
    QVERIFY(runProgram(writeServerApp(folder.filePath(QStringLiteral("visit")), server.url())));
    QCOMPARE(server.requestsFor("/api/visit").size(), 1);
    const QByteArray sent = server.requestsFor("/api/visit").first().header("Cookie");
    const int count = sent.isEmpty() ? 0 : sent.count(';') + 1;
    QCOMPARE(count, CookieJar::MaxCookiesPerHost);
    QVERIFY2(sent.size() <= CookieJar::MaxCookiesPerHost * (CookieJar::MaxCookieBytes + 3),
             QByteArray::number(sent.size()).constData());
}

void tst_JourneyCookies::localAppsReadOnlyTheirOwnFileCookies()
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        QSKIP("a run of the program, not the journey");
    QTemporaryDir folder;
    const QString appA = writeCookieApp(folder.filePath(QStringLiteral("a")), "A");
    const QString appB = writeCookieApp(folder.filePath(QStringLiteral("b")), "B");

    // A sets its cookies; B, opened next in the same run, finds none of them.
    QString titles;
    QVERIFY(runProgram(appA + QLatin1Char('|') + appB, "closingRun", QStringLiteral("seen:"), &titles));
    QCOMPARE(titles, QStringLiteral("seen:|seen:"));

    // After a restart B finds only its own, and A only its own, both of them.
    QVERIFY(runProgram(appB, "closingRun", QStringLiteral("seen:"), &titles));
    QVERIFY2(titles.contains(QStringLiteral("fileB=file-secret-B")) && titles.contains(QStringLiteral("dirB=folder-B"))
                 && !titles.contains(QStringLiteral("A=")),
             qPrintable(titles));
    QVERIFY(runProgram(appA, "closingRun", QStringLiteral("seen:"), &titles));
    QVERIFY2(titles.contains(QStringLiteral("fileA=file-secret-A")) && titles.contains(QStringLiteral("dirA=folder-A"))
                 && !titles.contains(QStringLiteral("B=")),
             qPrintable(titles));
}

void tst_JourneyCookies::earlierVersionsFileCookiesGoToTheFirstAppShown()
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        QSKIP("a run of the program, not the journey");
    // An earlier version kept the file: cookies of every local app in the
    // sites' file, without a domain, beside the sites' own.
    QNetworkCookie earlier("earlier", "from-before");
    earlier.setPath(QStringLiteral("/"));
    earlier.setExpirationDate(QDateTime::currentDateTime().addDays(1));
    QNetworkCookie site("site", "stays");
    site.setDomain(QStringLiteral(".example.org"));
    site.setPath(QStringLiteral("/"));
    site.setExpirationDate(QDateTime::currentDateTime().addDays(1));
    {
        QNetworkCookieJar before;
        before.insertCookie(earlier);
        before.insertCookie(site);
        CookieJar file(Platform::dataFolder());
        file.clear();
        file.mergeFrom(&before);
    }
    QTemporaryDir folder;
    const QString appA = writeCookieApp(folder.filePath(QStringLiteral("a")), "A");
    const QString appB = writeCookieApp(folder.filePath(QStringLiteral("b")), "B");

    // The first local app shown takes them, and keeps them; the next finds none.
    QString titles;
    QVERIFY(runProgram(appA + QLatin1Char('|') + appB, "closingRun", QStringLiteral("seen:"), &titles));
    QCOMPARE(titles, QStringLiteral("seen:earlier=from-before|seen:"));
    QVERIFY(runProgram(appA, "closingRun", QStringLiteral("seen:"), &titles));
    QVERIFY2(titles.contains(QStringLiteral("earlier=from-before")), qPrintable(titles));
    QVERIFY(runProgram(appB, "closingRun", QStringLiteral("seen:"), &titles));
    QVERIFY2(!titles.contains(QStringLiteral("earlier")), qPrintable(titles));

    // The sites' file keeps the sites' cookies only.
    CookieJar file(Platform::dataFolder());
    QStringList names;
    for (const QNetworkCookie &cookie : file.storedCookies())
        names << QString::fromLatin1(cookie.name());
    QCOMPARE(names, QStringList{QStringLiteral("site")});
}

void tst_JourneyCookies::closingRun()
{
    if (!qEnvironmentVariableIsSet(kChildVariable))
        QSKIP("started by the journeys above");
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    // The apps, "|" between them, are opened one after the other.
    QStringList titles;
    for (const QString &app : qEnvironmentVariable(kAppVariable).split(QLatin1Char('|'))) {
        QVERIFY(program.openApp(app));
        QTRY_VERIFY2_WITH_TIMEOUT(pageTitle(program).startsWith(qEnvironmentVariable(kTitleVariable)),
                                  qPrintable(pageTitle(program)), 20000);
        titles << pageTitle(program);
    }
    QFile report(qEnvironmentVariable(kReportVariable));
    QVERIFY(report.open(QIODevice::WriteOnly));
    report.write(titles.join(QLatin1Char('|')).toUtf8());
    report.close();
    // The user quits the program.
    program.panel()->close();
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
