#include "tests/journey/JourneyFixture.h"
#include "tests/journey/JourneyIde.h"
#include "tests/journey/PhoneJourney.h"

#include "core/Platform.h"
#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "runtime/BrinWidgetManager.h"
#include "runtime/WebAppSettingsController.h"
#include "workbench/ParentInspector.h"
#include "workbench/WebInspector.h"
#include "workbench/TorvalineControlPanel.h"
#include "workbench/WebAppRequests.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebView>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace PhoneJourney;

namespace {

// A later instance of the program, started as a user starts it in `folder`
// with no terminal: its exit code, and what it wrote on standard error.
struct LaterInstance
{
    int exitCode = -1;
    QString errors;
};

// Its boxes are answered at once unless it shows real ones.
void prepareLaterInstance(QProcess &later, const QString &folder, bool realBoxes = false)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (realBoxes)
        env.remove(QStringLiteral("KORDANE_HEADLESS_DIALOGS"));
    else
        env.insert(QStringLiteral("KORDANE_HEADLESS_DIALOGS"), QStringLiteral("1"));
    later.setProcessEnvironment(env);
    later.setWorkingDirectory(folder);
}

QString laterInstanceProgram()
{
    return qEnvironmentVariable("KORDANE_PROGRAM_DIR") + QStringLiteral("/kordane");
}

