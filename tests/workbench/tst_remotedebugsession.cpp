/*
 * Plays complete debugger sessions from a second thread against a full control panel on the
 * program's thread. A typical test opens a small app, connects, attaches, asks for the scripts,
 * brings the page to a stop, inspects it, lets it go on and detaches. The app writes a running
 * count into its page title, and that count tells a running page from a stopped one. Code inside
 * runLegacyDebugger() is on the client's thread and reaches the panel through onProgramThread();
 * code after it is back on the program's thread. A semaphore shared by both threads paces messages
 * that are sent in two parts.
 */
#include "tests/common/DebugWebApp.h"
#include "tests/common/LegacyDebugClient.h"
#include "core/Platform.h"
#include "widgets/ScriptedDialogs.h"
#include "core/StartupParameters.h"
#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "engine/debugger/ChromeRequestHandler.h"
#include "engine/debugger/ChromeServer.h"
#include "engine/debugger/DebugAgent.h"
#include "runtime/BrinWidgetManager.h"
#include "workbench/ParentInspector.h"
#include "workbench/TorvalineControlPanel.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <atomic>
#include <memory>

// A legacy Chrome-protocol debugger against the real control panel, its
// debug agent and the web app's page on the phone, through the debug
// back-end page in the engine's inspector: every step of a session, byte for
// byte as the real clients send it. The debugger runs on a thread of its own
// and looks at the program through calls on the program's thread.
class tst_RemoteDebugSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void attachWithoutAppFailsAtOnce();
    void fullSession();
    void arraysAndTheGlobalScopeAsTheRealClientReadsThem();
    void disconnectOfPausedClientResumesAndReleasesHeldReload();
    void commandsWithoutAttachAreAnswered();
    void codeWithoutUrlIsAScript_data();
    void codeWithoutUrlIsAScript();
    void breakpointsKeepTheirOwnNumbersAndTargets();
    void inlineScriptsAddedAtRunTimeAreScriptsOfTheirOwn();
    void valuesAsV8WritesThem();
    void catchScopesAndSteppingOverAThrow();
    void suspendOfABusyPageIsAnsweredInTime();

private:
    bool openApp(const QString &name, bool platformApp = true);
    // Connects the client so that each message reaches the server in two reads.
    bool connectClient(LegacyDebugClient &client);
    void attach(LegacyDebugClient &client);
    // The count in the page's title, or -1 without a page. It is called from the program's thread
    // in openApp() and from the client's thread during a session.
    int pageTicks();
    bool isPaused();
    // The break event's body, and the top frame of the backtrace that follows.
    QJsonObject waitForBreak(LegacyDebugClient &client);
    QJsonObject topFrame(LegacyDebugClient &client);
    // The breakpoints of the next break event.
    static QJsonArray waitForBreakpoints(LegacyDebugClient &client);

    // One folder for the whole run, so each test gives its app a name of its own.
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TorvalineControlPanel> m_panel;
    // Released on the program's thread when the server's socket has data, and acquired on the
    // client's thread between the two parts of a message.
    QSemaphore m_serverRead;
};

void tst_RemoteDebugSession::initTestCase()
{
    // Has to come before the first panel, which init() builds.
    Platform::setProgramFolder(qEnvironmentVariable("KORDANE_PROGRAM_DIR"));
}

void tst_RemoteDebugSession::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    auto *record = new StartupParameters;
    // Port 0 lets the system pick a free port, so runs side by side do not collide.
    // connectClient() asks the server which port it got.
    record->httpPort = 0;
    record->chromePort = 0;
    m_panel = std::make_unique<TorvalineControlPanel>(record);
    QVERIFY(m_panel->isConstructed());
}

void tst_RemoteDebugSession::cleanup()
{
    // The panel goes first, while the scripted dialogs that were set up before it still exist.
    m_panel.reset();
    // The engine ends an inspector's front end in tasks of its own. No
    // application loop may end here: the engine's timers die with the
    // application's aboutToQuit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(0);
    m_dialogs.reset();
}

// Runs on the program's thread before the client starts. False if the panel refuses the app or the
// page does not tick in time. Waiting for a count above 2 shows that the page's timer repeats, not
// just that the page has loaded.
bool tst_RemoteDebugSession::openApp(const QString &name, bool platformApp)
{
    if (!m_panel->openWebAppChecked(DebugWebApp::write(m_dir.filePath(name), platformApp)))
        return false;
    return QTest::qWaitFor([this] { return pageTicks() > 2; }, LegacyDebugClient::WaitMs);
}

// Called on the client's thread. It connects first, then finds the server's end of the connection
// among the children of the agent's request handler and listens to it. False means that the
// connection failed or that no such socket was found, in which case the split sending would not be
// paced.
bool tst_RemoteDebugSession::connectClient(LegacyDebugClient &client)
{
    const quint16 port = onProgramThread([this] { return m_panel->debugAgent()->chromeServer()->serverPort(); });
    if (!client.connectTo(port))
        return false;
    const bool watched = onProgramThread([this] {
        ChromeRequestHandler *handler = m_panel->debugAgent()->chromeFrontend();
        auto *serverSocket = handler ? handler->findChild<QTcpSocket *>() : nullptr;
        // The socket is also the context object, so the slot runs on the program's thread and the
        // connection ends with the socket.
        if (serverSocket)
            connect(serverSocket, &QTcpSocket::readyRead, serverSocket, [this] { m_serverRead.release(); });
        return serverSocket != nullptr;
    });
    // Holds the second part back until the server has seen data from the first, so that the two do
    // not melt into one read. After a second without a signal the client sends anyway.
    client.betweenFragments = [this] {
        m_serverRead.tryAcquire(1, 1000);
    };
    // Drops signals left over from earlier messages. Otherwise an old one would satisfy the wait
    // at once and the second part would follow too early.
    client.beforeMessage = [this] { m_serverRead.tryAcquire(m_serverRead.available()); };
    return watched;
}

void tst_RemoteDebugSession::attach(LegacyDebugClient &client)
{
    client.sendV8("{\"command\":\"attach\"}");
    // Result 0 is the back end's own answer: the answer time-out reports 1.
    const QJsonObject reply = client.reply(QStringLiteral("attach"));
    // The whole object is compared, so an additional field would fail as well as a wrong result.
    QCOMPARE(reply, QJsonObject({{"command", "attach"}, {"result", 0}}));
}

int tst_RemoteDebugSession::pageTicks()
{
    const auto ticks = [this] {
        QWebPage *page = m_panel->phoneChrome()->currentPage();
        // The count is the second word of the title: a title of one word followed by "7" gives 7,
        // and a title without a second word gives 0.
        return page ? page->mainFrame()->title().section(QLatin1Char(' '), 1).toInt() : -1;
    };
    return onProgramThread(ticks);
}

bool tst_RemoteDebugSession::isPaused()
{
    return onProgramThread([this] { return m_panel->debugAgent()->isPaused(); });
}

QJsonObject tst_RemoteDebugSession::waitForBreak(LegacyDebugClient &client)
{
    // Missing members turn into an empty object, so without a break event the caller's comparison
    // fails on empty values rather than on a bad access.
    return client.event(QStringLiteral("break")).value("body").toObject();
}

QJsonArray tst_RemoteDebugSession::waitForBreakpoints(LegacyDebugClient &client)
{
    // The numbers of the breakpoints that caused the stop, in an array that is empty if the event
    // names none.
    return client.event(QStringLiteral("break")).value("body").toObject().value("breakpoints").toArray();
}

// Sends a new backtrace request, so it makes sense only while the page is stopped. With no frames
// the result is an empty object.
QJsonObject tst_RemoteDebugSession::topFrame(LegacyDebugClient &client)
{
    const QJsonObject backtrace = client.request("backtrace", {{"inlineRefs", true}});
    return backtrace.value("body").toObject().value("frames").toArray().at(0).toObject();
}

