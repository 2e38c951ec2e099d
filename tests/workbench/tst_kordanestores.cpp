/*
 * Runs the program as a child process against a throwaway home folder and a local HTTP server,
 * ends it in several ways, and checks what its files, its log and its next run still hold. A test
 * writes a small page, sets the server's answers, starts the program and then waits for the page's
 * requests, because a request that reached the server shows how far the page has got. The home
 * folder stays the same between the runs of one test, so a later run reads what an earlier one
 * stored. The recorded requests have to be cleared between those runs, or the older ones would be
 * found first.
 */
#include "tests/common/HttpFixture.h"
#include "tests/common/OutsideProcess.h"
#include "tests/workbench/DemoWebApp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <csignal>

// What the program keeps for the user, however it ends and whatever fails
// under it: the kordane program itself, started and ended as a user, a
// desktop's logout or a kill ends it. Full and read-only files are real ones,
// mounted in a mount namespace of the program's own.
class tst_KordaneStores : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every test function and every data row, so no row
    // sees the files of another.
    void init();
    void cleanup();
    void cookiesOutliveAKill();
    void deletedCookiesStayDeleted_data();
    void deletedCookiesStayDeleted();
    void terminationClosesAsTheUserDoes_data();
    void terminationClosesAsTheUserDoes();
    void readOnlyPreferencesAreToldToThePage();
    void damagedSettingsAreSetAsideAndStartAfresh();
    void installOnAFullDiskNamesTheCause();

private:
    // Has to agree with environment(), which sets XDG_DATA_HOME to the "data" folder under m_home.
    QString dataFolder() const { return m_home->filePath(QStringLiteral("data/Orvel/Kordane")); }
    QProcessEnvironment environment() const;
    // A local app whose page reports to the server (after "/api/") what it finds and does.
    QString writeApp(const QByteArray &script);
    // Starts the program on config; `mounts` (a shell command, the data
    // folder in $0) runs first, in a mount namespace of the program's own.
    void start(const QString &config, const QString &mounts = QString());
    QString errors();
    QString logText() const;
    void stop();

    std::unique_ptr<QTemporaryDir> m_home;
    // Made anew for each test: a request a killed run had sent reaches none of the next.
    std::unique_ptr<HttpFixture> m_server;
    // One process object serves all runs of a test; a run has to have finished before start() is
    // called again.
    QProcess m_program;
    // Standard error of the current run, gathered by errors() and emptied by start().
    QString m_errors;
};

namespace {

// The page's way to its server: every answer lets a file: page read it and
// carry the server's cookies.
const char kRequestScript[] =
    "function get(path, then) {\n"
    "  var request = new XMLHttpRequest();\n"
    "  request.open('GET', SERVER + path);\n"
    "  request.withCredentials = true;\n"
    "  request.onload = function () { if (then) then(); };\n"
    "  request.send();\n"
    "}\n";

// A file: page has the origin "null". A request with credentials needs that exact origin in the
// answer, as the wildcard "*" is refused for it. The extra headers are appended, so a list may
// carry several Set-Cookie entries.
HttpFixtureResponse answer(const HttpHeaderList &extra = {})
{
    HttpFixtureResponse response;
    response.contentType = "text/plain";
    response.body = "ok";
    response.headers = {{"Access-Control-Allow-Origin", "null"}, {"Access-Control-Allow-Credentials", "true"}};
    response.headers += extra;
    return response;
}

// Gives false for a file that cannot be opened, so a test can poll for one the program has yet to
// create.
bool fileHolds(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
}

// The first request the server took on path, its query left out.
HttpFixtureRequest firstRequest(const HttpFixture &server, const QByteArray &path)
{
    for (const HttpFixtureRequest &request : server.requests()) {
        // The '?' keeps a longer path from matching: "/api/set?x" counts as "/api/set",
        // "/api/settings" does not.
        if (request.path == path || request.path.startsWith(path + '?'))
            return request;
    }
    // Nothing has come yet: the empty path of this request is what the waiting tests poll for.
    return HttpFixtureRequest();
}

// Whether the cookie file of some local app holds text.
bool appCookiesHold(const QString &dataFolder, const QByteArray &text)
{
    // Searches all subfolders, so the name of the app's own folder need not be known. If
    // AppCookies does not exist there is nothing to iterate and the answer is false.
    QDirIterator files(dataFolder + QStringLiteral("/AppCookies"), {QStringLiteral("cookies.ini")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        if (fileHolds(files.next(), text))
            return true;
    }
    return false;
}

// Makes cookie lists comparable whatever order they were sent in: "stays=1; after=1" becomes
// {"after=1", "stays=1"}. An empty header gives a list with one empty entry, not an empty list.
QList<QByteArray> sortedCookies(const QByteArray &header)
{
    QList<QByteArray> cookies = header.split(';');
    for (QByteArray &cookie : cookies)
        cookie = cookie.trimmed();
    std::sort(cookies.begin(), cookies.end());
    return cookies;
}

// Tries the same unshare options that start() uses: -r maps the user to root, -m gives a mount
// namespace. It is false both when the tool is missing and when the system refuses, and the tests
// that need mounts are then skipped.
bool canMount()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")});
    return probe.waitForFinished(kOutsideProcessWaitMs) && probe.exitStatus() == QProcess::NormalExit
           && probe.exitCode() == 0;
}

} // namespace