LaterInstance startLaterInstance(const QStringList &arguments, const QString &folder, bool realBoxes = false)
{
    QProcess later;
    prepareLaterInstance(later, folder, realBoxes);
    // This process is the running instance: its event loop must turn while
    // the later one waits for its answer.
    QEventLoop loop;
    QObject::connect(&later, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    QObject::connect(&later, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(Ide::WaitMs, &loop, &QEventLoop::quit);
    later.start(laterInstanceProgram(), arguments);
    loop.exec();
    if (later.state() != QProcess::NotRunning) {
        later.kill();
        later.waitForFinished();
        return LaterInstance();
    }
    return {later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -1,
            QString::fromUtf8(later.readAllStandardError())};
}

// The last message box the program showed: "title | text | detail".
QString lastBox(JourneyFixture &program)
{
    const DialogRequest box = program.lastMessageBox();
    return box.title + QStringLiteral(" | ") + box.text + QStringLiteral(" | ") + box.detail;
}

QString previewMessage(const QString &config)
{
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("SimCoreMessage")},
                              {QStringLiteral("id"), 2},
                              {QStringLiteral("method"), QStringLiteral("LocalPreviewWebApp")},
                              {QStringLiteral("params"), QJsonObject{{QStringLiteral("config"), config}}}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

// A platform app whose page counts its runs in its preferences and shows the count.
const QByteArray kCountingPage =
    "<html><head><title>count</title></head><body><p id='runs'></p><script>\n"
    "var runs = Number(widget.preferences.runs || 0) + 1;\n"
    "widget.preferences.runs = runs;\n"
    "document.getElementById('runs').textContent = runs;\n"
    "</script></body></html>\n";

} // namespace

// A developer's edit-and-run loop: a request that fails or is refused leaves
// the app that runs as it was, a later instance of the program tells what
// became of its request, and apps opened in turn keep their own data.
class tst_JourneyKeepApp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void failedRequestsLeaveTheRunningApp();
    void laterInstanceOpensItsOwnPathAndWaits();
    void laterInstanceIsRefusedWhileThePageAsks();
    void laterInstanceWithoutTerminalDoesNotWaitForAClick();
    void laterInstanceSaysItWaitsAndEndsOnceTheAppOpens();
    void appsOpenedInTurnKeepTheirPreferences();
    void debugShowsTheInspectorOnTheFirstStart();
    void phoneCloseShowsTheStartPage();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString writeFile(const QString &name, const QByteArray &content) const;
    // The running app A is on the phone, its page the one it was.
    static bool stillShowsA(JourneyFixture &program, const QString &manifest);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_JourneyKeepApp::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString tst_JourneyKeepApp::writeFile(const QString &name, const QByteArray &content) const
{
    QDir().mkpath(QFileInfo(path(name)).absolutePath());
    QFile out(path(name));
    if (out.open(QIODevice::WriteOnly))
        out.write(content);
    return path(name);
}

bool tst_JourneyKeepApp::stillShowsA(JourneyFixture &program, const QString &manifest)
{
    QWebView *view = program.pageView();
    return BrinWidgetManager::instance()->manifestPath() == manifest && view && view->window()->isVisible()
           && program.evaluate(QStringLiteral("window.marker")).toString() == QStringLiteral("A")
           && program.evaluate(QStringLiteral("6 * 7")).toInt() == 42;
}

void tst_JourneyKeepApp::failedRequestsLeaveTheRunningApp()
{
    const QString appA = writePlatformApp(path(QStringLiteral("a")), "Alpha", "1.0", pageOf("app A"));
    const QString typo = writeFile(QStringLiteral("typo/config.xml"),
                                   "<widget xmlns='http://www.w3.org/ns/widgets'><name>Typo</name>\n"
                                   "<content src='index.html'>\n</widget>\n");
    writeFile(QStringLiteral("typo/index.html"), pageOf("typo"));
    const QString noStart = writeFile(QStringLiteral("nostart/config.xml"),
                                      "<widget xmlns='http://www.w3.org/ns/widgets'><content src='start.html'/></widget>");
    const quint16 port = Ide::freePort();
    Ide ide;
    QVERIFY(ide.listen(port));

    JourneyFixture program;
    QVERIFY(program.start({QStringLiteral("-f"), appA, QStringLiteral("-port"), QString::number(port)}));
    QVERIFY(program.waitForPage());
    QVERIFY(ide.simulatorConnected());
    program.evaluate(QStringLiteral("window.marker = 'A'"));
    QVERIFY(stillShowsA(program, appA));

    // A later instance hands over a config.xml with a typo: it is told why,
    // on its terminal and, having none, in a box; A stays.
    const LaterInstance later = startLaterInstance({QStringLiteral("-f"), typo}, path(QString()));
    QCOMPARE(later.exitCode, 1);
    QVERIFY2(later.errors.contains(QStringLiteral("Kordane is running and could not do what was asked: ")),
             qPrintable(later.errors));
    QVERIFY2(later.errors.contains(QStringLiteral(", line 3: ")), qPrintable(later.errors));
    QVERIFY2(later.errors.contains(QStringLiteral("Dialog: Kordane | Kordane is running and could not do")),
             qPrintable(later.errors));
    QVERIFY(lastBox(program).startsWith(QStringLiteral("Error | Invalid Web App | ")));
    QVERIFY(lastBox(program).contains(QStringLiteral(", line 3: ")));
    QVERIFY(stillShowsA(program, appA));

    // The open dialog picks an app without its start file.
    program.dialogs().pushFiles({noStart});
    program.pressShortcut(Qt::Key_F3, Qt::ControlModifier);
    QTRY_VERIFY(lastBox(program).contains(QStringLiteral("\"start.html\"")));
    QVERIFY(stillShowsA(program, appA));

    // The IDE previews a folder instead of its config.xml.
    program.dialogs().clear();
    ide.send(previewMessage(path(QStringLiteral("typo"))).toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(lastBox(program).contains(QStringLiteral("is neither a folder's config.xml")),
                             Ide::WaitMs);
    QVERIFY(stillShowsA(program, appA));

    // And A goes on working: its own reload shows it again.
    program.markPage();
    program.panel()->refreshClicked();
    QVERIFY(program.waitForPage());
    QVERIFY(program.evaluate(QStringLiteral("document.body.textContent")).toString().contains(QStringLiteral("app A")));
}

void tst_JourneyKeepApp::laterInstanceOpensItsOwnPathAndWaits()
{
    const QString appB = writePlatformApp(path(QStringLiteral("b")), "Beta", "1.0", pageOf("app B"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("empty"))));
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());

    // Started in B's folder with a relative path: B opens, and the later
    // instance ends only once it has.
    program.markPage();
    const LaterInstance opened = startLaterInstance({QStringLiteral("-f"), QStringLiteral("config.xml")},
                                                    path(QStringLiteral("b")));
    QCOMPARE(opened.exitCode, 0);
    QCOMPARE(BrinWidgetManager::instance()->manifestPath(), appB);
    QVERIFY(program.waitForPage());
    QVERIFY(program.evaluate(QStringLiteral("document.body.textContent")).toString().contains(QStringLiteral("app B")));

    // From a folder without one, the file is missing where the user looked.
    const LaterInstance missing = startLaterInstance({QStringLiteral("-f"), QStringLiteral("config.xml")},
                                                     path(QStringLiteral("empty")));
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.errors.contains(path(QStringLiteral("empty/config.xml"))), qPrintable(missing.errors));
    QCOMPARE(BrinWidgetManager::instance()->manifestPath(), appB);
}