void tst_RemoteDebugSession::attachWithoutAppFailsAtOnce()
{
    // A new panel shows the default page, which is not an app, so there is nothing to attach to.
    QVERIFY(BrinWidgetManager::instance()->isDefaultPageOpened());
    QVERIFY(runLegacyDebugger([this](LegacyDebugClient &client) {
        QVERIFY(connectClient(client));
        // The time matters because an attach that merely timed out also reports a result other
        // than 0. Only an answer before the time-out shows that it was refused.
        QElapsedTimer clock;
        clock.start();
        client.sendV8("{\"command\":\"attach\"}");
        const QJsonObject reply = client.reply(QStringLiteral("attach"));
        QCOMPARE(reply.value("command").toString(), QStringLiteral("attach"));
        QVERIFY(reply.value("result").toInt() != 0);
        // Refused, not left to the answer time-out.
        QVERIFY(clock.elapsed() < ChromeRequestHandler::AnswerTimeoutMs);
    }));
    QVERIFY(!m_panel->inspectorWindow()->isDebuggerConnected());
    // The connected flag was never set, so it is checked at once. Remote mode was entered for the
    // attempt and is left in the event loop, so that check waits.
    QTRY_VERIFY_WITH_TIMEOUT(!m_panel->inspectorWindow()->isRemoteDebugging(), LegacyDebugClient::WaitMs);
}

