/*
 * Drives the back end's JavaScript from C++ and checks what it tells the engine on one side and
 * the debugger on the other. The state lives in the page's globals: requests to the engine wait in
 * "engine" until an answer takes them out, messages to the debugger wait in "conn.sent" until
 * sent() takes them, and "states" logs attaching and pausing. A typical test calls attach(), puts
 * in requests with receive() and events with engineEvent(), plays the engine with answerEngine()
 * and reads the outcome with sent(). Order matters: many replies appear only after the engine
 * requests they depend on are answered.
 */
#include "tests/engine/debugger/DebugPeer.h"
#include "tests/common/LegacyReplyChecker.h"

#include "engine/debugger/ChromeMessages.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

// The debug back-end page's scripts in a plain web page: the engine's
// inspector connection is a stand-in that records what is sent and lets the
// test answer. The whole road with the real engine is the remote debugging
// session test; this one pins the page's own logic: the shared channel's
// routing and the translator's wire texts.
class tst_BackendPage : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init() and cleanup() around each data row too, so every row gets a new page and
    // empty queues.
    void init();
    void cleanup();
    void channelRoutesRepliesToTheAskingClientAndEventsToAll();
    void channelKeepsADomainOnWhileAnotherClientUsesIt();
    void channelReplaysParsedScriptsToALaterDebuggerClient();
    void attachEnablesTheEngineAndReportsTheOutcome_data();
    void attachEnablesTheEngineAndReportsTheOutcome();
    void everyDebuggerCommandIsAnswered_data();
    void everyDebuggerCommandIsAnswered();
    void breakpointTargetsMatchScriptUrls_data();
    void breakpointTargetsMatchScriptUrls();
    void changedBreakpointLeavesAndReturnsToTheEngine();
    void breakpointsOnOneLineShareTheEngineBreakpoint();
    void codeWithoutUrlIsAnnouncedUnlessItIsOurs();
    void frameInAScriptNeverParsedNamesOne();
    void newPageCollectsTheOldScripts();
    void pauseReasonsBecomeBreakOrException_data();
    void pauseReasonsBecomeBreakOrException();
    void engineAnswerThatBreaksTheTranslationFailsTheRequest();
    void evaluatedObjectComesCompleteWithWhatItReferences();
    void goingOnReleasesWhatThePauseHeld_data();
    void goingOnReleasesWhatThePauseHeld();
    void nonAsciiIsEscapedSoTheLengthCountsBytes();
    void longPollsThroughTheHttpServer();

private:
    // The value of the script's last expression comes back as a QVariant. A script that throws
    // does not fail the test by itself; only a check on the result or on the page's state shows
    // it.
    QVariant run(const QString &script) { return m_page->mainFrame()->evaluateJavaScript(script); }
    void loadScripts();
    void receive(const QByteArray &tool, const QByteArray &json);
    // Answers every request to the engine that is still open with the result.
    void answerEngine(const QString &method, const QString &resultJson);
    // Answers the back end's questions of which objects are one.
    void answerIdentities();
    void engineEvent(const QString &method, const QString &paramsJson);
    // Reads the open requests in the order they were sent and leaves them in the queue, so it can
    // be called repeatedly between answers.
    QStringList engineMethods() { return run(QStringLiteral("engine.map(function (m) { return m.method; })")).toStringList(); }
    // The messages the page sent since the last call: header text and body.
    QList<QPair<QByteArray, QJsonObject>> sent();
    void attach();

    // Has no parent: init() creates it and cleanup() deletes it.
    QWebPage *m_page = nullptr;
};

void tst_BackendPage::init()
{
    m_page = new QWebPage;
    run(QStringLiteral(
        "var engine = [];"
        "var InspectorFrontendHost = { sendMessageToBackend: function (text) { engine.push(JSON.parse(text)); },"
        "                              loaded: function () {} };"
        "var states = [];"
        "var conn = { sent: [], start: function (r) { this.r = r; }, send: function (t) { this.sent.push(t); },"
        "  attached: function (r) { states.push('attached ' + r); }, detached: function () { states.push('detached'); },"
        "  paused: function (p) { states.push('paused ' + p); }, log: function () {},"
        "  tabUrl: function () { return 'file:///src/app/config.xml'; } };"));
    loadScripts();
    // Has to follow loadScripts(), which defines the constructor. Starting the server is also what
    // must hand conn its callback, as receive() calls conn.r without checking it.
    run(QStringLiteral("var server = new ChromeProtocolServer(conn); server.start();"));
}

void tst_BackendPage::cleanup()
{
    delete m_page;
}