void tst_JourneyKeepApp::laterInstanceIsRefusedWhileThePageAsks()
{
    const QString appA = writePlatformApp(path(QStringLiteral("a")), "Alpha", "1.0", pageOf("app A"));
    const QString appB = writePlatformApp(path(QStringLiteral("b")), "Beta", "1.0", pageOf("app B"));
    JourneyFixture program;
    QVERIFY(program.start({QStringLiteral("-f"), appA}));
    QVERIFY(program.waitForPage());
    program.evaluate(QStringLiteral("window.marker = 'A'"));

    // The page's alert() waits for the user; a later instance comes meanwhile.
    LaterInstance later;
    whenBoxShows(program, [&](TorvalineMessageBox *box) {
        later = startLaterInstance({QStringLiteral("-f"), appB}, path(QString()));
        clickBoxButton(box, "m_pushButtonCenter");
    });
    program.evaluate(QStringLiteral("alert('wait for me')"));
    QCOMPARE(later.exitCode, 1);
    QVERIFY2(later.errors.contains(QStringLiteral("did not take this request: Unable to open a new web app while the "
                                                  "current web app has an open dialog.")),
             qPrintable(later.errors));
    QVERIFY(stillShowsA(program, appA));
    // The refusal was told where the request came from: the program shows
    // no box of its own, which would refuse the next request in turn.
    QCOMPARE(program.lastMessageBox().text, QString());

    // The page no longer asks: the next later instance opens its app.
    const LaterInstance next = startLaterInstance({QStringLiteral("-f"), appB}, path(QString()));
    QVERIFY2(next.exitCode == 0, qPrintable(next.errors));
    QCOMPARE(BrinWidgetManager::instance()->manifestPath(), appB);
    QCOMPARE(program.lastMessageBox().text, QString());
}

namespace {

// The processes this one is parent of, orphans included, whose command line
// holds `argument`.
QList<pid_t> childrenWith(const QByteArray &argument)
{
    QList<pid_t> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isProcess = false;
        const pid_t pid = pid_t(entry.toInt(&isProcess));
        if (!isProcess)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !commandLine.open(QIODevice::ReadOnly))
            continue;
        // The parent's id is the second field after the parenthesised name.
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> afterName = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (afterName.size() > 1 && afterName.at(1).toInt() == ::getpid()
            && commandLine.readAll().split('\0').contains(argument))
            found << pid;
    }
    return found;
}

QStringList commandLineOf(pid_t pid)
{
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!commandLine.open(QIODevice::ReadOnly))
        return QStringList();
    QStringList arguments;
    for (const QByteArray &argument : commandLine.readAll().split('\0'))
        arguments << QString::fromLocal8Bit(argument);
    return arguments;
}