// The steps depend on each other. The count read at the first stop is the expected value of
// several later ones, the handles come from earlier answers, and the breakpoints of steps 6 and 7
// are cleared in step 17. Lines are counted from zero.
void tst_RemoteDebugSession::fullSession()
{
    QVERIFY(openApp(QStringLiteral("app")));
    ParentInspector *inspector = m_panel->inspectorWindow();
    // Read on the program's thread on each call, so it can be polled from the client's thread.
    const auto debuggerConnected = [inspector] { return onProgramThread([inspector] { return inspector->isDebuggerConnected(); }); };

    QVERIFY(runLegacyDebugger([&](LegacyDebugClient &client) {
        QVERIFY(connectClient(client));

        // STEP 1 version, STEP 2 list_tabs: answered by the server itself.
        client.sendDevTools("{\"command\":\"version\"}");
        const QJsonObject version = client.reply(QStringLiteral("version"));
        // The default of -1 keeps a missing result from passing as 0, which here means success.
        QCOMPARE(version.value("result").toInt(-1), 0);
        QCOMPARE(version.value("data"), QJsonValue("0.1"));
        client.sendDevTools("{\"command\":\"list_tabs\"}");
        const QJsonArray tabs = client.reply(QStringLiteral("list_tabs")).value("data").toArray();
        QCOMPARE(tabs.size(), 1);
        // A tab is a pair of number and address; the app is tab 1 and its address is the
        // manifest's.
        QCOMPARE(tabs.at(0).toArray().at(0), QJsonValue(1));
        QVERIFY(tabs.at(0).toArray().at(1).toString().endsWith(QStringLiteral("config.xml")));

        // STEP 3 attach: the panel enters remote mode only once it succeeded.
        QVERIFY(!debuggerConnected());
        attach(client);
        // The answer to the attach can reach the client before the panel has changed over, so the
        // state is polled.
        QTRY_VERIFY_WITH_TIMEOUT(debuggerConnected(), LegacyDebugClient::WaitMs);
        // Read in a single call, so mode and buttons are seen at the same moment. Refreshing and
        // opening the local inspector are off while a debugger is attached.
        QVERIFY(onProgramThread([this] {
            return m_panel->inspectorWindow()->isRemoteDebugging() && !m_panel->refreshButton->isEnabled()
                && !m_panel->webInspectorButton->isEnabled();
        }));

        // STEP 4 the V8 version, which tells that the page runs.
        const QJsonObject v8 = client.request("version");
        QVERIFY(v8.value("success").toBool());
        QVERIFY(v8.value("running").toBool());
        QVERIFY(!v8.value("body").toObject().value("V8Version").toString().isEmpty());

        // STEP 5 scripts: main.js with its source, and a context record for it.
        const QJsonObject scripts = client.request("scripts", {{"types", 4}, {"includeSource", true}});
        QVERIFY(scripts.value("success").toBool());
        QJsonObject mainScript;
        for (const QJsonValue &script : scripts.value("body").toArray()) {
            if (script.toObject().value("name").toString().endsWith(QStringLiteral("/main.js")))
                mainScript = script.toObject();
            // No script may come without a name here, since the debugger finds sources by it. The
            // record is printed if one does.
            QVERIFY2(!script.toObject().value("name").toString().isEmpty(), QJsonDocument(script.toObject()).toJson());
        }
        QVERIFY2(!mainScript.isEmpty(), QJsonDocument(scripts).toJson());
        QVERIFY(mainScript.value("source").toString().startsWith(QStringLiteral("var counter = 0;\nfunction add")));
        // A script refers to its context by number. The context itself is a record in the answer's
        // refs with that number as its handle, and it has to carry data.
        const int contextRef = mainScript.value("context").toObject().value("ref").toInt();
        bool contextFound = false;
        for (const QJsonValue &ref : scripts.value("refs").toArray())
            contextFound |= ref.toObject().value("handle").toInt() == contextRef
                && ref.toObject().value("type").toString() == QStringLiteral("context")
                && !ref.toObject().value("data").isNull();
        QVERIFY(contextFound);
        // The name exactly as the back end reports it. It serves as the breakpoint's target and is
        // expected again in the break event and the backtrace.
        const QString mainUrl = mainScript.value("name").toString();

        // STEP 6 setbreakpoint by URL (sent with "\/"), STEP 7 by the bare name.
        const QJsonObject byUrl = client.request("setbreakpoint", {{"type", "script"},
                                                                   {"target", mainUrl},
                                                                   {"line", DebugWebApp::TickCallLine},
                                                                   {"enabled", true}});
        QVERIFY2(byUrl.value("success").toBool(), QJsonDocument(byUrl).toJson());
        const int tickBreakpoint = byUrl.value("body").toObject().value("breakpoint").toInt();
        const QJsonObject byName = client.request("setbreakpoint", {{"line", DebugWebApp::AddFirstLine},
                                                                    {"type", "script"},
                                                                    {"enabled", true},
                                                                    {"target", "main.js"}});
        QVERIFY2(byName.value("success").toBool(), QJsonDocument(byName).toJson());
        const int addBreakpoint = byName.value("body").toObject().value("breakpoint").toInt();
        // Both targets lead to main.js, one by address and one by bare name, yet each breakpoint
        // has a positive number of its own by which it can be cleared.
        QVERIFY(tickBreakpoint > 0 && addBreakpoint > 0 && tickBreakpoint != addBreakpoint);
        // Breaking every few times is not supported: refused, not ignored.
        const QJsonObject counted = client.request(
            "setbreakpoint", {{"type", "script"}, {"target", "main.js"}, {"line", 1}, {"ignoreCount", 2}});
        QVERIFY(!counted.value("success").toBool());
        QVERIFY2(counted.value("message").toString().contains(QStringLiteral("not supported")),
                 QJsonDocument(counted).toJson());
        const QJsonObject flags = client.request("flags", {{"flags", QJsonArray{QJsonObject{
                                                                {"name", "breakOnCaughtException"}, {"value", true}}}}});
        QVERIFY(!flags.value("success").toBool());
        QVERIFY(flags.value("message").toString().contains(QStringLiteral("not supported")));

        // STEP 8 the break event at the tick's breakpoint; the page stops.
        QJsonObject breakBody = waitForBreak(client);
        // The breakpoint in tick() was set first, and its line runs before add() is entered, so
        // this stop comes first and names that breakpoint alone.
        QCOMPARE(breakBody.value("sourceLine").toInt(), DebugWebApp::TickCallLine);
        QCOMPARE(breakBody.value("breakpoints").toArray(), QJsonArray({tickBreakpoint}));
        QCOMPARE(breakBody.value("script").toObject().value("name").toString(), mainUrl);
        QVERIFY(isPaused());
        // The page stands before add() has run, so the title still shows the old counter. If it
        // says 7, a is 7 in step 11, a + b is 8 in step 13 and the global counter is still 7 in
        // step 14.
        const int ticksAtBreak = pageTicks();

        // STEP 9 backtrace: frame 0 in tick() with its line, text and script.
        const QJsonObject backtrace = client.request("backtrace", {{"inlineRefs", true}});
        QVERIFY2(backtrace.value("success").toBool(), client.error());
        QVERIFY(!backtrace.value("running").toBool());
        const QJsonArray frames = backtrace.value("body").toObject().value("frames").toArray();
        QVERIFY(frames.size() >= 1);
        const QJsonObject frame = frames.at(0).toObject();
        QCOMPARE(frame.value("index").toInt(-1), 0);
        QCOMPARE(frame.value("func").toObject().value("name").toString(), QStringLiteral("tick"));
        QCOMPARE(frame.value("line").toInt(), DebugWebApp::TickCallLine);
        // The line's text comes with its indentation.
        QCOMPARE(frame.value("sourceLineText").toString(), QStringLiteral("    counter = add(counter, 1);"));
        // As with the context in step 5, the frame holds a number and the script's record is found
        // in the refs by its handle.
        const int scriptRef = frame.value("script").toObject().value("ref").toInt();
        bool scriptFound = false;
        for (const QJsonValue &ref : backtrace.value("refs").toArray())
            scriptFound |= ref.toObject().value("handle").toInt() == scriptRef
                && ref.toObject().value("name").toString() == mainUrl;
        QVERIFY(scriptFound);
        // In V8's numbering 1 is a local scope and 0 the global one. The innermost scope comes
        // first.
        QCOMPARE(frame.value("scopes").toArray().at(0).toObject().value("type").toInt(), 1);
        // The receiver is the function's "this", which is the window for a function called
        // plainly. A lookup answers with an object keyed by the handles written as text, so the
        // number is converted before it is used as a key.
        const int receiver = frame.value("receiver").toObject().value("ref").toInt();
        const QJsonObject window = client.request("lookup", {{"handles", QJsonArray{receiver}}});
        QVERIFY2(window.value("success").toBool(), client.error());
        QCOMPARE(window.value("body").toObject().value(QString::number(receiver)).toObject().value("className").toString(),
                 QStringLiteral("Window"));

        // STEP 10 step in: into add(), on its first statement as V8 stops,
        // not on its header.
        int seq = client.sendDebuggerCommand("continue", {{"stepaction", "in"}, {"stepcount", 1}});
        // The answer says that the page runs; the new stop comes afterwards as an event of its
        // own.
        QVERIFY(client.response(seq).value("running").toBool());
        breakBody = waitForBreak(client);
        QCOMPARE(breakBody.value("sourceLine").toInt(), DebugWebApp::AddFirstLine);
        const QJsonObject addFrame = topFrame(client);
        QCOMPARE(addFrame.value("func").toObject().value("name").toString(), QStringLiteral("add"));
        // One global scope, as V8 has it.
        int globals = 0;
        // Each comparison adds 0 or 1, which counts the global scopes. More than one would show
        // the same variables twice.
        for (const QJsonValue &scopeRef : addFrame.value("scopes").toArray())
            globals += scopeRef.toObject().value("type").toInt() == 0;
        QCOMPARE(globals, 1);

        // STEP 11 scope 0 of frame 0: add's locals a, b and sum.
        const QJsonObject scope = client.request("scope", {{"frameNumber", 0}, {"number", 0}});
        QVERIFY2(scope.value("success").toBool(), client.error());
        QCOMPARE(scope.value("body").toObject().value("type").toInt(), 1);
        // Maps each local's name to its handle. The properties carry only these numbers; the
        // values are in the refs, where the loop below finds the one for a.
        QMap<QString, int> locals;
        for (const QJsonValue &property :
             scope.value("body").toObject().value("object").toObject().value("properties").toArray())
            locals.insert(property.toObject().value("name").toString(), property.toObject().value("ref").toInt());
        QVERIFY2(locals.contains("a") && locals.contains("b") && locals.contains("sum"),
                 qPrintable(QStringList(locals.keys()).join(',')));
        QJsonObject aValue;
        for (const QJsonValue &ref : scope.value("refs").toArray()) {
            if (ref.toObject().value("handle").toInt() == locals.value("a"))
                aValue = ref.toObject();
        }
        QCOMPARE(aValue.value("type").toString(), QStringLiteral("number"));
        // a is the counter that was passed in, so it equals the count shown when the page stopped.
        QCOMPARE(aValue.value("value").toInt(-1), ticksAtBreak);

        // STEP 12 lookup of b's handle.
        const QJsonObject lookup = client.request("lookup", {{"handles", QJsonArray{locals.value("b")}}});
        QVERIFY(lookup.value("success").toBool());
        const QJsonObject bValue = lookup.value("body").toObject().value(QString::number(locals.value("b"))).toObject();
        // tick() calls add(counter, 1), so b is 1.
        QCOMPARE(bValue.value("value").toInt(), 1);

        // STEP 13 evaluate in the frame, STEP 14 globally; a throw fails.
        const QJsonObject inFrame = client.request("evaluate", {{"expression", "a + b"}, {"frame", 0}});
        QVERIFY2(inFrame.value("success").toBool(), QJsonDocument(inFrame).toJson());
        QCOMPARE(inFrame.value("body").toObject().value("value").toInt(-1), ticksAtBreak + 1);
        const QJsonObject global =
            client.request("evaluate", {{"expression", "typeof add + '/' + counter"}, {"global", true}});
        // tick() assigns the counter only when add() returns, so the global one has not changed
        // yet. With a count of 7 the text is "function/7".
        QCOMPARE(global.value("body").toObject().value("value").toString(),
                 QStringLiteral("function/%1").arg(ticksAtBreak));
        // An object comes complete: its prototype and constructor are among
        // the refs, an object among its properties is looked up.
        const QJsonObject object =
            client.request("evaluate", {{"expression", "({x: 1, list: [2, 'three'], f: add})"}, {"global", true}});
        QVERIFY2(object.value("success").toBool(), client.error());
        // Indexes the answer's records by handle, so that references can be followed without
        // another request.
        QMap<int, QJsonObject> refs;
        for (const QJsonValue &ref : object.value("refs").toArray())
            refs.insert(ref.toObject().value("handle").toInt(), ref.toObject());
        const QJsonObject objectMirror = object.value("body").toObject();
        // Follows one step: from the named field of the object to its number and from there to the
        // record. A missing field gives 0 and with it, as a rule, an empty record.
        const auto referenced = [&refs, &objectMirror](const char *field) {
            return refs.value(objectMirror.value(QLatin1String(field)).toObject().value("ref").toInt());
        };
        QCOMPARE(referenced("protoObject").value("className").toString(), QStringLiteral("Object"));
        QCOMPARE(referenced("constructorFunction").value("name").toString(), QStringLiteral("Object"));
        // A plain object has no prototype property of its own, and that is sent as a record of
        // type "undefined" rather than left out.
        QCOMPARE(referenced("prototypeObject").value("type").toString(), QStringLiteral("undefined"));
        QMap<QString, int> members;
        for (const QJsonValue &property : objectMirror.value("properties").toArray())
            members.insert(property.toObject().value("name").toString(), property.toObject().value("ref").toInt());
        QCOMPARE(refs.value(members.value("x")).value("value").toInt(), 1);
        // One lookup can ask for several handles; the answer holds one member for each.
        const QJsonObject lookedUp = client.request("lookup", {{"handles", QJsonArray{members.value("list"), members.value("f")}}});
        QVERIFY2(lookedUp.value("success").toBool(), client.error());
        const QJsonObject list = lookedUp.value("body").toObject().value(QString::number(members.value("list"))).toObject();
        QCOMPARE(list.value("className").toString(), QStringLiteral("Array"));
        const QJsonObject function = lookedUp.value("body").toObject().value(QString::number(members.value("f"))).toObject();
        QCOMPARE(function.value("name").toString(), QStringLiteral("add"));
        // A function's line is its header, one above its first statement, where stepping in
        // stopped.
        QCOMPARE(function.value("line").toInt(-1), DebugWebApp::AddFirstLine - 1);
        // The object was made by an evaluated expression, but its function still points to
        // main.js, by the number that step 5 gave.
        QCOMPARE(function.value("scriptId").toInt(-1), mainScript.value("id").toInt());

        const QJsonObject thrown = client.request("evaluate", {{"expression", "noSuchName"}, {"frame", 0}});
        // An expression that throws is answered as a failure with the error's text. The page stays
        // at its stop.
        QVERIFY(!thrown.value("success").toBool());
        QVERIFY(thrown.value("message").toString().contains(QStringLiteral("noSuchName")));

        // STEP 15 step over: to add's return line.
        seq = client.sendDebuggerCommand("continue", {{"stepaction", "next"}, {"stepcount", 1}});
        QVERIFY(client.response(seq).value("success").toBool());
        QCOMPARE(waitForBreak(client).value("sourceLine").toInt(), DebugWebApp::AddReturnLine);

        // STEP 16 step out: back in tick().
        seq = client.sendDebuggerCommand("continue", {{"stepaction", "out"}, {"stepcount", 1}});
        QVERIFY(client.response(seq).value("success").toBool());
        waitForBreak(client);
        // Only the function is checked, not the line within tick() at which the step ends.
        QCOMPARE(topFrame(client).value("func").toObject().value("name").toString(), QStringLiteral("tick"));

        // STEP 17 clearbreakpoint of both, STEP 18 continue: the page runs again.
        for (int id : {tickBreakpoint, addBreakpoint}) {
            // Both have to go before the page continues, or the next tick would stop it again.
            const QJsonObject cleared = client.request("clearbreakpoint", {{"breakpoint", id}});
            QVERIFY(cleared.value("success").toBool());
            QCOMPARE(cleared.value("body").toObject().value("breakpoint").toInt(), id);
        }
        // A number that no breakpoint has is refused.
        QVERIFY(!client.request("clearbreakpoint", {{"breakpoint", 999}}).value("success").toBool());
        seq = client.sendDebuggerCommand("continue");
        QVERIFY(client.response(seq).value("running").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!isPaused(), LegacyDebugClient::WaitMs);
        // With 7 at the stop the count has to pass 9. Several complete ticks without a stop show
        // that neither breakpoint is still in force.
        QTRY_VERIFY_WITH_TIMEOUT(pageTicks() > ticksAtBreak + 2, LegacyDebugClient::WaitMs);

        // STEP 19 suspend: the page stops at its next statement, not on a
        // function's header, then goes on.
        seq = client.sendDebuggerCommand("suspend");
        QVERIFY(client.response(seq).value("success").toBool());
        breakBody = waitForBreak(client);
        QVERIFY(isPaused());
        // Stopping on a header would give a text that begins with "function".
        QVERIFY2(!breakBody.value("sourceLineText").toString().startsWith(QStringLiteral("function")),
                 QJsonDocument(breakBody).toJson());
        const int ticksAtSuspend = pageTicks();
        seq = client.sendDebuggerCommand("continue");
        QVERIFY(client.response(seq).value("success").toBool());
        // One more tick is enough here: no breakpoint is left that could stop the page.
        QTRY_VERIFY_WITH_TIMEOUT(pageTicks() > ticksAtSuspend, LegacyDebugClient::WaitMs);

        // An unknown command is answered, not ignored.
        QVERIFY(!client.request("nonsense").value("success").toBool());

        // STEP 20 detach: answered, the panel leaves remote mode, the page runs on.
        client.sendV8("{\"command\":\"detach\"}");
        QCOMPARE(client.reply(QStringLiteral("detach")), QJsonObject({{"command", "detach"}, {"result", 0}}));
        QTRY_VERIFY_WITH_TIMEOUT(!debuggerConnected(), LegacyDebugClient::WaitMs);
        // Read after the debugger has gone and compared with a later count, which shows that the
        // page was left running.
        const int ticksAtDetach = pageTicks();
        QTRY_VERIFY_WITH_TIMEOUT(pageTicks() > ticksAtDetach + 2, LegacyDebugClient::WaitMs);

        // Every reply was framed as the clients read it, and nothing came that
        // the session did not ask for.
        QVERIFY2(client.error().isEmpty(), client.error());
        // These messages were not taken by any wait above. A running page may still cause the four
        // kinds allowed here; another kind would mean a stray or repeated answer.
        for (const LegacyDebugClient::Message &message : client.aside()) {
            const QString event = message.body.value("data").toObject().value("event").toString();
            QVERIFY2(event == QStringLiteral("break") || event == QStringLiteral("console")
                         || event == QStringLiteral("afterCompile")
                         || message.body.value("command").toString() == QStringLiteral("evaluate_javascript"),
                     QJsonDocument(message.body).toJson());
            QCOMPARE(message.headers.value("Destination"), QByteArray("3"));
        }
    }));
    // The client's thread has ended, so the panel is read directly again. The inspector is back in
    // local mode, the button works and the app is still open.
    QTRY_VERIFY_WITH_TIMEOUT(!inspector->isRemoteDebugging(), LegacyDebugClient::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->refreshButton->isEnabled(), LegacyDebugClient::WaitMs);
    QVERIFY(!BrinWidgetManager::instance()->isDefaultPageOpened());
}