void tst_KordaneStores::init()
{
    // Short: the single-instance socket's path has a small size limit.
    m_home = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/kstore-XXXXXX"));
    QVERIFY(m_home->isValid());
    QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("tmp"))));
    // This folder serves as XDG_RUNTIME_DIR, which has to be accessible to its owner alone.
    QFile::setPermissions(m_home->filePath(QStringLiteral("tmp")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(QDir().mkpath(dataFolder()));
    QFile settings(dataFolder() + QStringLiteral("/Simulator_Log_Setting.xml"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // The file is closed, and so fully written, when init() returns, which is before a test can
    // start the program.
    settings.write("<?xml version=\"1.0\"?>\n<LogSetting><LOGLEVEL>4</LOGLEVEL><FLUSHLOG>1</FLUSHLOG></LogSetting>\n");
    m_server = std::make_unique<HttpFixture>();
    QVERIFY(m_server->listen());
    // Default answers for the common paths. Without the headers from answer() the page's onload
    // would not run and its chain of requests would stop. Tests replace an answer or add further
    // paths before they start the program.
    for (const QByteArray path : {"/api/visit", "/api/set", "/api/ready", "/api/report"})
        m_server->setResponse(path, answer());
}

void tst_KordaneStores::cleanup()
{
    // A failed check leaves the test function at once, so the program may still be running here.
    // It has to be gone before its folder is removed, or it could go on writing there.
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(kOutsideProcessWaitMs);
    }
    m_home.reset();
    m_server.reset();
}

// Starts from the system's environment, so PATH and the like still work, and redirects the home
// and XDG folders into m_home. The user's own settings are thereby neither read nor changed.
QProcessEnvironment tst_KordaneStores::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home->path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home->filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("TMPDIR"), m_home->filePath(QStringLiteral("tmp")));
    // The offscreen platform lets the program show its windows without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORDANE_HEADLESS_DIALOGS"), QStringLiteral("1"));
    return env;
}

// The result is the path that start() takes as config. Each call writes to the same "app" folder,
// so a test may replace the page and start the earlier path again. SERVER is declared first
// because get() uses it, and the server has to be listening by now for its URL to hold the port.
QString tst_KordaneStores::writeApp(const QByteArray &script)
{
    return writeDemoWebApp(m_home->filePath(QStringLiteral("app")),
                           "<html><head><script>\nvar SERVER = '" + m_server->url().toEncoded() + "';\n"
                               + kRequestScript + script + "</script></head><body>app</body></html>\n");
}

void tst_KordaneStores::start(const QString &config, const QString &mounts)
{
    // Leaves errors() with the text of this run alone, which the checks for absent messages rely
    // on.
    m_errors.clear();
    m_program.setProcessEnvironment(environment());
    const QStringList arguments{QStringLiteral("-f"), config};
    if (mounts.isEmpty()) {
        m_program.start(QStringLiteral(KORDANE_PROGRAM), arguments);
    } else {
        // sh -c takes the first argument after its command as $0, here the data folder, and the
        // rest as "$@", here the program, "-f" and the config. The exec replaces the shell, so the
        // process id and any signal sent to it belong to the program itself. The "&&" keeps the
        // program from starting when a mount fails.
        m_program.start(QStringLiteral("unshare"),
                        QStringList{QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                                    mounts + QStringLiteral(" && exec \"$@\""), dataFolder(),
                                    QStringLiteral(KORDANE_PROGRAM)}
                            + arguments);
    }
    // Shows only that a process was launched. Tests wait for a request or a message to know that
    // the program is up.
    QVERIFY(m_program.waitForStarted(kOutsideProcessWaitMs));
}