// While it lives, the boxes that later instances leave behind come to this
// process when the ones that showed them have gone; it closes them at the end.
class BoxCatcher
{
public:
    BoxCatcher() { m_catching = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; }
    ~BoxCatcher()
    {
        for (const pid_t box : childrenWith("--notice")) {
            ::kill(box, SIGTERM);
            ::waitpid(box, nullptr, 0);
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    BoxCatcher(const BoxCatcher &) = delete;
    BoxCatcher &operator=(const BoxCatcher &) = delete;

    bool isCatching() const { return m_catching; }

private:
    bool m_catching = false;
};

} // namespace

void tst_JourneyKeepApp::laterInstanceWithoutTerminalDoesNotWaitForAClick()
{
    const QString appA = writePlatformApp(path(QStringLiteral("a")), "Alpha", "1.0", pageOf("app A"));
    const QString appB = writePlatformApp(path(QStringLiteral("b")), "Beta", "1.0", pageOf("app B"));
    JourneyFixture program;
    QVERIFY(program.start({QStringLiteral("-f"), appA}));
    QVERIFY(program.waitForPage());
    program.evaluate(QStringLiteral("window.marker = 'A'"));
    const BoxCatcher boxes;
    QVERIFY(boxes.isCatching());

    // Started as a script or an IDE's task starts it, with no terminal and
    // a real box that nobody clicks: it asks for an address the phone refuses.
    const LaterInstance later = startLaterInstance(
        {QStringLiteral("-f"), appB, QStringLiteral("-url"), QStringLiteral("https://127.0.0.1:1/")}, path(QString()),
        true);
    QCOMPARE(later.exitCode, 1);
    const QString told = QStringLiteral("Kordane is running and did not take this request: The address "
                                        "https://127.0.0.1:1/ is refused");
    QVERIFY2(later.errors.contains(told), qPrintable(later.errors));
    // Its box stays on screen, shown by a process of its own.
    QList<pid_t> shown;
    QTRY_VERIFY_WITH_TIMEOUT(!(shown = childrenWith("--notice")).isEmpty(), Ide::WaitMs);
    QCOMPARE(shown.size(), 1);
    const QStringList box = commandLineOf(shown.first());
    QVERIFY2(box.size() > 2 && box.at(2).startsWith(told), qPrintable(box.join(QLatin1Char(' '))));

    QVERIFY(stillShowsA(program, appA));
    QCOMPARE(program.lastMessageBox().text, QString());
}

void tst_JourneyKeepApp::laterInstanceSaysItWaitsAndEndsOnceTheAppOpens()
{
    const QString appA = writePlatformApp(path(QStringLiteral("a")), "Alpha", "1.0", pageOf("app A"));
    const QString appB = writePlatformApp(path(QStringLiteral("b")), "Beta", "1.0", pageOf("app B"));
    JourneyFixture program;
    QVERIFY(program.start({QStringLiteral("-f"), appA}));
    QVERIFY(program.waitForPage());

    // Another request runs (as a large bundle's unpacking does) when a
    // later instance hands over B: B waits its turn.
    QProcess later;
    prepareLaterInstance(later, path(QString()));
    QString errors;
    bool toldItWaits = false;
    program.markPage();
    program.panel()->requests().submit("A request that runs long", [&] {
        later.start(laterInstanceProgram(), {QStringLiteral("-f"), appB});
        toldItWaits = QTest::qWaitFor(
            [&] {
                errors += QString::fromUtf8(later.readAllStandardError());
                return errors.contains(QStringLiteral("Kordane is running and holds this request until it can open "
                                                      "the app"));
            },
            Ide::WaitMs);
        // Until the request that runs has ended, B is not shown and the
        // later instance waits.
        if (toldItWaits && (later.state() == QProcess::NotRunning
                            || BrinWidgetManager::instance()->manifestPath() == appB))
            toldItWaits = false;
        return WebAppRequests::done();
    });
    QVERIFY2(toldItWaits, qPrintable(errors));
    // The request ran after it: B opened, and then the later instance ended.
    QVERIFY(later.waitForFinished(Ide::WaitMs));
    errors += QString::fromUtf8(later.readAllStandardError());
    QCOMPARE(later.exitStatus(), QProcess::NormalExit);
    QVERIFY2(later.exitCode() == 0, qPrintable(errors));
    QCOMPARE(BrinWidgetManager::instance()->manifestPath(), appB);
    QVERIFY(program.waitForPage());
    QVERIFY(program.evaluate(QStringLiteral("document.body.textContent")).toString().contains(QStringLiteral("app B")));
}

void tst_JourneyKeepApp::appsOpenedInTurnKeepTheirPreferences()
{
    QStringList apps;
    for (const QByteArray &name : {QByteArrayLiteral("Themed"), QByteArrayLiteral("Plain"), QByteArrayLiteral("Third")})
        apps << writePlatformApp(path(QString::fromLatin1(name)), name, "1.0", kCountingPage);
    // The first one declares a preference of its own.
    QFile themed(apps.first());
    QVERIFY(themed.open(QIODevice::ReadWrite));
    const QByteArray declared = themed.readAll().replace(
        "</widget>", "  <preference name=\"theme\" value=\"a\"/>\n</widget>");
    themed.resize(0);
    themed.write(declared);
    themed.close();

    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    // Each app starts its first run, whichever ran before it.
    for (const QString &app : apps) {
        QVERIFY(program.openApp(app));
        QCOMPARE(program.evaluate(QStringLiteral("document.getElementById('runs').textContent")).toString(),
                 QStringLiteral("1"));
    }
    // The last one unloads too: its preferences are saved.
    program.markPage();
    QVERIFY(program.openApp(apps.first()));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("journey check"));
    db.setDatabaseName(Platform::dataFolder() + QStringLiteral("webappsettings.db"));
    QVERIFY(db.open());
    QSqlQuery rows(db);
    QVERIFY(rows.exec(QStringLiteral("SELECT webappname, key, value FROM webapp_preference_info "
                                     "ORDER BY webappname, key")));
    QStringList stored;
    // Each app's rows are kept under its name and its folder.
    while (rows.next()) {
        const QString name = WebAppSettingsController::appName(rows.value(0).toString());
        QCOMPARE(rows.value(0).toString(),
                 WebAppSettingsController::appKey(name, QFileInfo(path(name + QStringLiteral("/config.xml"))).canonicalFilePath()));
        stored << name + QLatin1Char('/') + rows.value(1).toString() + QLatin1Char('=') + rows.value(2).toString();
    }
    db.close();
    QCOMPARE(stored, (QStringList{QStringLiteral("Plain/runs=1"), QStringLiteral("Themed/runs=1"),
                                  QStringLiteral("Themed/theme=a"), QStringLiteral("Third/runs=1")}));
}

