#include "tests/common/HeadlessChromium.h"
#include "tests/common/HttpFixture.h"
#include "tests/common/LegacyDebugClient.h"
#include "tests/common/OutsideProcess.h"

#include "core/Platform.h"
#include "core/StartupParameters.h"
#include "widgets/ScriptedDialogs.h"
#include "core/WebAppManager.h"
#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "engine/debugger/ChromeServer.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpServer.h"
#include "engine/debugger/InspectorSocket.h"
#include "workbench/ParentInspector.h"
#include "workbench/TorvalineControlPanel.h"
#include "workbench/WebInspector.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// The app under inspection: it reports every tick to the test's server, so
// the test sees it run and sees it stop at a break.
const char kMainScript[] = "var tickCount = 0;\n"
                           "var clockName = \"tick-clock-42\";\n"
                           "function tick() {\n"
                           "    tickCount = tickCount + 1;\n" // line 3, counted from 0
                           "    new Image().src = \"%1/tick?n=\" + tickCount;\n"
                           "}\n"
                           "setInterval(tick, 100);\n";
const int kTickLine = 3;

const char kPage[] = "<!DOCTYPE html>\n<html><head><title>Tick Clock</title><script src=\"main.js\"></script></head>\n"
                     "<body><h1 id=\"clock-title\">Tick Clock</h1><ul id=\"clock-list\"><li>first</li></ul></body>"
                     "</html>\n";

const char kNoBrowser[] = "No display-less browser could start (chromium --headless with --remote-debugging-port)";

// An expression on the interface, which runs in a frame of the inspector
// page: `w` is that frame's window.
QString onInterface(const QString &body)
{
    return QStringLiteral("(function (w) { %1 })(document.getElementById('frontend').contentWindow)").arg(body);
}

// The page the inspector window shows: the engine puts its front end's view
// into the inspector.
QUrl frontendUrl(TorvalineControlPanel &panel)
{
    const auto *view = panel.inspectorWindow()->inspector()->findChild<QWebView *>();
    return view ? view->page()->mainFrame()->url() : QUrl();
}

// Watches the app from the browser once a legacy debugger's thread has
// ended. The browser hears of that debugger's continue over its own socket,
// so it is given time to hear it before it resumes the page itself; from
// then on it resumes every stop, so that a check that failed cannot leave
// the test's thread at a break.
class BrowserBackstop
{
public:
    static constexpr int HearingWaitMs = 30000;

    BrowserBackstop(BrowserControl *control, const std::unique_ptr<QThread> &legacy)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, control, &legacy] {
            if (!legacy || !legacy->isFinished() || m_asking)
                return;
            if (!m_sinceLegacy.isValid())
                m_sinceLegacy.start();
            const bool resume = m_sinceLegacy.hasExpired(HearingWaitMs);
            m_asking = true;
            control->evaluate(onInterface(QStringLiteral("if (!w.WebInspector.debuggerManager.paused) return 'running';"
                                                         "if (!%1) return 'paused';"
                                                         "w.WebInspector.debuggerManager.resume(); return 'resumed';")
                                              .arg(resume ? QStringLiteral("true") : QStringLiteral("false"))),
                              [this](const QJsonValue &state) {
                m_asking = false;
                if (state.toString() == QLatin1String("resumed"))
                    m_browserResumed = true;
                else if (state.toString() == QLatin1String("running") && !m_browserResumed)
                    m_timer.stop();
            });
        });
        m_timer.start(50);
    }

    // The app runs again, or the browser had to resume it.
    bool settled() const { return !m_timer.isActive() || m_browserResumed; }
    bool browserResumed() const { return m_browserResumed; }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLegacy;
    bool m_asking = false;
    bool m_browserResumed = false;
};

} // namespace

// A current browser opens the inspector interface from the debug HTTP
// server and inspects the web app on the phone: the app's DOM in the
// Elements panel, a console evaluation in the app, a breakpoint that stops it.
// The cases share one control panel, one browser and its attach, which is
// what costs: each case leaves the browser attached to the running app,
// and the one that kills the browser comes last. A case that fails half-way
// takes its browser with it, so that nothing it left waiting answers into
// the next case, which starts another.
class tst_BrowserInspector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void browserInspectsTheRunningApp();
    void browserAndLegacyDebuggerTogether();
    void legacyDebuggerSeesTheBrowsersBreak();
    void legacyDebuggerStepsFromTheBrowsersBreak();
    void browserOpenedAtALegacyBreakShowsAndResumesIt();
    void browserThatGoesAtABreakLetsTheAppRun();