QString tst_KordaneStores::errors()
{
    // Reading empties the process's buffer, so the text is appended to m_errors. This allows
    // repeated calls while polling, and one more after the program has ended.
    m_errors += QString::fromUtf8(m_program.readAllStandardError());
    return m_errors;
}

QString tst_KordaneStores::logText() const
{
    QFile log(dataFolder() + QStringLiteral("/Orvel_Kordane_Simulator.log"));
    // An unreadable or absent log gives an empty string, so a check for a line in it fails instead
    // of stopping here.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// Ends the program with a kill, which leaves it no chance to save on the way out. Whatever a later
// run needs has to be waited for before this call.
void tst_KordaneStores::stop()
{
    m_program.kill();
    QVERIFY(m_program.waitForFinished(kOutsideProcessWaitMs));
}

void tst_KordaneStores::cookiesOutliveAKill()
{
    // Set once the page has loaded: nothing but the change itself saves it.
    m_server->setResponse("/api/set", answer({{"Set-Cookie", "kept=after-load; Max-Age=86400; Path=/"}}));
    // Each request is sent from the onload of the one before, so "/api/ready" means that the
    // answer with the cookie has been received.
    const QString app =
        writeApp("window.onload = function () { get('/api/visit', function () { get('/api/set', function () {\n"
                 "  get('/api/ready'); }); }); };\n");
    start(app);
    QTRY_VERIFY_WITH_TIMEOUT(!firstRequest(*m_server, "/api/ready").path.isEmpty(), kOutsideProcessWaitMs);
    // Received is not yet saved: the kill may come only when the cookie is in the file, and it has
    // to get there while the program still runs.
    QTRY_VERIFY_WITH_TIMEOUT(fileHolds(dataFolder() + QStringLiteral("/cookies.ini"), "kept=after-load"),
                             kOutsideProcessWaitMs);
    ::kill(pid_t(m_program.processId()), SIGKILL);
    QVERIFY(m_program.waitForFinished(kOutsideProcessWaitMs));

    // Otherwise the first run's visit, sent before there was a cookie, would be the one found
    // below.
    m_server->clearRequests();
    start(app);
    QTRY_VERIFY_WITH_TIMEOUT(!firstRequest(*m_server, "/api/visit").path.isEmpty(), kOutsideProcessWaitMs);
    // The page makes this visit before it asks for "/api/set" again, so the cookie can only have
    // come from the file.
    QCOMPARE(firstRequest(*m_server, "/api/visit").header("Cookie"), QByteArray("kept=after-load"));
    stop();
}

void tst_KordaneStores::deletedCookiesStayDeleted_data()
{
    QTest::addColumn<QByteArray>("deletion");
    QTest::addColumn<int>("signalNumber");
    // The signal also decides whether the test waits for the files: before a SIGKILL it does,
    // before a SIGTERM it does not.
    QTest::newRow("Max-Age=0, then a kill once saved") << QByteArray("gone=; Max-Age=0; Path=/") << int(SIGKILL);
    QTest::newRow("an expiry past, then a logout at once")
        << QByteArray("gone=; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Path=/") << int(SIGTERM);
}

// Takes three runs: the first stores cookies, the second deletes some and adds others, and the
// third reports what is left.
void tst_KordaneStores::deletedCookiesStayDeleted()
{
    QFETCH(QByteArray, deletion);
    QFETCH(int, signalNumber);
    // The same server under another host name. Cookies are kept apart by host and not by port, so
    // the name is what makes it another site; url() has to use a different one.
    const QByteArray other = "http://localhost:" + QByteArray::number(m_server->url().port());
    // One day ahead, 24 * 60 * 60 * 1000 ms. Without an expiry these would be session cookies,
    // which are not meant to outlast a run.
    const QByteArray later = "var later = new Date(Date.now() + 86400000).toUTCString();\n";
    // The first run keeps cookies of the server, of another site and of the app.
    m_server->setResponse("/api/set", answer({{"Set-Cookie", "gone=1; Max-Age=86400; Path=/"},
                                              {"Set-Cookie", "stays=1; Max-Age=86400; Path=/"}}));
    m_server->setResponse("/api/other", answer({{"Set-Cookie", "elsewhere=1; Max-Age=86400; Path=/"}}));
    const QString app = writeApp(later + "window.onload = function () {\n"
                                         "  document.cookie = 'appgone=1; expires=' + later;\n"
                                         "  document.cookie = 'appstays=1; expires=' + later;\n"
                                         "  get('/api/set', function () {\n"
                                         "    var request = new XMLHttpRequest();\n"
                                         "    request.open('GET', '" + other + "/api/other');\n"
                                         "    request.withCredentials = true;\n"
                                         "    request.onload = function () { get('/api/ready'); };\n"
                                         "    request.send();\n"
                                         "  });\n"
                                         "};\n");
    start(app);
    QTRY_VERIFY_WITH_TIMEOUT(!firstRequest(*m_server, "/api/ready").path.isEmpty(), kOutsideProcessWaitMs);
    // All three kinds have to be on disk first, since the kill in stop() would lose what is not.
    QTRY_VERIFY_WITH_TIMEOUT(fileHolds(dataFolder() + QStringLiteral("/cookies.ini"), "elsewhere=1")
                                 && fileHolds(dataFolder() + QStringLiteral("/cookies.ini"), "gone=1")
                                 && appCookiesHold(dataFolder(), "appgone=1"),
                             kOutsideProcessWaitMs);
    stop();

    // The next run's server and page delete a cookie each, as a logout does,
    // and set one more.
    m_server->clearRequests();
    // The new cookie follows the deletion in the same answer, so finding "after=1" in the file
    // serves as the sign that this answer was saved.
    m_server->setResponse("/api/delete", answer({{"Set-Cookie", deletion},
                                                 {"Set-Cookie", "after=1; Max-Age=86400; Path=/"}}));
    // Overwrites the page in place, so starting the old path runs the new script.
    writeApp(later + "window.onload = function () {\n"
                     "  document.cookie = 'appgone=; expires=Thu, 01 Jan 1970 00:00:00 GMT';\n"
                     "  document.cookie = 'appafter=1; expires=' + later;\n"
                     "  get('/api/delete', function () { get('/api/ready'); });\n"
                     "};\n");
    start(app);
    QTRY_VERIFY_WITH_TIMEOUT(!firstRequest(*m_server, "/api/ready").path.isEmpty(), kOutsideProcessWaitMs);
    // Only a kill needs this wait. After a SIGTERM the program has to save during its own
    // shutdown, and waiting here would hide a failure to do so.
    if (signalNumber == SIGKILL) {
        QTRY_VERIFY_WITH_TIMEOUT(fileHolds(dataFolder() + QStringLiteral("/cookies.ini"), "after=1")
                                     && appCookiesHold(dataFolder(), "appafter=1"),
                                 kOutsideProcessWaitMs);
    }
    ::kill(pid_t(m_program.processId()), signalNumber);
    QVERIFY(m_program.waitForFinished(kOutsideProcessWaitMs));

    m_server->clearRequests();
    // The page sends its own cookies in the query, encoded because they contain "=" and ";". The
    // request to the other host comes last, so once it has arrived the visit is recorded too.
    writeApp("window.onload = function () {\n"
             "  get('/api/visit?page=' + encodeURIComponent(document.cookie), function () {\n"
             "    var request = new XMLHttpRequest();\n"
             "    request.open('GET', '" + other + "/api/report');\n"
             "    request.withCredentials = true;\n"
             "    request.send();\n"
             "  });\n"
             "};\n");
    start(app);
    QTRY_VERIFY_WITH_TIMEOUT(!firstRequest(*m_server, "/api/report").path.isEmpty(), kOutsideProcessWaitMs);
    const HttpFixtureRequest visit = firstRequest(*m_server, "/api/visit");
    // The lists have to match exactly: a deleted cookie that came back, or the other site's cookie
    // sent here, fails the test.
    QCOMPARE(sortedCookies(visit.header("Cookie")), (QList<QByteArray>{"after=1", "stays=1"}));
    // The 5 skips "page=". For example "appafter%3D1%3B%20appstays%3D1" decodes to "appafter=1;
    // appstays=1".
    const QByteArray page = QByteArray::fromPercentEncoding(visit.path.mid(visit.path.indexOf("page=") + 5));
    QCOMPARE(sortedCookies(page), (QList<QByteArray>{"appafter=1", "appstays=1"}));
    // The other site's cookie outlived the deletions, and none of this server's cookies is sent
    // along with it.
    QCOMPARE(firstRequest(*m_server, "/api/report").header("Cookie"), QByteArray("elsewhere=1"));
    stop();
}

void tst_KordaneStores::terminationClosesAsTheUserDoes_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM, as a logout sends it") << int(SIGTERM);
    QTest::newRow("SIGHUP, as a closed terminal sends it") << int(SIGHUP);
}