// The scripts the page loads before its start-up script, in its order.
void tst_BackendPage::loadScripts()
{
    QFile page(QStringLiteral(":/debug-agent/backend/backend.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    // Finds only tags written exactly this way. A script tag with a further attribute would be
    // passed over and its file not loaded.
    const QRegularExpression source(QStringLiteral("<script src=\"([^\"]+)\"></script>"));
    auto scripts = source.globalMatch(QString::fromUtf8(page.readAll()));
    while (scripts.hasNext()) {
        const QString name = scripts.next().captured(1);
        // The start-up script is left out, along with whatever follows it, because init() creates
        // the server itself and gives it the recording connection.
        if (name == QLatin1String("backend.js"))
            break;
        QFile file(QStringLiteral(":/debug-agent/backend/") + name);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        m_page->mainFrame()->evaluateJavaScript(QString::fromUtf8(file.readAll()));
    }
    // The two type names are joined into one text. If a file threw while loading, one part would
    // read "undefined", and the failure shows here instead of in some later test. A failed check
    // reached from init() also keeps QtTest from running the test function.
    QCOMPARE(run(QStringLiteral("typeof ChromeProtocolServer + typeof InspectorFrontendAPI")).toString(),
             QStringLiteral("functionobject"));
}

void tst_BackendPage::receive(const QByteArray &tool, const QByteArray &json)
{
    // The "2" is the destination, which everyDebuggerCommandIsAnswered() expects to find again in
    // the reply's header.
    const QByteArray text = ChromeMessages::frame(tool, "2", json);
    // Wrapping the text in a one-element array lets the JSON writer escape its quotes and line
    // breaks. The script then picks element 0, which is the original text as a JavaScript string.
    const QByteArray quoted = QJsonDocument(QJsonArray{QString::fromUtf8(text)}).toJson(QJsonDocument::Compact);
    run(QStringLiteral("conn.r(%1[0])").arg(QString::fromUtf8(quoted)));
}

// Plays the engine for two kinds of request: the evaluation that makes a WeakMap, answered with a
// made-up object id, and the call that looks objects up in it. The lookup's answer is the values
// at the odd positions of its arguments: for [a, 5, b, 6] it is [5, 6], so each object gets the
// number that was sent along with it.
void tst_BackendPage::answerIdentities()
{
    // Every object the back end asks about is one it had not read before.
    const QString answer = QStringLiteral(
        "var asked = engine.filter(function (m) {"
        "  return m.method === 'Runtime.evaluate' && /new WeakMap/.test(m.params.expression)"
        "      || m.method === 'Runtime.callFunctionOn' && /this\\.get\\(/.test(m.params.functionDeclaration); });"
        "asked.forEach(function (m) {"
        "  engine.splice(engine.indexOf(m), 1);"
        "  var r = m.method === 'Runtime.evaluate' ? { type: 'object', objectId: 'identities' }"
        "      : { type: 'object', value: m.params.arguments.filter(function (a, i) { return i % 2; })"
        "                                 .map(function (a) { return a.value; }) };"
        "  InspectorFrontendAPI.dispatchMessageAsync({ id: m.id, result: { result: r } }); });"
        "asked.length");
    // An answer can lead to the next question, first the map and then the lookup, so this repeats
    // until a pass finds nothing to answer. The wait lets callbacks the page has put off run in
    // between.
    while (run(answer).toInt() > 0)
        QTest::qWait(0);
}

// Gives the same result to every request of this method that is open at the moment of the call;
// requests that the answers cause stay in the queue. If none is open, nothing happens and nothing
// fails, so a test that depends on the request must check engineMethods() or the reply. Identities
// are settled before, as the request may depend on them, and after, as the result may bring new
// objects.
void tst_BackendPage::answerEngine(const QString &method, const QString &resultJson)
{
    answerIdentities();
    run(QStringLiteral("engine.filter(function (m) { return m.method === '%1'; }).forEach(function (m) {"
                       "  engine.splice(engine.indexOf(m), 1);"
                       "  InspectorFrontendAPI.dispatchMessageAsync({ id: m.id, result: %2 }); });")
            .arg(method, resultJson));
    QTest::qWait(0);
    answerIdentities();
}

// The parameters are pasted in as JavaScript source, not strict JSON: keys may be unquoted, and a
// value may be an expression such as Script.InternalUrl. Passing both texts to one arg() call
// keeps a percent sign inside the parameters from being taken for a placeholder.
void tst_BackendPage::engineEvent(const QString &method, const QString &paramsJson)
{
    run(QStringLiteral("InspectorFrontendAPI.dispatchMessageAsync({ method: '%1', params: %2 });").arg(method, paramsJson));
}

QList<QPair<QByteArray, QJsonObject>> tst_BackendPage::sent()
{
    QList<QPair<QByteArray, QJsonObject>> messages;
    // Splicing empties the queue, which is why a test can use at(0) for the newest reply, and why
    // a call whose result is ignored serves to discard earlier messages.
    const QStringList texts = run(QStringLiteral("conn.sent.splice(0)")).toStringList();
    for (const QString &text : texts) {
        const QByteArray bytes = text.toUtf8();
        const int end = bytes.indexOf("\r\n\r\n");
        // For "Content-Length:2\r\n\r\n{}" the blank line is found at 16 and the body starts at
        // 20, with size 2. The check below needs the length to be the last header field. It sits
        // in a lambda because QVERIFY2 returns without a value on failure, which a function
        // returning a list cannot do.
        const QByteArray body = bytes.mid(end + 4);
        // The length counts every byte after the blank line.
        [&] { QVERIFY2(bytes.left(end).endsWith("Content-Length:" + QByteArray::number(body.size())), bytes); }();
        // Two bytes past the end keep the last field's line break, so every header line can be
        // matched with its "\r\n".
        messages.append({bytes.left(end + 2), QJsonDocument::fromJson(body).object()});
    }
    return messages;
}

// Brings the page to the attached state and leaves the engine queue answered. Tests rely on that
// when they read engine[0] as the first request of their own.
void tst_BackendPage::attach()
{
    receive("V8Debugger", "{\"command\":\"attach\"}");
    // These are answered one method at a time, and each call also lets the page react, so requests
    // that follow from an earlier answer are in the queue when their turn comes below.
    for (const char *method : {"Runtime.enable", "Console.enable", "Debugger.enable"})
        answerEngine(QLatin1String(method), QStringLiteral("{}"));
    answerEngine(QStringLiteral("Page.enable"), QStringLiteral("{}"));
    answerEngine(QStringLiteral("Debugger.setBreakpointsActive"), QStringLiteral("{}"));
    answerEngine(QStringLiteral("Debugger.setPauseOnExceptions"), QStringLiteral("{}"));
    // Taking the entries out of the log means that a later look at states shows only what happened
    // after attaching.
    QCOMPARE(run(QStringLiteral("states.splice(0)")).toStringList(), QStringList({"attached 0"}));
}

void tst_BackendPage::channelRoutesRepliesToTheAskingClientAndEventsToAll()
{
    // Both clients use id 1, so the channel has to give the engine ids of its own. One sends an
    // object and the other a JSON text, as both forms are accepted.
    run(QStringLiteral("var a = [], b = [];"
                       "var ca = InspectorChannel.connect(function (m) { a.push(m); });"
                       "var cb = InspectorChannel.connect(function (m) { b.push(m); });"
                       "ca.send({ id: 1, method: 'Runtime.evaluate', params: { expression: '1' } });"
                       "cb.send(JSON.stringify({ id: 1, method: 'Runtime.evaluate', params: { expression: '2' } }));"));
    const QVariantList ids = run(QStringLiteral("engine.map(function (m) { return m.id; })")).toList();
    QCOMPARE(ids.size(), 2);
    QVERIFY(ids.at(0) != ids.at(1));
    // The second request's reply comes first, and goes to its client only, with its own id.
    run(QStringLiteral("InspectorFrontendAPI.dispatchMessageAsync({ id: engine[1].id, result: { v: 'b' } });"
                       "InspectorFrontendAPI.dispatchMessageAsync({ id: engine[0].id, result: { v: 'a' } });"
                       "InspectorFrontendAPI.dispatchMessageAsync({ method: 'Debugger.resumed', params: {} });"));
    // The reply carries the client's own id 1 again, not the engine's, while the event, which
    // belongs to no request, reached both clients.
    QCOMPARE(run(QStringLiteral("JSON.stringify(a)")).toString(),
             QStringLiteral("[{\"id\":1,\"result\":{\"v\":\"a\"}},{\"method\":\"Debugger.resumed\",\"params\":{}}]"));
    QCOMPARE(run(QStringLiteral("JSON.stringify(b)")).toString(),
             QStringLiteral("[{\"id\":1,\"result\":{\"v\":\"b\"}},{\"method\":\"Debugger.resumed\",\"params\":{}}]"));
    // A closed client hears nothing more.
    run(QStringLiteral("cb.close(); InspectorFrontendAPI.dispatchMessageAsync({ method: 'Debugger.resumed', params: {} });"));
    // The closed client still has its reply and one event; the open one has its reply and two
    // events.
    QCOMPARE(run(QStringLiteral("b.length")).toInt(), 2);
    QCOMPARE(run(QStringLiteral("a.length")).toInt(), 3);
}

void tst_BackendPage::channelKeepsADomainOnWhileAnotherClientUsesIt()
{
    // Clearing the queue after both enable calls leaves only what the disable calls cause.
    run(QStringLiteral("var ca = InspectorChannel.connect(); var cb = InspectorChannel.connect();"
                       "ca.call('Debugger.enable'); cb.call('Debugger.enable'); engine.splice(0);"
                       "var done = false; ca.call('Debugger.disable', {}, function () { done = true; });"));
    // The first client's disable is kept from the engine, as the second still uses the domain, yet
    // its callback must run all the same. The callback may come later, hence the wait on the next
    // line.
    QVERIFY(engineMethods().isEmpty());
    QTRY_VERIFY(run(QStringLiteral("done")).toBool());
    run(QStringLiteral("cb.call('Debugger.disable');"));
    // Now the last user has gone, and the command goes through once.
    QCOMPARE(engineMethods(), QStringList({"Debugger.disable"}));
}

void tst_BackendPage::channelReplaysParsedScriptsToALaterDebuggerClient()
{
    run(QStringLiteral("var ca = InspectorChannel.connect(); ca.call('Debugger.enable');"));
    engineEvent(QStringLiteral("Debugger.scriptParsed"), QStringLiteral("{ scriptId: '7', url: 'file:///a.js' }"));
    run(QStringLiteral("engine.splice(0); var later = [];"
                       "var cb = InspectorChannel.connect(function (m) { later.push(m.method || 'reply'); });"
                       "cb.send({ id: 3, method: 'Debugger.enable' });"));
    // The domain is already on, so the channel answers the second enable itself instead of asking
    // the engine.
    QVERIFY(engineMethods().isEmpty());
    // The order is part of the check: the client hears that the domain is on before it is told of
    // the script parsed earlier. Replies have no method, so the listener logs them as "reply".
    QTRY_COMPARE(run(QStringLiteral("later")).toStringList(), QStringList({"reply", "Debugger.scriptParsed"}));
}

void tst_BackendPage::attachEnablesTheEngineAndReportsTheOutcome_data()
{
    QTest::addColumn<QString>("enableReply");
    QTest::addColumn<QString>("outcome");
    // %1 is filled in by the test with the id the page gave its request, without which the answer
    // would match nothing.
    QTest::newRow("enabled") << QStringLiteral("{ id: %1, result: {} }") << QStringLiteral("attached 0");
    QTest::newRow("refused") << QStringLiteral("{ id: %1, error: { message: 'no' } }") << QStringLiteral("attached 1");
}

void tst_BackendPage::attachEnablesTheEngineAndReportsTheOutcome()
{
    QFETCH(QString, enableReply);
    QFETCH(QString, outcome);
    receive("V8Debugger", "{\"command\":\"attach\"}");
    // All three go out at once, before any is answered.
    QCOMPARE(engineMethods(), QStringList({"Runtime.enable", "Console.enable", "Debugger.enable"}));
    // Index 2 is Debugger.enable. Its answer alone decides the outcome: the first two requests
    // stay unanswered in both rows.
    const int id = run(QStringLiteral("engine[2].id")).toInt();
    run(QStringLiteral("InspectorFrontendAPI.dispatchMessageAsync(%1);").arg(enableReply.arg(id)));
    // These calls cover the case where the page goes on to ask. With no such request open they do
    // nothing, so both rows can share the steps.
    answerEngine(QStringLiteral("Debugger.setBreakpointsActive"), QStringLiteral("{}"));
    answerEngine(QStringLiteral("Debugger.setPauseOnExceptions"), QStringLiteral("{}"));
    QCOMPARE(run(QStringLiteral("states.splice(0)")).toStringList(), QStringList({outcome}));
    // The Chrome side answers attach itself; the page does not.
    QVERIFY(sent().isEmpty());
}

void tst_BackendPage::everyDebuggerCommandIsAnswered_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("success");
    // Every row uses seq 5, which the test looks for in the reply. Some leave out "type", and
    // those must be answered as well.
    QTest::newRow("version") << QByteArray("{\"seq\":5,\"type\":\"request\",\"command\":\"version\"}") << true;
    QTest::newRow("unknown") << QByteArray("{\"seq\":5,\"type\":\"request\",\"command\":\"nonsense\"}") << false;
    QTest::newRow("no frame") << QByteArray("{\"seq\":5,\"command\":\"frame\",\"arguments\":{\"number\":3}}") << false;
    QTest::newRow("no expression") << QByteArray("{\"seq\":5,\"command\":\"evaluate\",\"arguments\":{}}") << false;
    QTest::newRow("no breakpoint") << QByteArray("{\"seq\":5,\"command\":\"clearbreakpoint\",\"arguments\":{\"breakpoint\":4}}")
                                   << false;
    // What the engine cannot do is refused, not taken and ignored.
    QTest::newRow("flags") << QByteArray("{\"seq\":5,\"command\":\"flags\",\"arguments\":{\"flags\":[{\"name\":"
                                         "\"breakOnCaughtException\",\"value\":true}]}}")
                           << false;
    QTest::newRow("ignore count") << QByteArray("{\"seq\":5,\"command\":\"setbreakpoint\",\"arguments\":{\"type\":"
                                                "\"script\",\"target\":\"a.js\",\"line\":1,\"ignoreCount\":2}}")
                                  << false;
}

void tst_BackendPage::everyDebuggerCommandIsAnswered()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, success);
    attach();
    // The request is pasted in as the "data" object of the outer message, so each row has to be
    // one complete JSON object.
    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":" + request + "}");
    const auto messages = sent();
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.at(0).first.startsWith("Tool:V8Debugger\r\nDestination:2\r\n"));
    // There are two layers of success. The outer result is 0 even for a refused command, since the
    // message itself was handled; only "success" in the inner response tells the rows apart. The
    // default of -1 keeps a missing result from passing as 0.
    QCOMPARE(messages.at(0).second.value("result").toInt(-1), 0);
    const QJsonObject response = messages.at(0).second.value("data").toObject();
    QCOMPARE(response.value("request_seq").toInt(), 5);
    QCOMPARE(response.value("type").toString(), QStringLiteral("response"));
    QCOMPARE(response.value("success").toBool(), success);
    // Nothing has paused the page, so the response has to say that it is running, whether the
    // command succeeded or not.
    QVERIFY(response.value("running").toBool());
    if (!success)
        QVERIFY(!response.value("message").toString().isEmpty());
}