private:
    // Starts the browser on the inspector page and connects to it; skips
    // the test when no display-less browser can start.
    bool startBrowser(quint16 serverPort);
    void stopBrowser();
    int ticks() const { return m_ticks.requests().size(); }
    // The program's objects with the app under inspection running.
    std::unique_ptr<TorvalineControlPanel> panelWithClock();
    // Writes the app under inspection; returns its config.xml.
    QString writeClockApp();
    bool interfaceReady();
    // Types the expression into the console prompt; true once the console
    // shows the answer.
    bool consoleAnswers(const QString &expression, const QString &answer);
    // Sets a breakpoint on the tick line from the interface and calls
    // atBreak once the app stands there. The app's own thread then waits in
    // the engine, so atBreak and what follows it run from events.
    void breakInTick(TorvalineControlPanel &panel, const std::function<void()> &atBreak);
    // Takes the tick breakpoint away, from the interface and from the
    // engine; its promise keeps the test waiting until the engine has heard.
    QString removeTickBreakpoint() const;

    QTemporaryDir m_dir;
    QString m_programFolder;
    HttpFixture m_ticks;
    HeadlessChromium m_browser;
    BrowserControl *m_control = nullptr;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TorvalineControlPanel> m_panel;
    std::function<void()> m_waitForBreak;
    // The engine's name of the tick breakpoint.
    QString m_tickBreakpointId;
};

void tst_BrowserInspector::initTestCase()
{
    const QString source = qEnvironmentVariable("KORDANE_SOURCE_DIR") + QStringLiteral("/resources/files");
    m_programFolder = m_dir.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(m_programFolder));
    for (const QString &entry : QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry != QLatin1String("launchKeyboard.sh"))
            QVERIFY(QFile::link(source + QLatin1Char('/') + entry, m_programFolder + QLatin1Char('/') + entry));
    }
    Platform::setProgramFolder(m_programFolder);
    QVERIFY(m_ticks.listen());

    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_panel = panelWithClock();
    QVERIFY(m_panel);
    HttpServer *server = m_panel->debugAgent()->httpServer();
    QVERIFY(m_panel->debugAgent()->openApp().isOpen());
    if (!startBrowser(server->serverPort()))
        QSKIP(kNoBrowser);
    QTRY_VERIFY_WITH_TIMEOUT(server->inspectorSocket()->isAttached(), kOutsideProcessWaitMs);
}

void tst_BrowserInspector::init()
{
    if (!m_panel->debugAgent()->openApp().isOpen())
        QVERIFY(m_panel->openWebAppChecked(writeClockApp()));
    HttpServer *server = m_panel->debugAgent()->httpServer();
    // A failed case ended the browser, which the socket may not have heard
    // of yet.
    if (!m_browser.isRunning() || !server->inspectorSocket()->isAttached()) {
        stopBrowser();
        QVERIFY(startBrowser(server->serverPort()));
    }
    QTRY_VERIFY_WITH_TIMEOUT(server->inspectorSocket()->isAttached(), kOutsideProcessWaitMs);
}

void tst_BrowserInspector::cleanup()
{
    if (!QTest::currentTestFailed())
        return;
    stopBrowser();
    // The failed case may have closed the app just now: the engine finishes
    // closing its page in tasks it posts, which run before the next opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void tst_BrowserInspector::cleanupTestCase()
{
    stopBrowser();
    m_panel.reset();
    m_dialogs.reset();
}

void tst_BrowserInspector::stopBrowser()
{
    m_browser.stop();
}

bool tst_BrowserInspector::startBrowser(quint16 serverPort)
{
    if (!m_browser.start(
            QStringLiteral("http://127.0.0.1:%1/qrc/debug-agent/remote-inspector/inspector.html").arg(serverPort)))
        return false;
    m_control = m_browser.control();
    return true;
}

std::unique_ptr<TorvalineControlPanel> tst_BrowserInspector::panelWithClock()
{
    auto *record = new StartupParameters;
    record->httpPort = 0;
    record->chromePort = 0;
    auto panel = std::make_unique<TorvalineControlPanel>(record);
    if (!panel->isConstructed() || !panel->openWebAppChecked(writeClockApp())
        || !QTest::qWaitFor([this] { return ticks() > 3; }, kOutsideProcessWaitMs))
        return nullptr;
    return panel;
}

QString tst_BrowserInspector::writeClockApp()
{
    const QString appFolder = m_dir.filePath(QStringLiteral("clock"));
    QDir().mkpath(appFolder);
    QFile config(appFolder + QStringLiteral("/config.xml"));
    config.open(QIODevice::WriteOnly);
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<widget xmlns=\"http://www.w3.org/ns/widgets\" id=\"clock\" version=\"1.0\">\n"
                 "  <name>Tick Clock</name>\n  <content src=\"index.html\"/>\n"
                 "  <feature name=\"veskline://api.vesk/Tamsar/1.0\"/>\n</widget>\n");
    QFile page(appFolder + QStringLiteral("/index.html"));
    page.open(QIODevice::WriteOnly);
    page.write(kPage);
    QFile script(appFolder + QStringLiteral("/main.js"));
    script.open(QIODevice::WriteOnly);
    script.write(QString::fromLatin1(kMainScript).arg(m_ticks.url(QString()).toString()).toUtf8());
    return config.fileName();
}