void tst_KordaneStores::terminationClosesAsTheUserDoes()
{
    QFETCH(int, signalNumber);
    m_server->setResponse("/api/set", answer({{"Set-Cookie", "late=1; Max-Age=86400; Path=/"}}));
    // The page finds what the run before kept, then sets a plain
    // preference property and gets a cookie, both after it loaded.
    const QString app = writeApp(
        "window.onload = function () {\n"
        "  get('/api/visit?plain=' + widget.preferences.getItem('plain'), function () {\n"
        "    widget.preferences.plain = 'kept';\n"
        "    get('/api/set', function () { get('/api/ready'); });\n"
        "  });\n"
        "};\n");
    start(app);
    QTRY_VERIFY_WITH_TIMEOUT(!firstRequest(*m_server, "/api/ready").path.isEmpty(), kOutsideProcessWaitMs);
    ::kill(pid_t(m_program.processId()), signalNumber);
    QVERIFY(m_program.waitForFinished(kOutsideProcessWaitMs));
    // A process ended by a signal's default action would be reported as CrashExit, so this asks
    // that the program handles the signal and returns from main().
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
    // The two log lines show that the shutdown ran through: a destructor was reached, and main()
    // got to its end.
    QVERIFY(logText().contains(QStringLiteral("\tTorvalineControlPanel\tDestructing")));
    QVERIFY(logText().contains(QStringLiteral("\tmain\tExiting with return code 0\n")));

    m_server->clearRequests();
    start(app);
    QTRY_VERIFY_WITH_TIMEOUT(!firstRequest(*m_server, "/api/visit").path.isEmpty(), kOutsideProcessWaitMs);
    const HttpFixtureRequest visit = firstRequest(*m_server, "/api/visit");
    // The value was set as a plain property in the first run and is read through getItem() in the
    // second, so both ways have to lead to the same store.
    QCOMPARE(visit.path, QByteArray("/api/visit?plain=kept"));
    QCOMPARE(visit.header("Cookie"), QByteArray("late=1"));
    stop();
}

