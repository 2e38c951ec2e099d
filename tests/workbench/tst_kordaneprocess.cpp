#include "tests/common/OutsideProcess.h"
#include "tests/workbench/DemoWebApp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The settings.xml of a failuresEndTheProgram row that is a FIFO in place of a file.
const char kFifo[] = "FIFO";

} // namespace

// The kordane program itself, started as a user would start it.
class tst_KordaneProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void secondInstanceHandsOverItsRecord();
    void failuresEndTheProgram_data();
    void failuresEndTheProgram();
    void terminalStaysQuietUnlessAsked_data();
    void terminalStaysQuietUnlessAsked();
    void hiddenWindowsWaitForFirstUse();
    void handOverCarriesAnyPath_data();
    void handOverCarriesAnyPath();
    void stuckInstanceIsToldNotDoubled();
    void refusedHandOverIsTold();
    void handOverWorksAgainOnceDescriptorsAreFreed();
    void helpPrintsTheOptions_data();
    void helpPrintsTheOptions();

private:
    QString writePlatformApp(const QString &name);
    QProcessEnvironment environment() const;
    QString logText() const;
    void startFirstInstance();

    // Short: the single-instance socket's path has a small size limit.
    QTemporaryDir m_home{QStringLiteral("/tmp/kproc-XXXXXX")};
    QProcess m_first;
};