bool tst_BrowserInspector::interfaceReady()
{
    return QTest::qWaitFor(
        [this] {
            return m_control
                ->evaluate(onInterface(QStringLiteral("return !!(w.WebInspector && w.WebInspector.domTreeManager);")))
                .toBool();
        },
        kOutsideProcessWaitMs);
}

bool tst_BrowserInspector::consoleAnswers(const QString &expression, const QString &answer)
{
    m_control->evaluate(onInterface(QStringLiteral("w.WebInspector.showConsoleTab();"
                                                   "w.WebInspector.quickConsole.prompt.text = %1;"
                                                   "w.WebInspector.quickConsole.prompt.focus(); return true;")
                                        .arg(QString::fromUtf8(QJsonDocument(QJsonArray{expression}).toJson(
                                                 QJsonDocument::Compact))
                                                 .mid(1)
                                                 .chopped(1))));
    m_control->pressEnter();
    return QTest::qWaitFor(
        [&] {
            return m_control
                ->evaluate(onInterface(QStringLiteral("var log = w.document.querySelector('.console-messages');"
                                                      "return log ? log.textContent : '';")))
                .toString()
                .contains(answer);
        },
        20000);
}

void tst_BrowserInspector::breakInTick(TorvalineControlPanel &panel, const std::function<void()> &atBreak)
{
    const QString scriptUrl
        = panel.phoneChrome()->currentPage()->mainFrame()->url().resolved(QUrl("main.js")).toString();
    const QString setBreakpoint = onInterface(
        QStringLiteral("w.WebInspector.showDebuggerTab();"
                       "w.tickBreakpoint = new w.WebInspector.Breakpoint({url: '%1', lineNumber: %2});"
                       "w.WebInspector.debuggerManager.addBreakpoint(w.tickBreakpoint); return true;")
            .arg(scriptUrl)
            .arg(kTickLine));
    m_tickBreakpointId = QStringLiteral("%1:%2:0").arg(scriptUrl).arg(kTickLine);
    m_waitForBreak = [this, atBreak] {
        m_control->evaluate(onInterface(QStringLiteral("return w.WebInspector.debuggerManager.paused;")),
                            [this, atBreak](const QJsonValue &paused) {
                                if (paused.toBool())
                                    atBreak();
                                else
                                    QTimer::singleShot(50, this, m_waitForBreak);
                            });
    };
    m_control->evaluate(setBreakpoint, [this](const QJsonValue &) { m_waitForBreak(); });
}

QString tst_BrowserInspector::removeTickBreakpoint() const
{
    // The interface sets a new breakpoint, takes it away and sets it again;
    // a removal in between leaves the engine the third step's. So the
    // engine is told by name as well, after the interface's messages: they
    // reach the engine in order over its socket.
    return QStringLiteral("w.WebInspector.debuggerManager.removeBreakpoint(w.tickBreakpoint);"
                          "return new Promise(function (done) {"
                          " w.DebuggerAgent.setBreakpointsActive(true, function () {"
                          " w.DebuggerAgent.removeBreakpoint(%1, function () { done(true); }); }); });")
        .arg(QString::fromUtf8(QJsonDocument(QJsonArray{m_tickBreakpointId}).toJson(QJsonDocument::Compact))
                 .mid(1)
                 .chopped(1));
}