namespace {
// Array elements have numbers as names, so 0 becomes "0" and shares one map with names such as
// "length". If a name comes twice, the later property replaces the earlier one. Getters, setters
// and property types are dropped.
QMap<QString, QJsonObject> byName(const QList<LegacyDebugClient::Property> &properties)
{
    QMap<QString, QJsonObject> values;
    for (const LegacyDebugClient::Property &property : properties)
        values.insert(property.name.isDouble() ? QString::number(property.name.toInt()) : property.name.toString(),
                      property.value);
    return values;
}
} // namespace

void tst_RemoteDebugSession::arraysAndTheGlobalScopeAsTheRealClientReadsThem()
{
    QVERIFY(openApp(QStringLiteral("arrays")));
    QVERIFY(runLegacyDebugger([&](LegacyDebugClient &client) {
        QVERIFY(connectClient(client));
        attach(client);
        client.request("scripts", {{"includeSource", false}});
        // The number is kept so that the breakpoint can be cleared before the page continues.
        const int breakpoint = client.request("setbreakpoint", {{"type", "script"}, {"target", "main.js"},
                                                                {"line", DebugWebApp::TickCallLine}})
                                   .value("body").toObject().value("breakpoint").toInt();
        waitForBreak(client);

        // The global scope, opened as the client asks for it (inline
        // references): every variable with what it shows, without a lookup.
        int global = -1;
        for (const QJsonValue &scope : topFrame(client).value("scopes").toArray()) {
            if (scope.toObject().value("type").toInt() == 0)
                global = scope.toObject().value("index").toInt();
        }
        // Scope 0 is the function's local scope, so the global one has a higher index. It also
        // fails if no global scope was found and the index is still -1.
        QVERIFY(global > 0);
        const QJsonObject scope =
            client.request("scope", {{"frameNumber", 0}, {"number", global}, {"inlineRefs", true}});
        QVERIFY2(scope.value("success").toBool(), client.error());
        const QMap<QString, QJsonObject> globals = byName(
            client.properties(scope.value("body").toObject().value("object").toObject(), scope.value("refs").toArray()));
        // The count of lookups is still zero after the properties were read, so each value was in
        // the answer itself.
        QCOMPARE(client.lookups(), 0);
        // A window has far more than the app's own variables, so a short list would mean that it
        // was cut.
        QVERIFY2(globals.size() > 100, qPrintable(QStringList(globals.keys()).join(',')));
        QCOMPARE(globals.value("counter").value("type").toString(), QStringLiteral("number"));
        QCOMPARE(globals.value("add").value("type").toString(), QStringLiteral("function"));
        QCOMPARE(globals.value("numbers").value("className").toString(), QStringLiteral("Array"));
        QVERIFY(!globals.contains("__proto__"));

        // An array of 1,000: every element by its number, and its length,
        // both inline and looked up by a client that asks for bare handles.
        const QJsonObject evaluated =
            client.request("evaluate", {{"expression", "numbers"}, {"global", true}, {"inlineRefs", true}});
        QVERIFY2(evaluated.value("success").toBool(), client.error());
        const QJsonObject lookedUp = client.request(
            "lookup", {{"handles", QJsonArray{globals.value("numbers").value("ref")}}, {"inlineRefs", false}});
        QVERIFY2(lookedUp.value("success").toBool(), client.error());
        const QString numbersRef = QString::number(globals.value("numbers").value("ref").toInt());
        // Pairs each form of the same array, evaluated and looked up, with the refs of its own
        // answer, so that one loop checks both.
        const QList<QPair<QJsonObject, QJsonArray>> arrays{
            {evaluated.value("body").toObject(), evaluated.value("refs").toArray()},
            {lookedUp.value("body").toObject().value(numbersRef).toObject(), lookedUp.value("refs").toArray()}};
        for (const auto &array : arrays) {
            const QList<LegacyDebugClient::Property> elements = client.properties(array.first, array.second);
            QCOMPARE(LegacyDebugClient::arrayLength(elements), 1000);
            const QMap<QString, QJsonObject> values = byName(elements);
            // A thousand elements and "length" make 1001 entries. Element n holds twice its index,
            // so 999 gives 1998, and a shifted or missing element would show.
            QCOMPARE(values.size(), 1001);
            // Element 0 really is 0, so -1 as default tells it from a missing value.
            QCOMPARE(values.value("0").value("value").toInt(-1), 0);
            QCOMPARE(values.value("999").value("value").toInt(), 1998);
            QCOMPARE(values.value("length").value("value").toInt(), 1000);
        }

        // A nested array: its elements are arrays, looked up by handle.
        const QJsonObject nested =
            client.request("evaluate", {{"expression", "nested"}, {"global", true}, {"inlineRefs", true}});
        const QList<LegacyDebugClient::Property> outer =
            client.properties(nested.value("body").toObject(), nested.value("refs").toArray());
        QCOMPARE(LegacyDebugClient::arrayLength(outer), 2);
        // The second element is an array too. Its handle is asked for in a request of its own, as
        // a debugger does when the user opens it.
        const int secondRef = byName(outer).value("1").value("ref").toInt();
        const QJsonObject second = client.request("lookup", {{"handles", QJsonArray{secondRef}}})
                                       .value("body").toObject().value(QString::number(secondRef)).toObject();
        QCOMPARE(second.value("className").toString(), QStringLiteral("Array"));
        // No refs are handed over, so the elements have to resolve from the properties themselves
        // or by further requests.
        const QList<LegacyDebugClient::Property> middle = client.properties(second, QJsonArray());
        QCOMPARE(LegacyDebugClient::arrayLength(middle), 2);
        QCOMPARE(byName(middle).value("0").value("value").toString(), QStringLiteral("a"));
        const QList<LegacyDebugClient::Property> inner = client.properties(byName(middle).value("1"), QJsonArray());
        QCOMPARE(LegacyDebugClient::arrayLength(inner), 3);
        // Third level down: the inner array is the second element of the second element, it has
        // three elements and the last one is 5.
        QCOMPARE(byName(inner).value("2").value("value").toInt(), 5);

        // Cleared before continuing, so the page does not stop again during the detach.
        QVERIFY(client.request("clearbreakpoint", {{"breakpoint", breakpoint}}).value("success").toBool());
        QVERIFY(client.request("continue").value("running").toBool());
        client.sendV8("{\"command\":\"detach\"}");
        QCOMPARE(client.reply(QStringLiteral("detach")).value("result").toInt(-1), 0);
        QVERIFY2(client.error().isEmpty(), client.error());
    }));
}