void tst_KordaneStores::readOnlyPreferencesAreToldToThePage()
{
    if (!canMount())
        QSKIP("no mount namespace for a read-only file (unshare -rm)");
    // A store of this version the system will not let the program write.
    const QString database = dataFolder() + QStringLiteral("/webappsettings.db");
    {
        // The file has to exist before the program starts, as a bind mount needs something to be
        // mounted on.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("made"));
        db.setDatabaseName(database);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 101")));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE webapp_login_info ( webappname TEXT PRIMARY KEY, "
                                          "username TEXT, password TEXT, isblacklisted INTEGER)")));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE webapp_preference_info ( webappname TEXT, key TEXT, "
                                          "value TEXT)")));
    }
    // The connection may be removed only after the database and query objects are gone, hence the
    // block above; Qt warns of a connection still in use otherwise.
    QSqlDatabase::removeDatabase(QStringLiteral("made"));

    const QString app = writeApp("window.onload = function () {\n"
                                 "  var outcome = 'stored';\n"
                                 "  try { widget.preferences.setItem('colour', 'red'); }\n"
                                 "  catch (error) { outcome = error.name + ':' + error.code; }\n"
                                 "  get('/api/report?' + outcome + ':' + widget.preferences.getItem('colour'));\n"
                                 "};\n");
    // Binding the file onto itself makes it a mount of its own, which the second command can turn
    // read-only. Permission bits would not do, because the program runs as root inside its
    // namespace and may override them.
    start(app, QStringLiteral("mount --bind \"$0/webappsettings.db\" \"$0/webappsettings.db\" && "
                              "mount -o remount,bind,ro \"$0/webappsettings.db\""));
    QTRY_VERIFY_WITH_TIMEOUT(!firstRequest(*m_server, "/api/report").path.isEmpty(), kOutsideProcessWaitMs);
    // 22 is the DOM's code for QuotaExceededError. The "null" at the end shows that the refused
    // value is not handed back from memory either.
    QCOMPARE(firstRequest(*m_server, "/api/report").path, QByteArray("/api/report?QuotaExceededError:22:null"));
    // The log has to carry the database's own reason; if it does not, its last 2000 characters are
    // printed.
    QVERIFY2(logText().contains(QStringLiteral("readonly database")), qPrintable(logText().right(2000)));
    stop();
}