void tst_BrowserInspector::browserInspectsTheRunningApp()
{
    TorvalineControlPanel &panel = *m_panel;
    HttpServer *server = panel.debugAgent()->httpServer();
    QVERIFY(interfaceReady());

    // The Elements panel shows the app's document.
    m_control->evaluate(onInterface(QStringLiteral("w.WebInspector.showElementsTab(); return true;")));
    QTRY_VERIFY_WITH_TIMEOUT(m_control
                                 ->evaluate(onInterface(QStringLiteral(
                                     "var tree = w.document.querySelector('.tree-outline.dom');"
                                     "return !!tree && tree.textContent.indexOf('clock-list') >= 0;")))
                                 .toBool(),
                             20000);

    // A click selects a node in the tree and the arrow keys move on from it;
    // the interface goes on working.
    const QJsonObject title
        = m_control
              ->evaluate(onInterface(QStringLiteral(
                  "var rows = Array.from(w.document.querySelectorAll('.tree-outline.dom li'));"
                  "var box = rows.find(function (row) { return row.textContent.indexOf('clock-title') >= 0; })"
                  ".getBoundingClientRect(); return {x: box.left + 60, y: box.top + box.height / 2};")))
              .toObject();
    m_control->click(QPointF(title.value("x").toDouble(), title.value("y").toDouble()));
    const QString selectedNode = onInterface(QStringLiteral(
        "if (w.document.querySelector('.uncaught-exception-sheet')) return 'internal error';"
        "var row = w.document.querySelector('.tree-outline.dom li.selected'); return row ? row.textContent : '';"));
    QTRY_VERIFY_WITH_TIMEOUT(m_control->evaluate(selectedNode).toString().contains(QStringLiteral("clock-title")),
                             kOutsideProcessWaitMs);
    m_control->pressDown();
    QTRY_VERIFY_WITH_TIMEOUT(m_control->evaluate(selectedNode).toString().contains(QStringLiteral("clock-list")),
                             kOutsideProcessWaitMs);

    // A console evaluation, typed into the prompt, answers with the app's value.
    QVERIFY(consoleAnswers(QStringLiteral("clockName + ':' + typeof tick"), QStringLiteral("tick-clock-42:function")));

    // The Debugger tab lists the app's script.
    const QString debuggerList = onInterface(QStringLiteral(
        "w.WebInspector.showDebuggerTab();"
        "return w.WebInspector.tabBrowser.selectedTabContentView.navigationSidebarPanel.element.innerText;"));
    QTRY_VERIFY_WITH_TIMEOUT(m_control->evaluate(debuggerList).toString().contains(QStringLiteral("main.js")),
                             kOutsideProcessWaitMs);
    // The list starts below the tab's own buttons, not under them.
    QVERIFY(m_control
                ->evaluate(onInterface(QStringLiteral(
                    "var panel = w.document.querySelector('.sidebar > .panel.navigation.debugger');"
                    "return panel.querySelector(':scope > .content').getBoundingClientRect().top"
                    " >= panel.querySelector(':scope > .navigation-bar').getBoundingClientRect().bottom;")))
                .toBool());

    // A breakpoint set in the browser stops the app: no tick reaches the
    // test's server while it stands.
    bool paused = false;
    int ticksAtBreak = -1;
    int ticksLater = -1;
    bool resumed = false;
    breakInTick(panel, [&] {
        paused = true;
        ticksAtBreak = ticks();
        // A tick would come every 100 ms if the app ran.
        QTimer::singleShot(1000, this, [&] {
            ticksLater = ticks();
            m_control->evaluate(onInterface(QStringLiteral("w.WebInspector.debuggerManager.breakpointsEnabled = false;"
                                                           "w.WebInspector.debuggerManager.resume(); return true;")),
                                [&](const QJsonValue &) { resumed = true; });
        });
    });
    QTRY_VERIFY_WITH_TIMEOUT(resumed, kOutsideProcessWaitMs);
    QVERIFY(paused);
    QCOMPARE(ticksLater, ticksAtBreak);

    // With the breakpoints off the app runs on.
    const int before = ticks();
    QTRY_VERIFY_WITH_TIMEOUT(ticks() > before + 3, kOutsideProcessWaitMs);
    // The next cases start without it: the engine's breakpoints are shared
    // by every debugger, and a legacy one switches them all on.
    QVERIFY(m_control
                ->evaluate(onInterface(
                    QStringLiteral("w.WebInspector.debuggerManager.removeBreakpoint(w.tickBreakpoint);"
                                   "w.WebInspector.debuggerManager.breakpointsEnabled = true;"
                                   "return w.WebInspector.debuggerManager.breakpoints.length === 0;")))
                .toBool());

    // A reload shows the new page in the interface.
    const QString elementsText = onInterface(QStringLiteral(
        "w.WebInspector.showElementsTab(); var tree = w.document.querySelector('.tree-outline.dom');"
        "return tree ? tree.textContent : '';"));
    QHash<QString, QString> interfaceRequests;
    QStringList fetchedAgain;
    m_control->onEvent([&](const QString &method, const QJsonObject &params) {
        const QString id = params.value("requestId").toString();
        const QString url = params.value("request").toObject().value("url").toString();
        if (method == QLatin1String("Network.requestWillBeSent") && url.contains(QLatin1String("/qrc/")))
            interfaceRequests.insert(id, url);
        else if (method == QLatin1String("Network.loadingFinished") && interfaceRequests.contains(id)
                 && params.value("encodedDataLength").toDouble() > 0)
            fetchedAgain.append(interfaceRequests.value(id));
    });
    QVERIFY(m_control->call(QStringLiteral("Network.enable")));
    const auto editPage = [this](const QByteArray &list) {
        QFile source(m_dir.filePath(QStringLiteral("clock/index.html")));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(QByteArray(kPage).replace("clock-list", list));
    };
    // The developer edits the app's page and reloads: the page reloads under
    // the interface, which stays open and shows it.
    editPage("reloaded-list");
    panel.refreshClicked();
    QTRY_VERIFY_WITH_TIMEOUT(m_control->evaluate(elementsText).toString().contains(QStringLiteral("reloaded-list")),
                             kOutsideProcessWaitMs);
    QVERIFY2(interfaceRequests.isEmpty(), qPrintable(QStringList(interfaceRequests.values()).join(QLatin1Char(' '))));
    // An edit of config.xml opens the app anew. The interface opens again
    // from the browser's cache: none of its files comes over the wire.
    writeClockApp();
    editPage("reopened-list");
    panel.refreshClicked();
    QTRY_VERIFY_WITH_TIMEOUT(m_control->evaluate(elementsText).toString().contains(QStringLiteral("reopened-list")),
                             kOutsideProcessWaitMs);
    QVERIFY(m_control->call(QStringLiteral("Network.disable")));
    m_control->onEvent(nullptr);
    QVERIFY(interfaceRequests.size() > 100);
    QVERIFY2(fetchedAgain.isEmpty(), qPrintable(fetchedAgain.join(QLatin1Char(' '))));

    // Closing the app detaches the interface, which says so and waits;
    // the next app is inspected without a hand on the browser.
    QVERIFY(panel.requests().close());
    const QString status = QStringLiteral("document.getElementById('status').textContent");
    QTRY_VERIFY_WITH_TIMEOUT(
        m_control->evaluate(status).toString().startsWith(QStringLiteral("Detached: The web app was closed.")),
        kOutsideProcessWaitMs);
    QVERIFY(panel.openWebAppChecked(writeClockApp()));
    QTRY_VERIFY_WITH_TIMEOUT(server->inspectorSocket()->isAttached(), kOutsideProcessWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_control->evaluate(elementsText).toString().contains(QStringLiteral("clock-list")),
                             kOutsideProcessWaitMs);

    // The browser goes and the inspector window is opened and closed
    // meanwhile; a browser that comes back inspects the app again.
    stopBrowser();
    QTRY_VERIFY_WITH_TIMEOUT(!server->inspectorSocket()->isAttached(), kOutsideProcessWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!panel.inspectorWindow()->isRemoteDebugging(), kOutsideProcessWaitMs);
    panel.webInspectorClicked();
    QVERIFY(panel.inspectorWindow()->isVisible());
    // It shows the engine's own interface again, not the back-end page.
    QTRY_COMPARE_WITH_TIMEOUT(frontendUrl(panel), QUrl(QStringLiteral("qrc:/webkit/inspector/UserInterface/Main.html")),
                              kOutsideProcessWaitMs);
    panel.webInspectorClicked();
    QVERIFY(startBrowser(server->serverPort()));
    QTRY_VERIFY_WITH_TIMEOUT(server->inspectorSocket()->isAttached(), kOutsideProcessWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_control->evaluate(elementsText).toString().contains(QStringLiteral("clock-list")),
                             kOutsideProcessWaitMs);
}