void tst_KordaneProcess::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("tmp"))));
    QFile::setPermissions(m_home.filePath(QStringLiteral("tmp")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString dataFolder = m_home.filePath(QStringLiteral("data/Orvel/Kordane"));
    QVERIFY(QDir().mkpath(dataFolder));
    QFile settings(dataFolder + QStringLiteral("/Simulator_Log_Setting.xml"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // Rotation at every start, and nesting far deeper than a recursive
    // reader's stack would take: the program must start all the same, and
    // only the running instance may rotate the log.
    const int depth = 100000;
    settings.write("<?xml version=\"1.0\"?>\n<LogSetting><LOGLEVEL>4</LOGLEVEL><FLUSHLOG>1</FLUSHLOG>"
                   + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) + "</LogSetting>\n");
}

void tst_KordaneProcess::cleanup()
{
    if (m_first.state() != QProcess::NotRunning) {
        m_first.kill();
        m_first.waitForFinished(kOutsideProcessWaitMs);
    }
}

QProcessEnvironment tst_KordaneProcess::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("TMPDIR"), m_home.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORDANE_HEADLESS_DIALOGS"), QStringLiteral("1"));
    return env;
}

// A web app the phone shows: it declares the platform feature.
QString tst_KordaneProcess::writePlatformApp(const QString &name)
{
    const QString config = writeDemoWebApp(m_home.filePath(name));
    QFile manifest(config);
    if (!manifest.open(QIODevice::ReadWrite))
        return QString();
    const QByteArray text = manifest.readAll().replace(
        "</widget>", "  <feature name=\"veskline://api.vesk/Tamsar/1.0\"/>\n</widget>");
    manifest.resize(0);
    manifest.write(text);
    return config;
}

QString tst_KordaneProcess::logText() const
{
    QFile log(m_home.filePath(QStringLiteral("data/Orvel/Kordane/Orvel_Kordane_Simulator.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

void tst_KordaneProcess::secondInstanceHandsOverItsRecord()
{
    m_first.setProcessEnvironment(environment());
    m_first.start(QStringLiteral(KORDANE_PROGRAM), {});
    QVERIFY(m_first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("\tmain\tSimulator UI shown..\n")),
                             kOutsideProcessWaitMs);
    QVERIFY(logText().contains(QStringLiteral("\tmain\tStarting Simulator...\n")));

    const QString config = writeDemoWebApp(m_home.filePath(QStringLiteral("handed")));
    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(QStringLiteral(KORDANE_PROGRAM), {QStringLiteral("-f"), config});
    QVERIFY(second.waitForFinished(kOutsideProcessWaitMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // 0 only when the running instance acknowledged the record within the
    // hand-over time-out; without the answer it would have built its own panel.
    QCOMPARE(second.exitCode(), 0);

    // The first instance opened the app the second one was started with.
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("doActivateConsoleActions filename= ") + config),
                             kOutsideProcessWaitMs);
    QTRY_VERIFY(logText().contains(QStringLiteral("doActivateConsoleActions open(fileName) ; \n")));
    QCOMPARE(m_first.state(), QProcess::Running);
    QCOMPARE(logText().count(QStringLiteral("Simulator UI shown..")), 1);
    QVERIFY(!QFile::exists(m_home.filePath(QStringLiteral("data/Orvel/Kordane/Orvel_Kordane_Simulator.log.bak"))));
}

void tst_KordaneProcess::failuresEndTheProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("settingsXml");
    QTest::addColumn<QString>("dialog");

    QTest::newRow("invalid command line")
        << QStringList{QStringLiteral("-unknown")} << QByteArray()
        << QStringLiteral("Dialog: Syntax Error in commandline parameters | Invalid Args: Options are not valid");
    QTest::newRow("broken settings.xml") << QStringList() << QByteArray("<settings><platform")
                                         << QStringLiteral("Dialog: Configuration Settings | Configuration failed\nError: ");
    // Nothing writes to it: reading it would wait for good.
    QTest::newRow("settings.xml that is a FIFO")
        << QStringList() << QByteArray(kFifo)
        << QStringLiteral("Dialog: Configuration Settings | Configuration failed\nError: Open error: ");
    QTest::newRow("web app that does not open")
        << QStringList{QStringLiteral("-f"), QStringLiteral("/nonexistent/config.xml")} << QByteArray()
        << QStringLiteral("Dialog: Error | Invalid Web App | /nonexistent/config.xml does not exist or cannot be "
                          "opened.");
    QTest::newRow("address the phone refuses")
        << QStringList{QStringLiteral("-f"), QStringLiteral("/nonexistent/config.xml"), QStringLiteral("-url"),
                       QStringLiteral("HTTPS://127.0.0.1:1/")}
        << QByteArray()
        << QStringLiteral("Dialog: Error | Invalid Web App | The address HTTPS://127.0.0.1:1/ is refused: only "
                          "addresses that begin with \"http://\", in lower case, are opened.");
}

void tst_KordaneProcess::failuresEndTheProgram()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, settingsXml);
    QFETCH(QString, dialog);

    QString program = QStringLiteral(KORDANE_PROGRAM);
    QTemporaryDir copy;
    if (!settingsXml.isEmpty()) {
        // The program reads settings.xml beside itself: run a copy beside a broken one.
        const QString folder = QFileInfo(program).absolutePath();
        for (const QString &entry : QDir(folder).entryList(QDir::Files))
            QVERIFY(QFile::copy(folder + QLatin1Char('/') + entry, copy.filePath(entry)));
        QFile settings(copy.filePath(QStringLiteral("settings.xml")));
        if (settingsXml == kFifo) {
            QVERIFY(settings.remove());
            QVERIFY(::mkfifo(QFile::encodeName(settings.fileName()).constData(), 0600) == 0);
        } else {
            QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
            settings.write(settingsXml);
            settings.close();
        }
        program = copy.filePath(QFileInfo(program).fileName());
    }

    QFile::remove(m_home.filePath(QStringLiteral("data/Orvel/Kordane/Orvel_Kordane_Simulator.log")));
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    QVERIFY(process.waitForFinished(kOutsideProcessWaitMs));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(errors.contains(dialog), qPrintable(errors));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(logText().contains(QStringLiteral("\tmain\tStarting Simulator...\n")));
    QVERIFY(!logText().contains(QStringLiteral("Simulator UI shown..")));
}

void tst_KordaneProcess::terminalStaysQuietUnlessAsked_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("debuggerShown");
    QTest::addColumn<bool>("coreShown");

    QTest::newRow("by default") << QString() << false << false;
    QTest::newRow("library debug output only") << QStringLiteral("default.debug=true") << false << false;
    QTest::newRow("every subsystem") << QStringLiteral("kordane.*.debug=true") << true << true;
    QTest::newRow("the debugger alone") << QStringLiteral("kordane.debugger.debug=true") << true << false;
}