void tst_KordaneStores::damagedSettingsAreSetAsideAndStartAfresh()
{
    const QString app = writeApp("window.onload = function () { get('/api/ready'); };\n");
    const QString database = dataFolder() + QStringLiteral("/kordane.db");
    // This run is there to create the settings file that is damaged next.
    start(app);
    QTRY_VERIFY_WITH_TIMEOUT(!firstRequest(*m_server, "/api/ready").path.isEmpty(), kOutsideProcessWaitMs);
    stop();
    // Cut short, as a full disk or a crash of the machine leaves it.
    QFile file(database);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Makes sure that the cut really removes something. The first 1000 bytes are kept for the
    // comparison with the backup.
    QVERIFY(file.size() > 1000);
    const QByteArray cut = file.read(1000);
    QVERIFY(file.resize(1000));
    file.close();

    m_server->clearRequests();
    start(app);
    const QString told = QStringLiteral("The settings file could not be used (it is damaged). It was moved to %1, "
                                        "and the settings start from their defaults.")
                             .arg(database + QStringLiteral(".bak"));
    QTRY_VERIFY_WITH_TIMEOUT(errors().contains(told), kOutsideProcessWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!firstRequest(*m_server, "/api/ready").path.isEmpty(), kOutsideProcessWaitMs);
    stop();
    // Checked after stop(), when no more output can follow.
    QVERIFY2(!errors().contains(QStringLiteral("DB ERROR")), qPrintable(errors()));
    QFile backup(database + QStringLiteral(".bak"));
    QVERIFY(backup.open(QIODevice::ReadOnly));
    // The damaged file was moved as it was, byte for byte, and not repaired or written to first.
    QCOMPARE(backup.readAll(), cut);

    // What the program stored in the new file is kept: the next start finds
    // its settings and has nothing to tell.
    m_server->clearRequests();
    start(app);
    QTRY_VERIFY_WITH_TIMEOUT(!firstRequest(*m_server, "/api/ready").path.isEmpty(), kOutsideProcessWaitMs);
    stop();
    // start() has emptied m_errors, so the message of the run before cannot be taken for one of
    // this run.
    QVERIFY2(!errors().contains(QStringLiteral("could not be used")) && !errors().contains(QStringLiteral("DB ERROR"))
                 && !errors().contains(QStringLiteral("Default Proxy Type not set")),
             qPrintable(errors()));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(database);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT value FROM widgetcom_orvel_torvaline_settings "
                                          "WHERE key = 'proxytype'")));
        // False if the row is missing. Reading the file directly shows that the setting is on disk
        // and not just a default the program holds in memory.
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("1"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

void tst_KordaneStores::installOnAFullDiskNamesTheCause()
{
    if (!canMount())
        QSKIP("no mount namespace for a small file system (unshare -rm)");
    // An app of 1 MB; its install goes to the data folder, a file system of 256 KB.
    const QString app = writeApp("window.onload = function () { get('/api/ready'); };\n");
    // Writes f000.txt to f031.txt of 32 KB each. At most 256 / 32 = 8 of them could fit, so the
    // copy has to run out of space whatever the order.
    for (int i = 0; i < 32; ++i) {
        QFile part(QFileInfo(app).dir().filePath(QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0'))));
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write(QByteArray(32 * 1024, 'x'));
    }
    // The tmpfs covers the data folder for the program alone. What init() wrote there is hidden
    // from it, and its log cannot be read from here, so the checks use standard error.
    start(app, QStringLiteral("mount -t tmpfs -o size=256k kordane-full \"$0\""));
    QTRY_VERIFY2_WITH_TIMEOUT(errors().contains(QStringLiteral(" cannot be copied")), qPrintable(errors()),
                              kOutsideProcessWaitMs);
    // Whichever of the app's files met the full disk first is named, with
    // where it was going and the system's reason.
    QVERIFY2(errors().contains(QStringLiteral(" cannot be copied to %1/webAppUnZipPath").arg(dataFolder())),
             qPrintable(errors()));
    // Takes the text for ENOSPC from the system, so its wording is not fixed here.
    QVERIFY2(errors().contains(QStringLiteral(": %1.").arg(qt_error_string(ENOSPC))), qPrintable(errors()));
    QVERIFY2(!errors().contains(QStringLiteral("not a regular file")), qPrintable(errors()));
    stop();
}

// The test process needs no GUI application; the windows belong to the child process.
QTEST_GUILESS_MAIN(tst_KordaneStores)
#include "tst_kordanestores.moc"