void tst_BackendPage::breakpointTargetsMatchScriptUrls_data()
{
    // The tab names the app's source folder, file:///src/app/; its scripts
    // run from the installed copy, file:///inst/app/.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("matched");
    QTest::addColumn<QString>("notMatched");
    // The URL that must not match has one more letter at the end, so the pattern has to be
    // anchored there.
    QTest::newRow("installed copy's URL") << "file:///inst/app/js/main.js" << "file:///inst/app/js/main.js"
                                          << "file:///inst/app/js/main.jsx";
    // The part below the tab's folder counts, here js/main.js. A main.js directly in the installed
    // folder is a different file.
    QTest::newRow("source folder's URL") << "file:///src/app/js/main.js" << "file:///inst/app/js/main.js"
                                         << "file:///inst/app/main.js";
    // domain.js also ends in "main.js", so a match has to begin at a slash.
    QTest::newRow("file name") << "main.js" << "file:///inst/app/js/main.js" << "file:///inst/app/js/domain.js";
    QTest::newRow("end of the path") << "js/main.js" << "file:///inst/app/js/main.js" << "file:///inst/app/ks/main.js";
    // A query after the name is allowed, but "later.js" must not match the start of "later.json".
    QTest::newRow("script still to come, with a query") << "later.js" << "file:///inst/app/later.js?v=2"
                                                        << "file:///inst/app/later.json";
    // Unescaped, the parentheses would form a group and the pattern would match a1.js instead of
    // a(1).js.
    QTest::newRow("name with pattern characters") << "a(1).js" << "file:///inst/app/a(1).js" << "file:///inst/app/a1.js";
}