void tst_KordaneProcess::terminalStaysQuietUnlessAsked()
{
    QFETCH(QString, rules);
    QFETCH(bool, debuggerShown);
    QFETCH(bool, coreShown);

    const QString config = writePlatformApp(QStringLiteral("quiet"));

    QFile::remove(m_home.filePath(QStringLiteral("data/Orvel/Kordane/Orvel_Kordane_Simulator.log")));
    QProcessEnvironment env = environment();
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!rules.isEmpty())
        env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    m_first.setProcessEnvironment(env);
    m_first.start(QStringLiteral(KORDANE_PROGRAM), {QStringLiteral("-f"), config});
    QVERIFY(m_first.waitForStarted());
    // The line a user or a script waits for: the app's page is shown.
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("\tSimWebView\tPage loaded: ok file://")),
                             kOutsideProcessWaitMs);
    m_first.kill();
    m_first.waitForFinished(kOutsideProcessWaitMs);

    const QString errors = QString::fromUtf8(m_first.readAllStandardError());
    QCOMPARE(errors.contains(QStringLiteral("******** new DebugAgent ********")), debuggerShown);
    QVERIFY2(!errors.contains(QStringLiteral("error not able to load the file")), qPrintable(errors));
    QCOMPARE(errors.contains(QStringLiteral("System info=")), coreShown);
    // The missing phone fonts are told once, in the log.
    QCOMPARE(logText().count(QStringLiteral("No phone fonts: ")), 1);
}

void tst_KordaneProcess::hiddenWindowsWaitForFirstUse()
{
    // A first start: what the settings window stores at its start is there
    // even though the window was never built.
    const QString database = m_home.filePath(QStringLiteral("data/Orvel/Kordane/kordane.db"));
    QFile::remove(database);
    QFile::remove(m_home.filePath(QStringLiteral("data/Orvel/Kordane/Orvel_Kordane_Simulator.log")));
    m_first.setProcessEnvironment(environment());
    m_first.start(QStringLiteral(KORDANE_PROGRAM), {QStringLiteral("-f"), writePlatformApp(QStringLiteral("hidden"))});
    QVERIFY(m_first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("\tSimWebView\tPage loaded: ok file://")),
                             kOutsideProcessWaitMs);
    // The video player's media libraries wait for the player.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(m_first.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(mapped.contains("libQt5WebKit"));
    QVERIFY(!mapped.contains("libphonon4qt5"));
    QVERIFY(!mapped.contains("libkordane_video"));
    m_first.kill();
    m_first.waitForFinished(kOutsideProcessWaitMs);

    QVERIFY(logText().contains(QStringLiteral("\tTorvalineControlPanel\tConstructing...")));
    QVERIFY(!logText().contains(QStringLiteral("\tTorvalineSettings\tConstructing...")));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(database);
        QVERIFY(db.open());
        QSqlQuery tables(db);
        QVERIFY(tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")));
        QMap<QString, QString> stored;
        while (tables.next()) {
            QSqlQuery values(db);
            QVERIFY(values.exec(QStringLiteral("SELECT key, value FROM ") + tables.value(0).toString()));
            while (values.next())
                stored.insert(values.value(0).toString(), values.value(1).toString());
        }
        QCOMPARE(stored.value(QStringLiteral("proxytype")), QStringLiteral("1"));
        QCOMPARE(stored.value(QStringLiteral("issystemproxy")), QStringLiteral("true"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

void tst_KordaneProcess::startFirstInstance()
{
    QFile::remove(m_home.filePath(QStringLiteral("data/Orvel/Kordane/Orvel_Kordane_Simulator.log")));
    m_first.setProcessEnvironment(environment());
    m_first.start(QStringLiteral(KORDANE_PROGRAM), {});
    QVERIFY(m_first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("\tmain\tSimulator UI shown..\n")), 120000);
}

void tst_KordaneProcess::handOverCarriesAnyPath_data()
{
    QTest::addColumn<QString>("folder");

    QTest::newRow("commas") << QStringLiteral("one,two,,three");
    QTest::newRow("line break and tab") << QStringLiteral("line\nbreak\ttab");
    QTest::newRow("quotes and brackets") << QStringLiteral("say \"hi\" [0,\"\"]");
    QTest::newRow("any Unicode") << QStringLiteral("ünï 日本 \U0001F600");
}

void tst_KordaneProcess::handOverCarriesAnyPath()
{
    QFETCH(QString, folder);

    startFirstInstance();
    const QString config = writeDemoWebApp(m_home.filePath(folder));
    QVERIFY(QFile::exists(config));
    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(QStringLiteral(KORDANE_PROGRAM), {QStringLiteral("-f"), config});
    QVERIFY(second.waitForFinished(120000));
    QCOMPARE(second.exitCode(), 0);

    // The running instance opened exactly that path; the log writes its
    // control characters as \xNN.
    QString logged;
    for (const QChar c : config)
        logged += c.unicode() < 0x20 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
    QTRY_VERIFY_WITH_TIMEOUT(
        logText().contains(QStringLiteral("doActivateConsoleActions filename= ") + logged + QLatin1Char(';')), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("doActivateConsoleActions open(fileName) ; \n")),
                             120000);
    QVERIFY(!logText().contains(QStringLiteral("cannot be read")));
}

void tst_KordaneProcess::stuckInstanceIsToldNotDoubled()
{
    startFirstInstance();
    // The running instance stops answering, as one out of descriptors does.
    QCOMPARE(::kill(pid_t(m_first.processId()), SIGSTOP), 0);
    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(QStringLiteral(KORDANE_PROGRAM),
                 {QStringLiteral("-f"), writeDemoWebApp(m_home.filePath(QStringLiteral("stuck")))});
    const bool finished = second.waitForFinished(120000);
    ::kill(pid_t(m_first.processId()), SIGCONT);
    QVERIFY(finished);
    QCOMPARE(second.exitCode(), 1);
    const QString errors = QString::fromUtf8(second.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("Kordane is running but did not answer within 5 seconds; nothing was opened.")),
             qPrintable(errors));
    // No second control panel was built beside the running one.
    QCOMPARE(logText().count(QStringLiteral("\tTorvalineControlPanel\tConstructing")), 1);
    QCOMPARE(m_first.state(), QProcess::Running);
}