void tst_BrowserInspector::browserAndLegacyDebuggerTogether()
{
    TorvalineControlPanel &panel = *m_panel;
    QVERIFY(interfaceReady());

    // A legacy debugger attaches beside the browser; each gets its own
    // answers, and its detach leaves the browser attached.
    const quint16 chromePort = panel.debugAgent()->chromeServer()->serverPort();
    QSemaphore legacyAttached;
    QSemaphore browserChecked;
    QString legacyValue;
    int attachResult = -1;
    int detachResult = -1;
    std::unique_ptr<QThread> legacy(QThread::create([&] {
        LegacyDebugClient client;
        if (!client.connectTo(chromePort))
            return;
        client.sendV8("{\"command\":\"attach\"}");
        attachResult = client.reply(QStringLiteral("attach")).value("result").toInt(-1);
        legacyValue = client.request("evaluate", {{"expression", "clockName + '/' + typeof tick"}, {"global", true}})
                          .value("body")
                          .toObject()
                          .value("value")
                          .toString();
        legacyAttached.release();
        browserChecked.tryAcquire(1, kOutsideProcessWaitMs);
        client.sendV8("{\"command\":\"detach\"}");
        detachResult = client.reply(QStringLiteral("detach")).value("result").toInt(-1);
    }));
    legacy->start();
    // The thread uses this function's locals: it ends before they do, also
    // when a check below fails. Its detach is answered from this thread's
    // events, which run meanwhile; each of its waits ends by itself.
    const auto joinLegacy = qScopeGuard([&] {
        browserChecked.release();
        while (!legacy->isFinished())
            QTest::qWait(10);
    });
    QTRY_VERIFY_WITH_TIMEOUT(legacyAttached.available() == 1, kOutsideProcessWaitMs);
    QCOMPARE(attachResult, 0);
    QCOMPARE(legacyValue, QStringLiteral("tick-clock-42/function"));
    QVERIFY(panel.inspectorWindow()->isDebuggerConnected());
    QVERIFY(consoleAnswers(QStringLiteral("'browser:' + clockName"), QStringLiteral("\"browser:tick-clock-42\"")));
    browserChecked.release();
    QTRY_VERIFY_WITH_TIMEOUT(legacy->isFinished(), kOutsideProcessWaitMs);
    QCOMPARE(detachResult, 0);

    QTRY_VERIFY_WITH_TIMEOUT(!panel.inspectorWindow()->isDebuggerConnected(), kOutsideProcessWaitMs);
    QVERIFY(panel.inspectorWindow()->isRemoteDebugging());
    QVERIFY(panel.debugAgent()->httpServer()->inspectorSocket()->isAttached());
    QVERIFY(consoleAnswers(QStringLiteral("'after:' + clockName"), QStringLiteral("\"after:tick-clock-42\"")));
}