void tst_BackendPage::breakpointTargetsMatchScriptUrls()
{
    QFETCH(QString, target);
    QFETCH(QString, matched);
    QFETCH(QString, notMatched);
    // The second argument is the same address that conn.tabUrl gives. The target is put between
    // single quotes in the script, so a row must not contain a quote or a backslash.
    const QString pattern =
        QStringLiteral("new RegExp(ScriptRegistry.targetPattern('%1', 'file:///src/app/config.xml'))").arg(target);
    QVERIFY(run(pattern + QStringLiteral(".test('%1')").arg(matched)).toBool());
    QVERIFY(!run(pattern + QStringLiteral(".test('%1')").arg(notMatched)).toBool());
}

void tst_BackendPage::changedBreakpointLeavesAndReturnsToTheEngine()
{
    attach();
    engineEvent(QStringLiteral("Debugger.scriptParsed"), QStringLiteral("{ scriptId: '3', url: 'file:///app/main.js' }"));
    const auto command = [this](const QByteArray &name, const QByteArray &arguments) {
        receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":1,\"command\":\"" + name
                    + "\",\"arguments\":" + arguments + "}}");
    };
    command("setbreakpoint", "{\"type\":\"script\",\"target\":\"main.js\",\"line\":4,\"condition\":\"x > 1\"}");
    // The target turns into a pattern that starts at a slash and allows a query or fragment. The
    // four backslashes here are two in the JSON text and one in the pattern. The condition is put
    // in parentheses, and the source mark gets a line of its own so that it cannot become part of
    // the expression.
    QCOMPARE(run(QStringLiteral("JSON.stringify(engine[0].params)")).toString(),
             QStringLiteral("{\"urlRegex\":\"/main\\\\.js([?#].*)?$\",\"lineNumber\":4,\"columnNumber\":0,"
                            "\"options\":{\"condition\":\"(x > 1)\\n//# sourceURL=__TorvalineDebugBackend__\\n\"}}"));
    answerEngine(QStringLiteral("Debugger.setBreakpointByUrl"), QStringLiteral("{ breakpointId: 'b1', locations: [] }"));
    // The debugger gets the back end's own number, 1, not the engine's 'b1'. The number has to
    // outlast the engine's id: below, breakpoint 1 is removed as 'b1' and comes back as 'b2'.
    QCOMPARE(sent().at(0).second.value("data").toObject().value("body").toObject().value("breakpoint").toInt(), 1);

    command("changebreakpoint", "{\"breakpoint\":1,\"enabled\":false}");
    // The removal has to name the id the engine gave out. Once it is answered, a disabled
    // breakpoint leaves nothing to set again.
    QCOMPARE(run(QStringLiteral("JSON.stringify(engine)")).toString().contains(QStringLiteral("\"breakpointId\":\"b1\"")), true);
    answerEngine(QStringLiteral("Debugger.removeBreakpoint"), QStringLiteral("{}"));
    QVERIFY(engineMethods().isEmpty());
    QVERIFY(sent().at(0).second.value("data").toObject().value("success").toBool());

    command("changebreakpoint", "{\"breakpoint\":1,\"enabled\":true}");
    // The command names only number 1, so the target, line and condition have to come from what
    // the back end kept while the breakpoint was disabled.
    QCOMPARE(engineMethods(), QStringList({"Debugger.setBreakpointByUrl"}));
    answerEngine(QStringLiteral("Debugger.setBreakpointByUrl"), QStringLiteral("{ breakpointId: 'b2', locations: [] }"));
    QVERIFY(sent().at(0).second.value("data").toObject().value("success").toBool());
    // A change of what the engine cannot do is refused and changes nothing.
    command("changebreakpoint", "{\"breakpoint\":1,\"ignoreCount\":3}");
    QVERIFY(engineMethods().isEmpty());
    QVERIFY(!sent().at(0).second.value("data").toObject().value("success").toBool());
}