void tst_KordaneProcess::refusedHandOverIsTold()
{
    startFirstInstance();
    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(QStringLiteral(KORDANE_PROGRAM),
                 {QStringLiteral("-f"), writeDemoWebApp(m_home.filePath(QStringLiteral("refused"))),
                  QStringLiteral("-url"), QStringLiteral("https://127.0.0.1:1/")});
    QVERIFY(second.waitForFinished(120000));
    QCOMPARE(second.exitCode(), 1);
    const QString errors = QString::fromUtf8(second.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("Kordane is running and did not take this request: The address "
                                            "https://127.0.0.1:1/ is refused")),
             qPrintable(errors));
    // The refusal was the later instance's to tell: the running instance
    // logs it, shows no box (which would refuse the next request), acts on
    // nothing, and goes on.
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Refused a message: The address https://127.0.0.1:1/")),
                             120000);
    QVERIFY(!logText().contains(QStringLiteral("doActivateConsoleActions")));
    QCOMPARE(m_first.state(), QProcess::Running);

    // The next later instance opens its app; by its end the running
    // instance has long shown any box of the refusal.
    QProcess next;
    next.setProcessEnvironment(environment());
    next.start(QStringLiteral(KORDANE_PROGRAM),
               {QStringLiteral("-f"), writeDemoWebApp(m_home.filePath(QStringLiteral("after-refusal")))});
    QVERIFY(next.waitForFinished(120000));
    QVERIFY2(next.exitCode() == 0, next.readAllStandardError().constData());
    QCoreApplication::processEvents();
    const QByteArray firstErrors = m_first.readAllStandardError();
    QVERIFY2(!firstErrors.contains("Dialog:"), firstErrors.constData());
}