void tst_RemoteDebugSession::disconnectOfPausedClientResumesAndReleasesHeldReload()
{
    QVERIFY(openApp(QStringLiteral("paused")));
    QWebPage *pausedPage = m_panel->phoneChrome()->currentPage();
    // Created on the program's thread before the session, so it sees any load from here on. The
    // client's thread reads it through onProgramThread().
    QSignalSpy loads(pausedPage->mainFrame(), &QWebFrame::loadStarted);
    QVERIFY(runLegacyDebugger([&](LegacyDebugClient &client) {
        QVERIFY(connectClient(client));
        attach(client);
        client.request("scripts", {{"includeSource", false}});
        QVERIFY(client.request("setbreakpoint", {{"type", "script"}, {"target", "main.js"}, {"line", DebugWebApp::TickTitleLine}})
                    .value("success")
                    .toBool());
        waitForBreak(client);
        QVERIFY(isPaused());

        // A reload while the page stands at the break waits; the panel answers.
        QVERIFY(onProgramThread([this] {
            // The click has to return although the page's script is held at the break. An enabled
            // panel shows that it is not stuck waiting for the reload.
            m_panel->refreshClicked();
            return m_panel->isEnabled();
        }));
        // No load has started, so the reload is being held back.
        QCOMPARE(onProgramThread([&loads] { return loads.size(); }), 0);
        // The debugger goes without a detach.
    }));
    // The page resumes, the held reload runs and the session is over.
    QTRY_VERIFY_WITH_TIMEOUT(!m_panel->debugAgent()->isPaused(), LegacyDebugClient::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_panel->inspectorWindow()->isDebuggerConnected(), LegacyDebugClient::WaitMs);
    // A reload may load into the same page or put a new one in its place, and either counts. The
    // old pointer is only compared, not followed, as the page may be gone by now.
    QTRY_VERIFY_WITH_TIMEOUT(loads.size() > 0 || m_panel->phoneChrome()->currentPage() != pausedPage, LegacyDebugClient::WaitMs);
    // A count above 1 shows that the page runs its timer after the reload.
    QTRY_VERIFY_WITH_TIMEOUT(pageTicks() > 1, LegacyDebugClient::WaitMs);
}

void tst_RemoteDebugSession::commandsWithoutAttachAreAnswered()
{
    QVERIFY(runLegacyDebugger([this](LegacyDebugClient &client) {
        QVERIFY(connectClient(client));
        const int seq = client.sendDebuggerCommand("backtrace", {{"inlineRefs", true}});
        const QJsonObject response = client.response(seq);
        // Compared with an explicit false, so a missing member does not pass as a failure.
        QCOMPARE(response.value("success"), QJsonValue(false));
        // The refusal names the command that was sent and was found by its number, so the client
        // can match it to its request.
        QCOMPARE(response.value("command").toString(), QStringLiteral("backtrace"));
        // Nothing was attached: the detach is a failure, not a success.
        client.sendV8("{\"command\":\"detach\"}");
        QCOMPARE(client.reply(QStringLiteral("detach")).value("result").toInt(-1), 1);
        QVERIFY2(client.error().isEmpty(), client.error());
    }));
}

void tst_RemoteDebugSession::codeWithoutUrlIsAScript_data()
{
    // The code starts from a timer, so the evaluation is answered before the page stops, and the
    // closing 1 is its plain result. The doubled backslashes leave "\n" for the page's script,
    // which turns it into line breaks inside the string.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("line");
    // Each starts code without a URL that stops on its second line.
    QTest::newRow("eval") << "setTimeout(function () { eval('var e = 1;\\ndebugger;\\ne = 2;'); }, 0); 1" << 1;
    // The engine compiles a new Function's body under a header line of its own.
    QTest::newRow("new Function") << "setTimeout(new Function('var f = 1;\\ndebugger;\\nf = 2;'), 0); 1" << 2;
    QTest::newRow("the debugger's own function")
        << "window.madeHere = function () {\n    debugger;\n};\nsetTimeout(function () { madeHere(); }, 0); 1" << 1;
}