void tst_JourneyKeepApp::debugShowsTheInspectorOnTheFirstStart()
{
    const QString appA = writePlatformApp(path(QStringLiteral("a")), "Alpha", "1.0", pageOf("app A"));
    JourneyFixture program;
    QVERIFY(program.start({QStringLiteral("-f"), appA, QStringLiteral("-debug")}));
    QVERIFY(program.waitForPage());
    ParentInspector *inspector = program.panel()->inspectorWindow();
    QTRY_VERIFY(inspector->isVisible());
    QCOMPARE(inspector->inspector()->page(), program.panel()->phoneChrome()->currentPage());
}

void tst_JourneyKeepApp::phoneCloseShowsTheStartPage()
{
    // The phone's own menu closes the app; the road then shows the start page.
    const QString appA = writePlatformApp(path(QStringLiteral("a")), "Alpha", "1.0", pageOf("app A"));
    JourneyFixture program;
    QVERIFY(program.start({QStringLiteral("-f"), appA}));
    QVERIFY(program.waitForPage());
    PhoneUi *phone = program.panel()->phoneChrome()->phoneUi();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), phone->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(phone, &event);
    QVERIFY(phone->contextMenu()->isVisible());
    QCOMPARE(phone->contextMenu()->actions().first()->text(), QStringLiteral("Close WebApp"));
    program.markPage();
    phone->contextMenu()->actions().first()->trigger();
    QVERIFY(program.waitForPage());
    QCOMPARE(program.evaluate(QStringLiteral("document.querySelector('h1').textContent")).toString(),
             QStringLiteral("Kordane"));
    QVERIFY(program.dialogs().requests().isEmpty());
}

JOURNEY_MAIN(tst_JourneyKeepApp)
#include "tst_journey_keepapp.moc"