namespace {

int openDescriptors(qint64 pid)
{
    return QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
}

// An idle local client of the single-instance socket: connects, never sends.
int connectIdle(const QString &socketPath)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    if (size_t(path.size()) >= sizeof address.sun_path)
        return -1;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (client >= 0 && ::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(client);
        return -1;
    }
    return client;
}

} // namespace

void tst_KordaneProcess::handOverWorksAgainOnceDescriptorsAreFreed()
{
    startFirstInstance();
    // Its start-up is over only once the default page has loaded: the web
    // engine sets up its media back end for it, and on a fresh profile that
    // scans the media plugins with a helper process and starts GLib threads,
    // which abort the program when no descriptor is left to them.
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("\tSimWebView\tPage loaded: ")), kOutsideProcessWaitMs);
    const qint64 pid = m_first.processId();
    const QString socketPath = m_home.filePath(QStringLiteral("tmp/Kordane-%1/Kordane.socket").arg(::geteuid()));
    QVERIFY(QFile::exists(socketPath));

    // The running instance is left only a few descriptors to spare, fewer
    // than the connections it holds at once.
    rlimit original {};
    QCOMPARE(prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &original), 0);
    rlimit lowered = original;
    lowered.rlim_cur = rlim_t(openDescriptors(pid) + 4);
    QCOMPARE(prlimit(pid_t(pid), RLIMIT_NOFILE, &lowered, nullptr), 0);
    rlimit own {};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &own), 0);
    const rlimit ownOriginal = own;
    own.rlim_cur = own.rlim_max;
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &own), 0);

    // Idle local clients use up what is left.
    QList<int> idle;
    for (int i = 0; i < 1050; ++i) {
        const int client = connectIdle(socketPath);
        if (client >= 0)
            idle.append(client);
    }
    QVERIFY(idle.size() > 16);
    // The running instance turns them away rather than spend its last
    // descriptors on them, tells of it in its log, and goes on with
    // descriptors to spare.
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("\tLocalPeer\tFew file descriptors left: turning "
                                                               "connections on ")),
                             kOutsideProcessWaitMs);
    QVERIFY(openDescriptors(pid) < int(lowered.rlim_cur));

    // They close, and the descriptors are the program's again.
    for (int client : qAsConst(idle))
        ::close(client);
    QCOMPARE(prlimit(pid_t(pid), RLIMIT_NOFILE, &original, nullptr), 0);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &ownOriginal), 0);

    // Without a restart, a later instance hands over to the running one.
    const QString config = writeDemoWebApp(m_home.filePath(QStringLiteral("after-exhaustion")));
    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(QStringLiteral(KORDANE_PROGRAM), {QStringLiteral("-f"), config});
    QVERIFY(second.waitForFinished(kOutsideProcessWaitMs));
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("doActivateConsoleActions filename= ") + config),
                             kOutsideProcessWaitMs);
    QCOMPARE(m_first.state(), QProcess::Running);
}

void tst_KordaneProcess::helpPrintsTheOptions_data()
{
    QTest::addColumn<QString>("option");

    QTest::newRow("--help") << QStringLiteral("--help");
    QTest::newRow("-h") << QStringLiteral("-h");
    QTest::newRow("-H") << QStringLiteral("-H");
}

void tst_KordaneProcess::helpPrintsTheOptions()
{
    QFETCH(QString, option);

    QProcess process;
    QProcessEnvironment env = environment();
    // No display is needed to read the options.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KORDANE_PROGRAM), {option});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    for (const char *expected : {"-f PATH", "config.xml", ".wgt", "-url URL", "-debug", "-port PORT", "--help", "Ctrl+F3"})
        QVERIFY2(out.contains(QLatin1String(expected)), qPrintable(out));
    // As the phone opens them: http:// addresses, never https:// ones
    // (refusedHandOverIsTold).
    QVERIFY2(out.simplified().contains(QLatin1String("the http:// address where it is served, in place of its folder "
                                                     "(an https:// address is taken here but refused when the app is "
                                                     "opened)")),
             qPrintable(out));
    QVERIFY(!QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("Syntax Error")));
}

QTEST_GUILESS_MAIN(tst_KordaneProcess)
#include "tst_kordaneprocess.moc"