void tst_BackendPage::breakpointsOnOneLineShareTheEngineBreakpoint()
{
    attach();
    engineEvent(QStringLiteral("Debugger.scriptParsed"), QStringLiteral("{ scriptId: '3', url: 'file:///inst/app/main.js' }"));
    const auto command = [this](const QByteArray &name, const QByteArray &arguments) {
        receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":1,\"command\":\"" + name
                    + "\",\"arguments\":" + arguments + "}}");
    };
    // The condition the engine is given, without the mark of the back end's own code.
    const auto engineCondition = [this] {
        // The condition sent is "(x > 1)", a line break and the source mark; the first line is the
        // part of interest. An engine breakpoint without options gives an empty text.
        return run(QStringLiteral("engine[0].params.options ? engine[0].params.options.condition : ''"))
            .toString()
            .section(QLatin1Char('\n'), 0, 0);
    };
    command("setbreakpoint", "{\"type\":\"script\",\"target\":\"main.js\",\"line\":1,\"condition\":\"x > 1\"}");
    // The second comes while the engine still sets the first: it waits its turn.
    command("setbreakpoint", "{\"type\":\"script\",\"target\":\"main.js\",\"line\":1,\"condition\":\"y > 1\"}");
    // Only the first request has gone out. Setting the second straight away would have put two
    // engine breakpoints on one line.
    QCOMPARE(engineMethods(), QStringList({"Debugger.setBreakpointByUrl"}));
    // The answers follow the page's order: 'b1' is set for the first condition, then removed, and
    // then one breakpoint with both conditions takes its place.
    answerEngine(QStringLiteral("Debugger.setBreakpointByUrl"), QStringLiteral("{ breakpointId: 'b1', locations: [] }"));
    answerEngine(QStringLiteral("Debugger.removeBreakpoint"), QStringLiteral("{}"));
    QCOMPARE(engineCondition(), QStringLiteral("(x > 1) || (y > 1)"));
    answerEngine(QStringLiteral("Debugger.setBreakpointByUrl"), QStringLiteral("{ breakpointId: 'b2', locations: [] }"));
    QList<int> ids;
    for (const auto &message : sent())
        ids << message.second.value("data").toObject().value("body").toObject().value("breakpoint").toInt();
    // Both requests are answered, each with its own number, although the engine now holds a single
    // breakpoint for the two.
    QCOMPARE(ids, QList<int>({1, 2}));

    // A stop there is the second's alone when only its condition holds.
    engineEvent(QStringLiteral("Debugger.paused"),
                QStringLiteral("{ reason: 'Breakpoint', callFrames: [{ callFrameId: 'f0', functionName: 'f',"
                               " location: { scriptId: '3', lineNumber: 1, columnNumber: 0 }, scopeChain: [],"
                               " this: { type: 'undefined' } }] }"));
    // The report of the stop includes the text of the line, so the source has to be supplied
    // before it can be sent.
    answerEngine(QStringLiteral("Debugger.getScriptSource"), QStringLiteral("{ scriptSource: 'var x;\\nf();' }"));
    // At the stop the back end evaluates the conditions in the top frame to learn whose breakpoint
    // it was. An expression containing "y > 1" is answered with true and any other with false.
    run(QStringLiteral("engine.filter(function (m) { return m.method === 'Debugger.evaluateOnCallFrame'; }).forEach(function (m) {"
                       "  engine.splice(engine.indexOf(m), 1);"
                       "  InspectorFrontendAPI.dispatchMessageAsync({ id: m.id, result: { result: { type: 'boolean',"
                       "    value: m.params.expression.indexOf('y > 1') >= 0 } } }); });"));
    // Looks at the length only, without taking the message, so that the next line can still read
    // it.
    QTRY_COMPARE(run(QStringLiteral("conn.sent.length")).toInt(), 1);
    QCOMPARE(sent().at(0).second.value("data").toObject().value("body").toObject().value("breakpoints").toArray(),
             QJsonArray({2}));

    // Clearing the first leaves the second, with its own condition.
    command("clearbreakpoint", "{\"breakpoint\":1}");
    answerEngine(QStringLiteral("Debugger.removeBreakpoint"), QStringLiteral("{}"));
    // The shared breakpoint is gone, and a new one with only the remaining condition is on its way
    // to the engine.
    QCOMPARE(engineCondition(), QStringLiteral("(y > 1)"));
    answerEngine(QStringLiteral("Debugger.setBreakpointByUrl"), QStringLiteral("{ breakpointId: 'b3', locations: [] }"));
    QVERIFY(sent().at(0).second.value("data").toObject().value("success").toBool());
    command("listbreakpoints", "{}");
    const QJsonArray listed =
        sent().at(0).second.value("data").toObject().value("body").toObject().value("breakpoints").toArray();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.at(0).toObject().value("number").toInt(), 2);
    // The list gives the condition as the debugger wrote it, without the parentheses added for the
    // engine.
    QCOMPARE(listed.at(0).toObject().value("condition").toString(), QStringLiteral("y > 1"));
}

void tst_BackendPage::codeWithoutUrlIsAnnouncedUnlessItIsOurs()
{
    attach();
    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":1,\"command\":\"scripts\"}}");
    // The reply to "scripts" is dropped here, so that the count of one message further down covers
    // announcements only.
    sent();
    engineEvent(QStringLiteral("Debugger.scriptParsed"), QStringLiteral("{ scriptId: '4', url: '' }"));
    answerEngine(QStringLiteral("Debugger.getScriptSource"), QStringLiteral("{ scriptSource: 'var e = 1;\\ndebugger;' }"));
    // The back end's own code and the engine's inspector scripts are not the user's.
    engineEvent(QStringLiteral("Debugger.scriptParsed"), QStringLiteral("{ scriptId: '5', url: Script.InternalUrl }"));
    engineEvent(QStringLiteral("Debugger.scriptParsed"),
                QStringLiteral("{ scriptId: '6', url: '__WebInspectorInjectedScript__' }"));
    // For neither script does the page ask the engine for the source; it would have to if it were
    // going to announce them.
    QVERIFY(engineMethods().isEmpty());
    // The code that the back end runs in the page has to contain this URL, as that is the mark by
    // which its scripts are told from the user's.
    QVERIFY(run(QStringLiteral("HandleTable.internals.protoObject")).toString().contains(
        run(QStringLiteral("Script.InternalUrl")).toString()));
    const auto messages = sent();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(LegacyReplyChecker::check(messages.at(0).second), QString());
    const QJsonObject data = messages.at(0).second.value("data").toObject();
    QCOMPARE(data.value("event").toString(), QStringLiteral("afterCompile"));
    const QJsonObject script = data.value("body").toObject().value("script").toObject();
    QCOMPARE(script.value("compilationType").toInt(), 1);
    QVERIFY(!script.contains("name"));
    const QString id = QString::number(script.value("id").toInt());
    QCOMPARE(script.value("text").toString(), QStringLiteral("http://%1/%1").arg(id));
}