void tst_RemoteDebugSession::codeWithoutUrlIsAScript()
{
    QFETCH(QString, expression);
    QFETCH(int, line);
    QVERIFY(openApp(QStringLiteral("eval")));
    QVERIFY(runLegacyDebugger([&](LegacyDebugClient &client) {
        QVERIFY(connectClient(client));
        attach(client);
        client.request("scripts", {{"includeSource", false}});
        QVERIFY(client.request("evaluate", {{"expression", expression}, {"global", true}}).value("success").toBool());

        // The stop is reported, in a script of its own that the debugger was told of.
        const QJsonObject breakBody = waitForBreak(client);
        QCOMPARE(breakBody.value("sourceLine").toInt(), line);
        // Without an address the number is all that identifies the script, so the event, the
        // backtrace and the list have to agree on it.
        const int scriptId = breakBody.value("script").toObject().value("id").toInt();
        QVERIFY2(scriptId > 0, QJsonDocument(breakBody).toJson());
        QVERIFY(isPaused());
        bool compiled = false;
        // The compile events came before the break, while the client waited for something else, so
        // they are found among the messages it put aside.
        for (const LegacyDebugClient::Message &message : client.aside()) {
            const QJsonObject data = message.body.value("data").toObject();
            if (data.value("event").toString() == QStringLiteral("afterCompile")) {
                const QJsonObject script = data.value("body").toObject().value("script").toObject();
                // Compilation type 1 is V8's mark for code that came from an evaluation. Both
                // conditions have to hold for the same event.
                compiled |= script.value("id").toInt() == scriptId && script.value("compilationType").toInt() == 1;
            }
        }
        QVERIFY(compiled);

        // Every frame names its script (the client fails on one without).
        const QJsonObject backtrace = client.request("backtrace", {{"inlineRefs", true}});
        QVERIFY2(backtrace.value("success").toBool(), client.error());
        QVERIFY2(client.error().isEmpty(), client.error());
        const QJsonObject top = backtrace.value("body").toObject().value("frames").toArray().at(0).toObject();
        QCOMPARE(top.value("sourceLineText").toString().trimmed(), QStringLiteral("debugger;"));
        QJsonObject topScript;
        for (const QJsonValue &ref : backtrace.value("refs").toArray()) {
            if (ref.toObject().value("handle") == top.value("script").toObject().value("ref"))
                topScript = ref.toObject();
        }
        QCOMPARE(topScript.value("id").toInt(), scriptId);
        // The name is left out altogether, not sent as an empty text.
        QVERIFY(!topScript.contains("name"));

        // It is listed with its source.
        const QJsonObject listed = client.request("scripts", {{"ids", QJsonArray{scriptId}}, {"includeSource", true}});
        // Asking by number returns exactly that script and not the rest of the page's.
        QCOMPARE(listed.value("body").toArray().size(), 1);
        QVERIFY(listed.value("body").toArray().at(0).toObject().value("source").toString().contains("debugger;"));

        // And the page runs on once the debugger lets it.
        const int ticks = pageTicks();
        QVERIFY(client.request("continue").value("running").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(pageTicks() > ticks + 2, LegacyDebugClient::WaitMs);
        QVERIFY2(client.error().isEmpty(), client.error());
        client.sendV8("{\"command\":\"detach\"}");
        QCOMPARE(client.reply(QStringLiteral("detach")).value("result").toInt(-1), 0);
    }));
}

void tst_RemoteDebugSession::breakpointsKeepTheirOwnNumbersAndTargets()
{
    // Besides main.js, a script the page loads only when asked: its
    // function's body on line 1.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("targets"))));
    // Written into the folder that openApp() uses next, under the same name, so the page can load
    // it by its bare file name.
    QFile later(m_dir.filePath(QStringLiteral("targets/later.js")));
    QVERIFY(later.open(QIODevice::WriteOnly));
    later.write("function later() {\n    return document.title;\n}\nlater();\n");
    // Closed now so that the whole text is on disk before the page asks for it.
    later.close();
    QVERIFY(openApp(QStringLiteral("targets")));
    const QString sourceUrl = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("targets/main.js"))).toString();

    QVERIFY(runLegacyDebugger([&](LegacyDebugClient &client) {
        QVERIFY(connectClient(client));
        attach(client);
        client.request("scripts", {{"includeSource", false}});
        // Returns the answer's body, or an empty object if the breakpoint was refused. The
        // condition is sent only if there is one.
        const auto setBreakpoint = [&client](const QString &target, int line, const QString &condition) {
            QJsonObject arguments{{"type", "script"}, {"target", target}, {"line", line}, {"enabled", true}};
            if (!condition.isEmpty())
                arguments.insert(QStringLiteral("condition"), condition);
            const QJsonObject set = client.request("setbreakpoint", arguments);
            return set.value("success").toBool() ? set.value("body").toObject() : QJsonObject();
        };
        const auto hits = [&client] { return waitForBreakpoints(client); };

        // The app's source folder names main.js as the tab does; a second
        // breakpoint on the same line by name, with a condition that does not hold.
        const QJsonObject bySource = setBreakpoint(sourceUrl, DebugWebApp::TickTitleLine, QString());
        // The counter starts at zero and grows, so this condition is false on each tick and the
        // second breakpoint stays silent for now.
        const QJsonObject byName = setBreakpoint(QStringLiteral("main.js"), DebugWebApp::TickTitleLine,
                                                 QStringLiteral("counter < 0"));
        // A script not loaded yet is kept, without a place until it is.
        const QJsonObject beforeLoad = setBreakpoint(QStringLiteral("later.js"), 1, QString());
        QVERIFY(!bySource.isEmpty() && !byName.isEmpty() && !beforeLoad.isEmpty());
        // Accepted with a number but bound to no place, since no loaded script has that name yet.
        QVERIFY(beforeLoad.value("actual_locations").toArray().isEmpty());
        const int first = bySource.value("breakpoint").toInt();
        const int second = byName.value("breakpoint").toInt();
        const int third = beforeLoad.value("breakpoint").toInt();
        QVERIFY(first != second && second != third && first != third);

        // Two breakpoints share the line, but only the one whose condition holds is named.
        QCOMPARE(hits(), QJsonArray({first}));
        // Clearing one leaves the other; its condition is its own.
        QVERIFY(client.request("clearbreakpoint", {{"breakpoint", first}}).value("success").toBool());
        // Turned round, the condition holds. The next stop names the second breakpoint, so the
        // change took effect and clearing the first did not remove its neighbour.
        QVERIFY(client.request("changebreakpoint", {{"breakpoint", second}, {"condition", "counter > 0"}})
                    .value("success")
                    .toBool());
        QVERIFY(client.request("continue").value("running").toBool());
        QCOMPARE(hits(), QJsonArray({second}));
        QVERIFY(client.request("clearbreakpoint", {{"breakpoint", second}}).value("success").toBool());
        // Neither breakpoint in main.js is left, so the next stop can only be the one in later.js.
        QVERIFY(client.request("continue").value("running").toBool());

        // The page loads later.js: the kept breakpoint stops in it.
        QVERIFY(client.request("evaluate", {{"expression", "var s = document.createElement('script');"
                                                           " s.src = 'later.js'; document.head.appendChild(s); 1"},
                                            {"global", true}})
                    .value("success")
                    .toBool());
        QCOMPARE(hits(), QJsonArray({third}));
        QJsonObject scripts = client.request("scripts", {{"includeSource", false}});
        QStringList names;
        QList<int> oldIds;
        for (const QJsonValue &script : scripts.value("body").toArray()) {
            // Keeps the file name alone: the part after the last slash.
            names << script.toObject().value("name").toString().section(QLatin1Char('/'), -1);
            oldIds << script.toObject().value("id").toInt();
        }
        QVERIFY2(names.contains("later.js") && names.contains("main.js"), qPrintable(names.join(',')));
        QVERIFY(client.request("clearbreakpoint", {{"breakpoint", third}}).value("success").toBool());
        QVERIFY(client.request("continue").value("running").toBool());

        // A reload: the debugger hears that the old page's scripts are gone,
        // and the list holds only the new page's.
        QVERIFY(client.request("evaluate", {{"expression", "setTimeout(function () { location.reload(); }, 0); 1"},
                                            {"global", true}})
                    .value("success")
                    .toBool());
        QSet<int> collected;
        // Waits until each old script has been reported gone. An empty event means that none came
        // in time and ends the loop with a failure instead of running for ever. A number reported
        // twice counts once.
        while (collected.size() < oldIds.size()) {
            const QJsonObject event = client.event(QStringLiteral("scriptCollected"));
            QVERIFY2(!event.isEmpty(), qPrintable(QString::number(collected.size())));
            collected << event.value("body").toObject().value("script").toObject().value("id").toInt();
        }
        // Comparing the sets also catches a number that was not in the old list, which the size
        // alone would not show.
        QCOMPARE(collected, QSet<int>(oldIds.begin(), oldIds.end()));
        // The new page's script is announced before the list is asked for again.
        QVERIFY(!client.event(QStringLiteral("afterCompile")).isEmpty());
        scripts = client.request("scripts", {{"includeSource", false}});
        names.clear();
        for (const QJsonValue &script : scripts.value("body").toArray())
            names << script.toObject().value("name").toString().section(QLatin1Char('/'), -1);
        // later.js was added by hand and does not come back with the reload.
        QCOMPARE(names, QStringList({"main.js"}));
        QVERIFY2(client.error().isEmpty(), client.error());
        client.sendV8("{\"command\":\"detach\"}");
        QCOMPARE(client.reply(QStringLiteral("detach")).value("result").toInt(-1), 0);
    }));
}

namespace {
// Adds two inline scripts at run time, as $.globalEval and $.getScript do:
// both come from the page's URL at its first line. Each defines a function
// whose body is on line 1.
const char kTwoInlineScripts[] =
    "setTimeout(function () {\n"
    "    function addInline(code) { var s = document.createElement('script'); s.text = code;"
    " document.head.appendChild(s); document.head.removeChild(s); }\n"
    "    addInline('function earlyFn() {\\n    return \\'early\\';\\n}\\n');\n"
    "    addInline('function laterFn() {\\n    return \\'later\\';\\n}\\n');\n"
    "}, 0); 1";
} // namespace