void tst_BrowserInspector::legacyDebuggerSeesTheBrowsersBreak()
{
    TorvalineControlPanel &panel = *m_panel;
    QVERIFY(interfaceReady());
    const quint16 chromePort = panel.debugAgent()->chromeServer()->serverPort();
    const QString paused = onInterface(QStringLiteral("return w.WebInspector.debuggerManager.paused;"));

    // While the browser holds the app at its breakpoint, a legacy debugger
    // attaches: it learns that the page is paused, its detach leaves the
    // browser's break standing, and its continue is the browser's too.
    struct Seen {
        int attach = -1;
        bool versionRunning = true;
        QJsonObject suspend;
        QString topFunction;
        int detach = -1;
        bool runningAfterDetach = true;
        bool continued = false;
        QByteArray error;
    } seen;
    std::unique_ptr<QThread> legacy;
    breakInTick(panel, [&] {
        // The breakpoint goes first, or the app would stop at the next tick.
        m_control->evaluate(onInterface(removeTickBreakpoint()),
                            [&](const QJsonValue &) {
            legacy.reset(QThread::create([&] {
                LegacyDebugClient client;
                if (!client.connectTo(chromePort))
                    return;
                client.sendV8("{\"command\":\"attach\"}");
                seen.attach = client.reply(QStringLiteral("attach")).value("result").toInt(-1);
                seen.versionRunning = client.request("version").value("running").toBool(true);
                seen.suspend = client.request("suspend");
                seen.topFunction = client.request("backtrace", {{"inlineRefs", true}})
                                       .value("body").toObject().value("frames").toArray().at(0).toObject()
                                       .value("func").toObject().value("name").toString();
                client.sendV8("{\"command\":\"detach\"}");
                seen.detach = client.reply(QStringLiteral("detach")).value("result").toInt(-1);
                // Attached again, it finds the page still paused.
                client.sendV8("{\"command\":\"attach\"}");
                client.reply(QStringLiteral("attach"));
                seen.runningAfterDetach = client.request("version").value("running").toBool(true);
                seen.continued = client.request("continue").value("running").toBool();
                seen.error = client.error();
                client.sendV8("{\"command\":\"detach\"}");
                client.reply(QStringLiteral("detach"));
            }));
            legacy->start();
        });
    });
    // The page stands until someone resumes it, and this thread's checks run
    // only once it does: when the legacy debugger did not, the browser does.
    BrowserBackstop backstop(m_control, legacy);
    QTRY_VERIFY_WITH_TIMEOUT(legacy && legacy->isFinished(), 2 * kOutsideProcessWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(backstop.settled(), 2 * BrowserBackstop::HearingWaitMs);
    backstop.stop();
    QCOMPARE(seen.attach, 0);
    QVERIFY(!seen.versionRunning);
    QVERIFY2(seen.suspend.value("success").toBool() && !seen.suspend.value("running").toBool(true),
             QJsonDocument(seen.suspend).toJson());
    QCOMPARE(seen.topFunction, QStringLiteral("tick"));
    QCOMPARE(seen.detach, 0);
    QVERIFY(!seen.runningAfterDetach);
    QVERIFY(seen.continued);
    QVERIFY2(seen.error.isEmpty(), seen.error);
    QVERIFY2(!backstop.browserResumed(), "The browser still showed the app paused after the legacy debugger's continue");
    // The browser hears of the legacy debugger's continue, and the app runs.
    QTRY_VERIFY_WITH_TIMEOUT(!m_control->evaluate(paused).toBool(), kOutsideProcessWaitMs);
    const int before = ticks();
    QTRY_VERIFY_WITH_TIMEOUT(ticks() > before + 3, kOutsideProcessWaitMs);
}

void tst_BrowserInspector::legacyDebuggerStepsFromTheBrowsersBreak()
{
    TorvalineControlPanel &panel = *m_panel;
    QVERIFY(interfaceReady());
    const quint16 chromePort = panel.debugAgent()->chromeServer()->serverPort();

    // While the browser holds the app at its breakpoint, a legacy debugger
    // attaches and steps over: the app goes one statement on and stops
    // there for both, until the legacy debugger runs on.
    struct Seen {
        QJsonObject step;
        QJsonObject stop;
        int topLine = -1;
        bool pausedAfterStep = false;
        bool continued = false;
        QByteArray error;
    } seen;
    std::unique_ptr<QThread> legacy;
    breakInTick(panel, [&] {
        m_control->evaluate(onInterface(removeTickBreakpoint()),
                            [&](const QJsonValue &) {
            legacy.reset(QThread::create([&] {
                LegacyDebugClient client;
                if (!client.connectTo(chromePort))
                    return;
                client.sendV8("{\"command\":\"attach\"}");
                client.reply(QStringLiteral("attach"));
                client.request("version");
                client.request("backtrace", {{"inlineRefs", true}});
                seen.step = client.request("continue", {{"stepaction", "next"}, {"stepcount", 1}});
                seen.stop = client.event(QStringLiteral("break")).value("body").toObject();
                seen.topLine = client.request("backtrace", {{"inlineRefs", true}})
                                   .value("body").toObject().value("frames").toArray().at(0).toObject()
                                   .value("line").toInt(-1);
                seen.pausedAfterStep = onProgramThread([this] { return m_panel->debugAgent()->isPaused(); });
                seen.continued = client.request("continue").value("running").toBool();
                seen.error = client.error();
                client.sendV8("{\"command\":\"detach\"}");
                client.reply(QStringLiteral("detach"));
            }));
            legacy->start();
        });
    });
    // This thread's checks run once the app runs again: should the legacy
    // debugger not resume it, the browser does.
    BrowserBackstop backstop(m_control, legacy);
    QTRY_VERIFY_WITH_TIMEOUT(legacy && legacy->isFinished(), 2 * kOutsideProcessWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(backstop.settled(), 2 * BrowserBackstop::HearingWaitMs);
    backstop.stop();
    QVERIFY2(seen.step.value("success").toBool(), QJsonDocument(seen.step).toJson());
    QCOMPARE(seen.stop.value("sourceLine").toInt(-1), kTickLine + 1);
    QCOMPARE(seen.topLine, kTickLine + 1);
    QVERIFY(seen.pausedAfterStep);
    QVERIFY(seen.continued);
    QVERIFY(!backstop.browserResumed());
    QVERIFY2(seen.error.isEmpty(), seen.error);
    const int before = ticks();
    QTRY_VERIFY_WITH_TIMEOUT(ticks() > before + 3, kOutsideProcessWaitMs);
}

void tst_BrowserInspector::browserOpenedAtALegacyBreakShowsAndResumesIt()
{
    TorvalineControlPanel &panel = *m_panel;
    QVERIFY(interfaceReady());
    const quint16 chromePort = panel.debugAgent()->chromeServer()->serverPort();

    // A legacy debugger holds the app at its breakpoint; then the developer
    // opens the browser's inspector (here: loads it again). It shows the
    // break in tick and resumes it, for the legacy debugger too.
    std::atomic<bool> atBreak{false};
    std::atomic<bool> runningAfterBrowser{false};
    QString stoodAt;
    QSemaphore browserDone;
    std::unique_ptr<QThread> legacy(QThread::create([&] {
        LegacyDebugClient client;
        if (!client.connectTo(chromePort))
            return;
        client.sendV8("{\"command\":\"attach\"}");
        client.reply(QStringLiteral("attach"));
        const QJsonObject set = client.request(
            "setbreakpoint", {{"type", "script"}, {"target", "main.js"}, {"line", kTickLine}, {"enabled", true}});
        client.event(QStringLiteral("break"));
        client.request("clearbreakpoint", {{"breakpoint", set.value("body").toObject().value("breakpoint")}});
        atBreak = true;
        // The browser's resume reaches the page over the browser's own
        // socket, which may be after the browser has told the test.
        if (browserDone.tryAcquire(1, kOutsideProcessWaitMs)) {
            QElapsedTimer sinceResume;
            sinceResume.start();
            while (!(runningAfterBrowser = client.request("version").value("running").toBool())
                   && !sinceResume.hasExpired(kOutsideProcessWaitMs))
                QThread::msleep(50);
        }
        // Should the browser not resume the app, this debugger does, and
        // tells where the app stood.
        if (!runningAfterBrowser) {
            const QJsonObject top = client.request("backtrace", {{"inlineRefs", true}})
                                        .value("body").toObject().value("frames").toArray().at(0).toObject();
            stoodAt = QStringLiteral("The app stood in %1, line %2")
                          .arg(top.value("func").toObject().value("name").toString())
                          .arg(top.value("line").toInt(-1));
            client.request("continue");
        }
        client.sendV8("{\"command\":\"detach\"}");
        client.reply(QStringLiteral("detach"));
    }));
    const auto joinLegacy = qScopeGuard([&] {
        browserDone.release();
        while (!legacy->isFinished())
            QTest::qWait(10);
    });
    // The browser is driven from events: while the app stands at the break
    // this thread runs them in the engine's loop, not the checks below.
    // The page that is left for the reload answers until it goes; it is
    // marked, so that only the new interface's answer counts. That one
    // shows the break and resumes it in one step.
    const QString showAndResume = QStringLiteral(
        "(function (w) { if (window.leftForReload || !w || !w.WebInspector || !w.WebInspector.debuggerManager)"
        " return ''; var manager = w.WebInspector.debuggerManager;"
        " if (!manager.paused || !manager.activeCallFrame) return '';"
        " var shown = manager.activeCallFrame.functionName; manager.resume(); return shown; })"
        "((document.getElementById('frontend') || {}).contentWindow)");
    QString shown;
    bool reloaded = false;
    bool resumed = false;
    bool asking = false;
    QTimer browser;
    connect(&browser, &QTimer::timeout, this, [&] {
        if (!atBreak || asking || resumed)
            return;
        asking = true;
        if (!reloaded) {
            m_control->evaluate(QStringLiteral("window.leftForReload = true;"
                                               "setTimeout(function () { location.reload(); }, 0); true"),
                                [&](const QJsonValue &) {
                reloaded = true;
                asking = false;
            });
            return;
        }
        m_control->evaluate(showAndResume, [&](const QJsonValue &function) {
            shown = function.toString();
            asking = false;
            if (shown.isEmpty())
                return;
            resumed = true;
            browserDone.release();
        });
    });
    legacy->start();
    browser.start(50);
    QTRY_VERIFY_WITH_TIMEOUT(legacy->isFinished(), 2 * kOutsideProcessWaitMs);
    browser.stop();
    QCOMPARE(shown, QStringLiteral("tick"));
    QVERIFY(resumed);
    QVERIFY2(runningAfterBrowser, qPrintable(stoodAt));
    const int before = ticks();
    QTRY_VERIFY_WITH_TIMEOUT(ticks() > before + 3, kOutsideProcessWaitMs);
    QVERIFY(interfaceReady());
}

// Kills the shared browser: the last case.
void tst_BrowserInspector::browserThatGoesAtABreakLetsTheAppRun()
{
    TorvalineControlPanel &panel = *m_panel;
    QVERIFY(interfaceReady());

    // The browser ends while the app stands at its breakpoint: what it had
    // switched on goes with it, and the app runs on.
    bool browserGone = false;
    breakInTick(panel, [&] {
        m_browser.kill();
        browserGone = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(browserGone, kOutsideProcessWaitMs);
    const int before = ticks();
    QTRY_VERIFY_WITH_TIMEOUT(ticks() > before + 3, kOutsideProcessWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!panel.debugAgent()->httpServer()->inspectorSocket()->isAttached(),
                             kOutsideProcessWaitMs);
}

QTEST_MAIN(tst_BrowserInspector)
#include "tst_browserinspector.moc"