void tst_BackendPage::frameInAScriptNeverParsedNamesOne()
{
    attach();
    // Script 9 was not announced by any scriptParsed event, so the back end has to make up an
    // entry for it to give the frame a script.
    engineEvent(QStringLiteral("Debugger.paused"),
                QStringLiteral("{ reason: 'other', callFrames: [{ callFrameId: 'f0', functionName: '',"
                               " location: { scriptId: '9', lineNumber: 0, columnNumber: 0 }, scopeChain: [],"
                               " this: { type: 'undefined' } }] }"));
    answerEngine(QStringLiteral("Debugger.getScriptSource"), QStringLiteral("{ scriptSource: '' }"));
    // Besides counting the report of the stop, this empties the queue for the backtrace that
    // follows.
    QCOMPARE(sent().size(), 1);
    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":2,\"command\":\"backtrace\"}}");
    const auto messages = sent();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(LegacyReplyChecker::check(messages.at(0).second), QString());
    // It is not listed: the engine never told of it.
    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":3,\"command\":\"scripts\"}}");
    QCOMPARE(sent().at(0).second.value("data").toObject().value("body").toArray().size(), 0);
}

void tst_BackendPage::newPageCollectsTheOldScripts()
{
    attach();
    engineEvent(QStringLiteral("Debugger.scriptParsed"), QStringLiteral("{ scriptId: '3', url: 'file:///app/main.js' }"));
    engineEvent(QStringLiteral("Debugger.scriptParsed"), QStringLiteral("{ scriptId: '4', url: 'file:///app/later.js' }"));
    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":1,\"command\":\"scripts\"}}");
    // Answers for both scripts at once, since every open request of the method gets the result.
    // What was sent up to here is dropped on the next line.
    answerEngine(QStringLiteral("Debugger.getScriptSource"), QStringLiteral("{ scriptSource: 'f();' }"));
    sent();
    // A frame of the page navigates: the page's scripts stay.
    engineEvent(QStringLiteral("Page.frameNavigated"), QStringLiteral("{ frame: { id: '0.2', parentId: '0.1' } }"));
    QVERIFY(sent().isEmpty());
    // Without a parentId the frame is the page itself, so this navigation ends the life of all its
    // scripts.
    engineEvent(QStringLiteral("Page.frameNavigated"), QStringLiteral("{ frame: { id: '0.1' } }"));
    // A set, because the order in which the scripts are reported does not matter. The numbers are
    // the back end's, 1 and 2, not the engine's 3 and 4.
    QSet<int> collected;
    for (const auto &message : sent()) {
        QCOMPARE(LegacyReplyChecker::check(message.second), QString());
        QCOMPARE(message.second.value("data").toObject().value("event").toString(), QStringLiteral("scriptCollected"));
        collected << message.second.value("data").toObject().value("body").toObject().value("script").toObject()
                         .value("id").toInt();
    }
    QCOMPARE(collected, QSet<int>({1, 2}));
    // The reloaded page's main.js keeps its number, and is a new script to the debugger.
    engineEvent(QStringLiteral("Debugger.scriptParsed"), QStringLiteral("{ scriptId: '7', url: 'file:///app/main.js' }"));
    answerEngine(QStringLiteral("Debugger.getScriptSource"), QStringLiteral("{ scriptSource: 'f();' }"));
    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":2,\"command\":\"scripts\"}}");
    const auto after = sent();
    // The announcement of the new script comes first and the reply to "scripts" second.
    QCOMPARE(after.size(), 2);
    QCOMPARE(after.at(0).second.value("data").toObject().value("event").toString(), QStringLiteral("afterCompile"));
    const QJsonArray listed = after.at(1).second.value("data").toObject().value("body").toArray();
    QCOMPARE(listed.size(), 1);
    // The engine calls the reloaded script 7, but its URL is that of the old number 1, and this
    // number is what breakpoints and lists in the debugger refer to. The other script is not
    // listed until it is parsed again.
    QCOMPARE(listed.at(0).toObject().value("id").toInt(), 1);
}

void tst_BackendPage::pauseReasonsBecomeBreakOrException_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("event");
    QTest::newRow("breakpoint") << "Breakpoint" << "break";
    QTest::newRow("step") << "other" << "break";
    QTest::newRow("pause request") << "PauseOnNextStatement" << "break";
    QTest::newRow("exception") << "exception" << "exception";
    QTest::newRow("assertion") << "assert" << "exception";
}

void tst_BackendPage::pauseReasonsBecomeBreakOrException()
{
    QFETCH(QString, reason);
    QFETCH(QString, event);
    attach();
    engineEvent(QStringLiteral("Debugger.scriptParsed"),
                QStringLiteral("{ scriptId: '3', url: 'file:///m.js', startLine: 0, endLine: 1 }"));
    engineEvent(QStringLiteral("Debugger.paused"),
                QStringLiteral("{ reason: '%1', data: { type: 'object', description: 'Error: boom' }, callFrames: [{"
                               " callFrameId: 'f0', functionName: 'f', location: { scriptId: '3', lineNumber: 1, columnNumber: 2 },"
                               " scopeChain: [], this: { type: 'undefined' } }] }")
                    .arg(reason));
    // The connection is told of the pause before the source is answered, so this state does not
    // wait for the event to the debugger.
    QCOMPARE(run(QStringLiteral("states.splice(0)")).toStringList(), QStringList({"paused true"}));
    answerEngine(QStringLiteral("Debugger.getScriptSource"), QStringLiteral("{ scriptSource: 'var x;\\n  f();' }"));
    const auto messages = sent();
    QCOMPARE(messages.size(), 1);
    const QJsonObject data = messages.at(0).second.value("data").toObject();
    QCOMPARE(data.value("event").toString(), event);
    QVERIFY(!data.value("running").toBool());
    const QJsonObject body = data.value("body").toObject();
    QCOMPARE(body.value("sourceLine").toInt(), 1);
    QCOMPARE(body.value("sourceLineText").toString(), QStringLiteral("  f();"));
    // Only an exception carries the error, whose text is the description from the engine's pause
    // data. The data is present in every row, so a plain break has to do without it.
    if (event == QLatin1String("exception"))
        QCOMPARE(body.value("exception").toObject().value("text").toString(), QStringLiteral("Error: boom"));
}