void tst_RemoteDebugSession::inlineScriptsAddedAtRunTimeAreScriptsOfTheirOwn()
{
    // Both scripts have the same name and start at the same line, so only their numbers and
    // sources can tell them apart.
    QVERIFY(openApp(QStringLiteral("inline")));
    QVERIFY(runLegacyDebugger([&](LegacyDebugClient &client) {
        QVERIFY(connectClient(client));
        attach(client);
        client.request("scripts", {{"includeSource", false}});
        QVERIFY(client.request("evaluate", {{"expression", kTwoInlineScripts}, {"global", true}})
                    .value("success")
                    .toBool());
        // One event for each added script, both named after the page.
        for (int compiled = 0; compiled < 2; ++compiled)
            QVERIFY(client.event(QStringLiteral("afterCompile")).value("body").toObject().value("script").toObject()
                        .value("name").toString().endsWith(QStringLiteral("/index.html")));

        // Both are listed, each with an id of its own and its own source.
        const QJsonObject scripts = client.request("scripts", {{"includeSource", true}});
        QMap<QString, int> idOf;
        QSet<int> ids;
        for (const QJsonValue &script : scripts.value("body").toArray()) {
            const QString source = script.toObject().value("source").toString();
            ids << script.toObject().value("id").toInt();
            for (const QString &name : {QStringLiteral("earlyFn"), QStringLiteral("laterFn")}) {
                // The source is what links a function to its script, since the names are equal.
                if (source.startsWith("function " + name)) {
                    QVERIFY(script.toObject().value("name").toString().endsWith(QStringLiteral("/index.html")));
                    idOf.insert(name, script.toObject().value("id").toInt());
                }
            }
        }
        // A set drops repeated numbers, so equal sizes mean that no two listed scripts share one.
        QCOMPARE(ids.size(), scripts.value("body").toArray().size());
        QVERIFY2(idOf.size() == 2 && idOf.value("earlyFn") != idOf.value("laterFn"), QJsonDocument(scripts).toJson());

        // A breakpoint by id binds to that script only: laterFn runs first
        // and does not stop.
        const QJsonObject set = client.request(
            "setbreakpoint", {{"type", "scriptId"}, {"target", idOf.value("earlyFn")}, {"line", 1}, {"enabled", true}});
        QVERIFY2(set.value("success").toBool(), QJsonDocument(set).toJson());
        QVERIFY(client.request("evaluate", {{"expression", "setTimeout(function () { laterFn(); earlyFn(); }, 0); 1"},
                                            {"global", true}})
                    .value("success")
                    .toBool());
        const QJsonObject breakBody = waitForBreak(client);
        QCOMPARE(breakBody.value("script").toObject().value("id").toInt(), idOf.value("earlyFn"));
        const QJsonObject backtrace = client.request("backtrace", {{"inlineRefs", true}});
        const QJsonObject top = backtrace.value("body").toObject().value("frames").toArray().at(0).toObject();
        QCOMPARE(top.value("func").toObject().value("name").toString(), QStringLiteral("earlyFn"));
        // The text proves that the line was taken from the right source; the other script has
        // 'later' in the same place.
        QCOMPARE(top.value("sourceLineText").toString(), QStringLiteral("    return 'early';"));
        for (const QJsonValue &ref : backtrace.value("refs").toArray()) {
            if (ref.toObject().value("handle") == top.value("script").toObject().value("ref"))
                QCOMPARE(ref.toObject().value("id").toInt(), idOf.value("earlyFn"));
        }
        QVERIFY(client.request("continue").value("running").toBool());
        QVERIFY2(client.error().isEmpty(), client.error());
        client.sendV8("{\"command\":\"detach\"}");
        QCOMPARE(client.reply(QStringLiteral("detach")).value("result").toInt(-1), 0);
    }));
}

void tst_RemoteDebugSession::valuesAsV8WritesThem()
{
    QVERIFY(openApp(QStringLiteral("values")));
    QVERIFY(runLegacyDebugger([&](LegacyDebugClient &client) {
        QVERIFY(connectClient(client));
        attach(client);
        client.request("scripts", {{"includeSource", false}});
        // One pause with a getter, a DOM element, a RegExp, an Error and a
        // cyclic object in its local scope.
        QVERIFY(client.request("evaluate",
                               {{"expression",
                                 "window.valuesHere = function () {\n"
                                 "    var holder = { plain: 1 };\n"
                                 "    Object.defineProperty(holder, 'answer', { get: function () { return 42; },"
                                 " enumerable: true, configurable: true });\n"
                                 "    Object.defineProperty(holder, 'broken', { get: function () { throw new Error('no'); },"
                                 " set: function (v) {}, enumerable: true });\n"
                                 "    var element = document.createElement('div');\n"
                                 "    element.id = 'probe';\n"
                                 "    var pattern = /ab+c/gi;\n"
                                 "    var error = new Error('odd ' + 5);\n"
                                 "    var cyc = { name: 'cyc' };\n"
                                 "    cyc.child = { parent: cyc };\n"
                                 "    debugger;\n"
                                 "};\n"
                                 "setTimeout(function () { valuesHere(); }, 0); 1"},
                                {"global", true}})
                    .value("success")
                    .toBool());
        waitForBreak(client);
        const QJsonObject scope = client.request("scope", {{"frameNumber", 0}, {"number", 0}, {"inlineRefs", true}});
        QVERIFY2(scope.value("success").toBool(), client.error());
        // This version keeps whole properties with their type, getter and setter, which the helper
        // further up drops.
        const QMap<QString, LegacyDebugClient::Property> locals = LegacyDebugClient::byName(
            client.properties(scope.value("body").toObject().value("object").toObject(), scope.value("refs").toArray()));
        // A value by its inline reference or its mirror.
        const auto handleOf = [](const QJsonObject &value) {
            // A reference carries its number as "ref", a complete value as "handle". The second is
            // the default for the first, so either form works.
            return value.value("ref").toInt(value.value("handle").toInt());
        };
        const auto lookup = [&](const QJsonObject &value) {
            return client.request("lookup", {{"handles", QJsonArray{handleOf(value)}}, {"inlineRefs", false}});
        };
        // One request per call: it looks the value up, picks its record by the handle as text and
        // resolves the properties with the refs of that same answer.
        const auto propertiesOf = [&](const QJsonObject &value) {
            const QJsonObject found = lookup(value);
            const QJsonObject mirror = found.value("body").toObject().value(QString::number(handleOf(value))).toObject();
            return LegacyDebugClient::byName(client.properties(mirror, found.value("refs").toArray()));
        };

        // Accessors: property type 3 with their getter and setter; the
        // getter is not called.
        const QMap<QString, LegacyDebugClient::Property> holder = propertiesOf(locals.value("holder").value);
        QCOMPARE(holder.value("plain").value.value("value").toInt(), 1);
        // Reported as an accessor and not as 42, so looking at an object does not run the page's
        // code.
        QCOMPARE(holder.value("answer").propertyType, LegacyReplyChecker::AccessorProperty);
        QCOMPARE(holder.value("answer").getter.value("type").toString(), QStringLiteral("function"));
        // This property has no setter, which is sent as "undefined" and not left out.
        QCOMPARE(holder.value("answer").setter.value("type").toString(), QStringLiteral("undefined"));
        // This getter throws when called. The object can still be shown in full because its
        // functions are only described.
        QCOMPARE(holder.value("broken").propertyType, LegacyReplyChecker::AccessorProperty);
        QCOMPARE(holder.value("broken").getter.value("type").toString(), QStringLiteral("function"));
        QCOMPARE(holder.value("broken").setter.value("type").toString(), QStringLiteral("function"));

        // A DOM element with the properties it shows.
        const QMap<QString, LegacyDebugClient::Property> element = propertiesOf(locals.value("element").value);
        QCOMPARE(element.value("id").value.value("value").toString(), QStringLiteral("probe"));
        // Element names in an HTML document are in capitals, although the script created it with
        // "div".
        QCOMPARE(element.value("tagName").value.value("value").toString(), QStringLiteral("DIV"));

        // A RegExp and an Error by their text, inline and looked up.
        QCOMPARE(locals.value("pattern").value.value("type").toString(), QStringLiteral("regexp"));
        // The text holds the flags too. An inline reference has it as "value", the looked-up
        // record below as "text".
        QCOMPARE(locals.value("pattern").value.value("value").toString(), QStringLiteral("/ab+c/gi"));
        QCOMPARE(locals.value("error").value.value("type").toString(), QStringLiteral("error"));
        QCOMPARE(locals.value("error").value.value("value").toString(), QStringLiteral("Error: odd 5"));
        const QString patternHandle = QString::number(locals.value("pattern").value.value("ref").toInt());
        const QJsonObject pattern = lookup(locals.value("pattern").value).value("body").toObject().value(patternHandle).toObject();
        QCOMPARE(pattern.value("text").toString(), QStringLiteral("/ab+c/gi"));
        QCOMPARE(pattern.value("className").toString(), QStringLiteral("RegExp"));
        const QString errorHandle = QString::number(locals.value("error").value.value("ref").toInt());
        // The script joins 'odd ' and 5, and the error's text puts its name in front: "Error: odd
        // 5".
        QCOMPARE(lookup(locals.value("error").value).value("body").toObject().value(errorHandle).toObject().value("text").toString(),
                 QStringLiteral("Error: odd 5"));

        // One object, one handle: cyc.child.parent is cyc.
        const int cyc = handleOf(locals.value("cyc").value);
        // Two steps, each with a lookup: first into cyc, then into its child.
        const QMap<QString, LegacyDebugClient::Property> child = propertiesOf(propertiesOf(locals.value("cyc").value).value("child").value);
        QVERIFY2(client.error().isEmpty(), client.error());
        // The parent has the number that cyc had at the start. A new number on each visit would
        // let a debugger unfold the cycle without noticing that it is the same object.
        QCOMPARE(handleOf(child.value("parent").value), cyc);

        QVERIFY(client.request("continue").value("running").toBool());
        QVERIFY2(client.error().isEmpty(), client.error());
        client.sendV8("{\"command\":\"detach\"}");
        QCOMPARE(client.reply(QStringLiteral("detach")).value("result").toInt(-1), 0);
    }));
}

void tst_RemoteDebugSession::catchScopesAndSteppingOverAThrow()
{
    QVERIFY(openApp(QStringLiteral("thrower")));
    QVERIFY(runLegacyDebugger([&](LegacyDebugClient &client) {
        QVERIFY(connectClient(client));
        attach(client);
        client.request("scripts", {{"includeSource", false}});
        QVERIFY(client.request("evaluate", {{"expression", "window.inner = function () {\n"
                                                           "    throw new Error('thrown');\n"
                                                           "};\n"
                                                           "window.thrower = function () {\n"
                                                           "    var local = 1;\n"
                                                           "    try {\n"
                                                           "        debugger;\n"
                                                           "        inner();\n"
                                                           "    } catch (e) {\n"
                                                           "        var message = e.message;\n"
                                                           "        return message;\n"
                                                           "    }\n"
                                                           "};\n"
                                                           "setTimeout(function () { thrower(); }, 0); 1"},
                                            {"global", true}})
                    .value("success")
                    .toBool());
        // Lines count from zero in the evaluated text: the throw is 1, "debugger" 6, the call of
        // inner() 7, the two statements of the catch block 9 and 10, and the timer's callback 13.
        // The list starts with the stop at 6.
        QList<int> lines{waitForBreak(client).value("sourceLine").toInt()};
        // Sends one step and records where it ends. A step without a stop adds -1, so the list
        // shows which one went missing.
        const auto step = [&](const char *action) {
            client.sendDebuggerCommand("continue", {{"stepaction", action}, {"stepcount", 1}});
            lines << waitForBreak(client).value("sourceLine").toInt(-1);
        };

        // Into the function that throws, over its throw into the catch
        // block: one stop per statement.
        step("in");
        step("in");
        step("in");
        // From "debugger" at 6 to the call at 7, into inner() at 1, then over the throw straight
        // to the first statement of the catch block at 9. A second stop on the throw would make
        // the list longer.
        QCOMPARE(lines, QList<int>({6, 7, 1, 9}));

        // In the catch block the scopes are catch, local, global, as V8 has them.
        QList<int> types;
        for (const QJsonValue &scope : topFrame(client).value("scopes").toArray())
            types << scope.toObject().value("type").toInt();
        // V8 numbers the catch scope 4, the local scope 1 and the global scope 0. The catch scope
        // holds e alone, so the function's variables are looked for one scope further out.
        QCOMPARE(types, QList<int>({4, 1, 0}));
        const QJsonObject local = client.request("scope", {{"frameNumber", 0}, {"number", 1}, {"inlineRefs", true}});
        QCOMPARE(local.value("body").toObject().value("type").toInt(), 1);
        QVERIFY(LegacyDebugClient::byName(client.properties(local.value("body").toObject().value("object").toObject(),
                                                            local.value("refs").toArray()))
                    .contains("local"));

        // Over the return in the catch block once, out to the caller.
        step("next");
        step("next");
        // 10 comes once although it leaves the function, and the next stop is the caller at 13.
        QCOMPARE(lines, QList<int>({6, 7, 1, 9, 10, 13}));

        QVERIFY(client.request("continue").value("running").toBool());
        QVERIFY2(client.error().isEmpty(), client.error());
        client.sendV8("{\"command\":\"detach\"}");
        QCOMPARE(client.reply(QStringLiteral("detach")).value("result").toInt(-1), 0);
    }));
}

void tst_RemoteDebugSession::suspendOfABusyPageIsAnsweredInTime()
{
    QVERIFY(openApp(QStringLiteral("busy")));
    QVERIFY(runLegacyDebugger([&](LegacyDebugClient &client) {
        QVERIFY(connectClient(client));
        attach(client);
        // A script that holds the page, and the program with it, for 5 s.
        const int busyMs = 5000;
        // Started from a timer, so the evaluation itself is answered before the loop blocks the
        // program's thread.
        QVERIFY(client.request("evaluate", {{"expression", QStringLiteral("setTimeout(function () {"
                                                                          " var end = Date.now() + %1;"
                                                                          " while (Date.now() < end) {} }, 0); 1")
                                                                   .arg(busyMs)},
                                            {"global", true}})
                    .value("success")
                    .toBool());
        // The program's thread no longer turns: the script runs.
        QElapsedTimer busy;
        busy.start();
        // Sends a small call to the program's thread and gives it 300 ms. While calls are still
        // answered the busy script has not begun; the first unanswered one ends the loop.
        for (;;) {
            // Shared: a call the program's thread runs late must not outlive it.
            const auto turned = std::make_shared<std::atomic<bool>>(false);
            QMetaObject::invokeMethod(qApp, [turned] { *turned = true; }, Qt::QueuedConnection);
            QElapsedTimer wait;
            wait.start();
            while (!*turned && wait.elapsed() < 300)
                QThread::msleep(5);
            if (!*turned)
                break;
            // Gives up if the thread never becomes busy, so the loop cannot run for ever.
            QVERIFY(busy.elapsed() < LegacyDebugClient::WaitMs);
        }

        // The suspend is answered long before the script returns, and says why it failed.
        QElapsedTimer clock;
        clock.start();
        const int seq = client.sendDebuggerCommand("suspend");
        const QJsonObject suspend = client.response(seq, busyMs);
        // The limit is 3000 ms of the 5000 the script takes, so the answer cannot have waited for
        // the script to return.
        QVERIFY2(clock.elapsed() < busyMs - 2000, qPrintable(QString::number(clock.elapsed())));
        // With true as default, an answer without the member fails the check too.
        QVERIFY(!suspend.value("success").toBool(true));
        QVERIFY2(suspend.value("message").toString().startsWith(QStringLiteral("the page is busy")),
                 QJsonDocument(suspend).toJson());

        // Once the script has returned the session goes on, and the
        // suspend is not answered a second time.
        const QJsonObject version = client.request("version");
        // This request is answered only once the page is free again. It reports the page as
        // running, so the failed suspend did not take effect late.
        QVERIFY(version.value("running").toBool());
        // A late second answer to the suspend would be among the messages put aside, carrying the
        // number of that request.
        for (const LegacyDebugClient::Message &message : client.aside())
            QVERIFY(message.body.value("data").toObject().value("request_seq").toInt() != seq);
        QVERIFY2(client.error().isEmpty(), client.error());
        client.sendV8("{\"command\":\"detach\"}");
        QCOMPARE(client.reply(QStringLiteral("detach")).value("result").toInt(-1), 0);
    }));
}

QTEST_MAIN(tst_RemoteDebugSession)
#include "tst_remotedebugsession.moc"