void tst_BackendPage::engineAnswerThatBreaksTheTranslationFailsTheRequest()
{
    attach();
    engineEvent(QStringLiteral("Debugger.paused"),
                QStringLiteral("{ reason: 'other', callFrames: [{ callFrameId: 'f0', functionName: 'f',"
                               " location: { scriptId: '9', lineNumber: 0 },"
                               " scopeChain: [{ type: 'closure', object: { type: 'object', objectId: 'o1' } }] }] }"));
    sent();
    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":8,\"command\":\"scope\","
                          "\"arguments\":{\"frameNumber\":0,\"number\":0}}}");
    // The request waits for the engine, with no early reply.
    QVERIFY(sent().isEmpty());
    // A number stands where a list of properties belongs, so translating it throws. The request
    // still has to be answered, with a failure, or the debugger would wait for seq 8 for good.
    answerEngine(QStringLiteral("Runtime.getProperties"), QStringLiteral("{ result: 7 }"));
    const auto messages = sent();
    QCOMPARE(messages.size(), 1);
    const QJsonObject response = messages.at(0).second.value("data").toObject();
    QCOMPARE(response.value("request_seq").toInt(), 8);
    QVERIFY(!response.value("success").toBool());
    QVERIFY(response.value("message").toString().startsWith(QStringLiteral("translation failed")));
}

void tst_BackendPage::evaluatedObjectComesCompleteWithWhatItReferences()
{
    attach();
    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":4,\"command\":\"evaluate\","
                          "\"arguments\":{\"expression\":\"o\",\"global\":true}}}");
    answerEngine(QStringLiteral("Runtime.evaluate"),
                 QStringLiteral("{ result: { type: 'object', objectId: 'o', className: 'Object', description: 'Object' } }"));
    // The object's prototype, constructor and "prototype", read in the page
    // once its properties are there.
    const QString internals = QStringLiteral(
        "engine.filter(function (m) { return m.method === 'Runtime.callFunctionOn'; }).forEach(function (m) {"
        "  engine.splice(engine.indexOf(m), 1);"
        "  var d = m.params.functionDeclaration;"
        "  var r = d.indexOf('getPrototypeOf') >= 0 ? { type: 'object', objectId: m.params.objectId + '.p', className: 'Object', description: 'Object' }"
        "        : d.indexOf('constructor') >= 0 ? { type: 'function', objectId: m.params.objectId + '.c', className: 'Function', description: 'function Object() { [native code] }' }"
        "        : { type: 'undefined' };"
        "  InspectorFrontendAPI.dispatchMessageAsync({ id: m.id, result: { result: r } }); });");
    // The object's own properties are asked for first. The three questions about its internals
    // come only after this answer.
    QCOMPARE(engineMethods(), QStringList({"Runtime.getProperties"}));
    answerEngine(QStringLiteral("Runtime.getProperties"),
                 QStringLiteral("{ result: [{ name: 'x', value: { type: 'number', value: 1, description: '1' } },"
                                "           { name: 'inner', value: { type: 'object', objectId: 'i', className: 'Object' } }] }"));
    QCOMPARE(engineMethods(), QStringList({"Runtime.callFunctionOn", "Runtime.callFunctionOn", "Runtime.callFunctionOn"}));
    // Answers these three requests with ids derived from the object's: for 'o' the prototype is
    // 'o.p' and the constructor 'o.c'. The "prototype" is undefined and so has nothing further to
    // read.
    run(internals);
    answerIdentities();
    // The reply is held back until the properties of what the object references are there too.
    QVERIFY(sent().isEmpty());
    // What it references comes complete too; their own references wait for a
    // lookup. A native function has no place to ask for: its name is its text's.
    QCOMPARE(engineMethods(), QStringList({"Runtime.getProperties", "Runtime.getProperties"}));
    // One call answers both, for 'o.p' and 'o.c'. The queue is then empty, which shows that the
    // reading stops at this depth.
    answerEngine(QStringLiteral("Runtime.getProperties"), QStringLiteral("{ result: [] }"));
    QVERIFY(engineMethods().isEmpty());

    const auto messages = sent();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(LegacyReplyChecker::check(messages.at(0).second), QString());
    const QJsonObject response = messages.at(0).second.value("data").toObject();
    // Objects in a response refer to each other by handle, so the list is indexed by it to follow
    // the references.
    QMap<int, QJsonObject> refs;
    for (const QJsonValue &ref : response.value("refs").toArray())
        refs.insert(ref.toObject().value("handle").toInt(), ref.toObject());
    const QJsonObject body = response.value("body").toObject();
    // Follows one reference, from the body's field to its handle and on to the entry in refs. If
    // the handle is not there the result is an empty object, and the comparison fails.
    const auto referenced = [&](const char *field) {
        return refs.value(body.value(QLatin1String(field)).toObject().value("ref").toInt());
    };
    QCOMPARE(referenced("protoObject").value("className").toString(), QStringLiteral("Object"));
    QCOMPARE(referenced("constructorFunction").value("name").toString(), QStringLiteral("Object"));
    QCOMPARE(referenced("prototypeObject").value("type").toString(), QStringLiteral("undefined"));
    // A number among the properties is in the refs; an object is looked up.
    const QJsonArray properties = body.value("properties").toArray();
    QCOMPARE(properties.size(), 2);
    QCOMPARE(refs.value(properties.at(0).toObject().value("ref").toInt()).value("value").toInt(), 1);
    // The reference to "inner" has a handle but no entry, so a debugger that wants it has to send
    // a lookup.
    QVERIFY(!refs.contains(properties.at(1).toObject().value("ref").toInt()));

    // Looking up the prototype's prototype reads it then.
    const int protoOfProto = referenced("protoObject").value("protoObject").toObject().value("ref").toInt();
    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":5,\"command\":\"lookup\","
                          "\"arguments\":{\"handles\":[" + QByteArray::number(protoOfProto) + "]}}}");
    // Only now does the page ask the engine, and about the prototype 'o.p', whose own prototype is
    // wanted.
    QCOMPARE(run(QStringLiteral("engine[0].params.objectId")).toString(), QStringLiteral("o.p"));
    run(QStringLiteral("InspectorFrontendAPI.dispatchMessageAsync({ id: engine[0].id, result: { result: { type: 'object',"
                       " subtype: 'null', value: null } } }); engine.splice(0, 1);"));
    const auto lookup = sent();
    QCOMPARE(lookup.size(), 1);
    QCOMPARE(LegacyReplyChecker::check(lookup.at(0).second), QString());
    // The body of a lookup reply is keyed by handle, with the number written as text.
    QCOMPARE(lookup.at(0).second.value("data").toObject().value("body").toObject().value(QString::number(protoOfProto))
                 .toObject().value("type").toString(),
             QStringLiteral("null"));
}

void tst_BackendPage::goingOnReleasesWhatThePauseHeld_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("goOn");
    // How many properties the object read during the pause has, and whether going on must then ask
    // for a garbage collection: 2 must not lead to one, 700 must.
    QTest::addColumn<int>("properties");
    QTest::addColumn<bool>("collected");
    const QByteArray resume = "{\"command\":\"debugger_command\",\"data\":{\"seq\":6,\"command\":\"continue\"}}";
    QTest::newRow("resume") << resume << "Debugger.resume" << 2 << false;
    QTest::newRow("step in") << QByteArray("{\"command\":\"debugger_command\",\"data\":{\"seq\":6,\"command\":\"continue\","
                                           "\"arguments\":{\"stepaction\":\"in\",\"stepcount\":1}}}")
                             << "Debugger.stepInto" << 2 << false;
    // Detaching during a pause has to let the page run on, so it goes through the same release and
    // resume.
    QTest::newRow("detach") << QByteArray("{\"command\":\"detach\"}") << "Debugger.resume" << 2 << false;
    // A read as large as a page's global scope leaves garbage behind.
    QTest::newRow("resume after a large read") << resume << "Debugger.resume" << 700 << true;
}

// The engine keeps what it handed out until its group is released; going on
// releases it before execution does, so a new pause's frames stay.
void tst_BackendPage::goingOnReleasesWhatThePauseHeld()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, goOn);
    QFETCH(int, properties);
    QFETCH(bool, collected);
    attach();
    engineEvent(QStringLiteral("Debugger.paused"), QStringLiteral("{ reason: 'other', callFrames: [] }"));
    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":4,\"command\":\"evaluate\","
                          "\"arguments\":{\"expression\":\"o\",\"global\":true,\"inlineRefs\":true}}}");
    answerEngine(QStringLiteral("Runtime.evaluate"),
                 QStringLiteral("{ result: { type: 'object', objectId: 'o', className: 'Object' } }"));
    // Array.apply makes an array whose elements are really there; map() would skip the empty
    // places of a plain Array(700). The properties are named p0 to p699.
    answerEngine(QStringLiteral("Runtime.getProperties"),
                 QStringLiteral("{ result: Array.apply(null, Array(%1)).map(function (x, i) {"
                                "  return { name: 'p' + i, value: { type: 'number', value: i } }; }) }")
                     .arg(properties));
    answerEngine(QStringLiteral("Runtime.callFunctionOn"), QStringLiteral("{ result: { type: 'undefined' } }"));
    QCOMPARE(sent().size(), 1);

    receive("V8Debugger", request);
    // None of the requests sent on going on is answered here, so the queue shows them all in
    // order, and the step cannot be waiting for the releases to be confirmed.
    const QStringList methods = engineMethods();
    const int step = methods.indexOf(goOn);
    QVERIFY2(step >= 0, qPrintable(methods.join(',')));
    // Only the part before the resume or step is searched, so a release sent too late is not
    // counted. Both groups have to be there, in this order and once each.
    QCOMPARE(run(QStringLiteral("JSON.stringify(engine.slice(0, %1).filter(function (m) {"
                                "  return m.method === 'Runtime.releaseObjectGroup'; }).map(function (m) {"
                                "  return m.params.objectGroup; }))")
                     .arg(step))
                 .toString(),
             QStringLiteral("[\"backtrace\",\"debugger\"]"));
    QCOMPARE(methods.contains(QStringLiteral("Heap.gc")), collected);
}

void tst_BackendPage::nonAsciiIsEscapedSoTheLengthCountsBytes()
{
    attach();
    // The text is "café" and an emoji. Written out unescaped they would make the body 3 bytes
    // longer than its JavaScript length: é is one unit but two bytes, the emoji two units but four
    // bytes.
    engineEvent(QStringLiteral("Console.messageAdded"),
                QStringLiteral("{ message: { source: 'console-api', level: 'warning', type: 'log', line: 4,"
                               " url: 'http://a/', parameters: [{ type: 'string', value: 'caf\\u00e9 \\ud83d\\ude00' }] } }"));
    // This call already compares the length in the header with the number of bytes; what remains
    // is to see that the escaped text decodes to the original.
    const auto messages = sent();
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.at(0).first.size() > 0);
    const QJsonObject body = messages.at(0).second.value("data").toObject().value("body").toObject();
    QCOMPARE(body.value("message").toString(), QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x98\x80"));
    QCOMPARE(body.value("source").toInt(), 3);
    QCOMPARE(body.value("level").toInt(), 2);
}

void tst_BackendPage::longPollsThroughTheHttpServer()
{
    // Declared before the agent that is given its address, so it is destroyed after it.
    QNetworkAccessManager nam;
    DebugAgent agent(&nam, 0, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(agent.httpServer()->serverPort());
    // Gives the page the server's own address as its origin, so that its requests are not
    // cross-origin. It comes before the script is run, which then belongs to this document.
    m_page->mainFrame()->setHtml(QStringLiteral("<html></html>"), QUrl(base + QLatin1Char('/')));
    QFile script(QStringLiteral(":/debug-agent/backend/HttpConnection.js"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    run(QString::fromUtf8(script.readAll()));
    // The first name is where the page polls for messages and the second where it posts its own;
    // what hc.send() posts below arrives in the agent's toChromeFrontend queue.
    run(QStringLiteral("var got = []; var hc = new HttpConnection('%1', 'fromChromeFrontend', 'toChromeFrontend');"
                       "hc.start(function(text) { got.push(text); });").arg(base));

    // Waits until the agent knows of a back end, which takes a first request from the page, so the
    // detach message has a poll to answer.
    QTRY_VERIFY(agent.chromeBackend());
    agent.detachDebugger();
    QTRY_COMPARE(run(QStringLiteral("got.length")).toInt(), 1);
    QCOMPARE(run(QStringLiteral("got[0]")).toString().toLatin1(), ChromeMessages::detachMessage());
    // The answered poll is followed by the next one.
    QTRY_VERIFY(agent.chromeBackend());

    // This goes out while a poll is open, so sending must not have to wait for the poll to be
    // answered.
    run(QStringLiteral("hc.send('reply')"));
    QTRY_COMPARE(agent.toChromeFrontendQueue(), QList<QByteArray>({"reply"}));
}

// A web page, the network and the timed waits need an application object with an event loop, which
// this macro creates.
QTEST_MAIN(tst_BackendPage)
#include "tst_backendpage.moc"
