#include "DebugPeer.h"

#include "engine/debugger/ChromeMessages.h"
#include "engine/debugger/ChromeServer.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

// The debug back-end page's scripts in a web page, with the web engine's
// inspector objects replaced by recorders.
class tst_BackendPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void versions();
    void attachEnablesTheDebugger();
    void breakpointLandsInTheBlockOfItsLine();
    void reloadedScriptKeepsItsIdAndBreakpoints();
    void afterCompileOnlyAfterScriptsAndNeverForInternalScripts();
    void pauseIsBreakOrException();
    void evaluateJavascript_data();
    void evaluateJavascript();
    void unknownCommandGetsNoAnswer();
    void nonAsciiIsEscapedSoTheLengthCountsBytes();
    void roundTripThroughTheChromeServer();
    void longPollsThroughTheHttpServer();

private:
    QVariant run(const QString &script) { return m_page->mainFrame()->evaluateJavaScript(script); }
    void loadScripts();
    void receive(const QByteArray &tool, const QByteArray &json);
    // The messages the page sent since the last call, as header and JSON.
    QList<QPair<QByteArray, QJsonObject>> sent();
    QStringList calls();

    QWebPage *m_page = nullptr;
};

void tst_BackendPage::init()
{
    m_page = new QWebPage;
    run(QStringLiteral(
        "var calls = [];"
        "function recorder(name) { return function() {"
        "  calls.push(name + '(' + Array.prototype.slice.call(arguments).join(',') + ')'); }; }"
        "var InspectorBackend = {};"
        "['enableDebugger', 'disableDebugger', 'setPauseOnExceptionsState', 'setBreakpoint', 'removeBreakpoint',"
        " 'pauseInDebugger', 'resumeDebugger', 'stepOverStatementInDebugger', 'stepIntoStatementInDebugger',"
        " 'stepOutOfFunctionInDebugger', 'setInjectedScriptSource'].forEach(function(name) {"
        "  InspectorBackend[name] = recorder(name); });"
        "var InspectorFrontendHost = { closeWindow: recorder('closeWindow'), loaded: recorder('loaded') };"
        "var InjectedScriptAccess = {"
        "  getDefault: function() { return { evaluate: function(code, group, done) {"
        "    calls.push('evaluate(' + code + ')'); done({ type: 'number', description: '42' }); } }; },"
        "  get: function() { return {"
        "    evaluateInCallFrame: function(id, code, group, done) { done({ type: 'string', description: 'hi' }); },"
        "    getProperties: function(o, a, b, done) { done([{ name: 'x', value: { type: 'number', description: '1' } }]); }"
        "  }; } };"));
    loadScripts();
    run(QStringLiteral(
        "var conn = { sent: [], start: function(r) { this.r = r; }, send: function(t) { this.sent.push(t); } };"
        "var server = new ChromeProtocolServer(conn); server.start(); WebInspector.registerFrontend(server);"));
}

void tst_BackendPage::cleanup()
{
    delete m_page;
}

void tst_BackendPage::loadScripts()
{
    for (const char *name : {"logger.js", "BackendConnection.js", "WebInspectorPrototype.js", "ConsoleMessage.js",
                             "ChromeProtocolServer.js"}) {
        QFile file(QStringLiteral(":/debug-agent/backend/") + QLatin1String(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), name);
        m_page->mainFrame()->evaluateJavaScript(QString::fromUtf8(file.readAll()));
    }
    QCOMPARE(run(QStringLiteral("typeof ChromeProtocolServer")).toString(), QStringLiteral("function"));
}

void tst_BackendPage::receive(const QByteArray &tool, const QByteArray &json)
{
    const QByteArray text = "Tool: " + tool + "\r\nDestination: 2\r\nContent-Length: " + QByteArray::number(json.size())
        + "\r\n\r\n" + json + "\r\n";
    const QByteArray quoted = QJsonDocument(QJsonArray{QString::fromUtf8(text)}).toJson(QJsonDocument::Compact);
    run(QStringLiteral("conn.r(%1[0])").arg(QString::fromUtf8(quoted)));
}

QList<QPair<QByteArray, QJsonObject>> tst_BackendPage::sent()
{
    QList<QPair<QByteArray, QJsonObject>> messages;
    const QStringList texts = run(QStringLiteral("conn.sent.splice(0)")).toStringList();
    for (const QString &text : texts) {
        const QByteArray bytes = text.toUtf8();
        const int end = bytes.indexOf("\r\n\r\n");
        messages.append({bytes.left(end + 2), QJsonDocument::fromJson(bytes.mid(end + 4)).object()});
    }
    return messages;
}

QStringList tst_BackendPage::calls()
{
    return run(QStringLiteral("calls.splice(0)")).toStringList();
}

void tst_BackendPage::versions()
{
    receive("DevToolsService", "{\"command\":\"version\"}");
    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":5,\"type\":\"request\",\"command\":\"version\"}}");
    const auto messages = sent();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0).second, QJsonObject({{"command", "version"}, {"result", 0}, {"data", "0.1"}}));
    QVERIFY(messages.at(1).first.startsWith("Tool:V8Debugger\r\nDestination:2\r\nContent-Length:"));
    const QJsonObject answer = messages.at(1).second;
    QCOMPARE(answer.value("command").toString(), QStringLiteral("debugger_command"));
    QCOMPARE(answer.value("result").toInt(), 0);
    const QJsonObject response = answer.value("data").toObject();
    QCOMPARE(response.value("body").toObject().value("V8Version").toString(), QStringLiteral("1.3.19"));
    QCOMPARE(response.value("request_seq").toInt(), 5);
    QCOMPARE(response.value("type").toString(), QStringLiteral("response"));
    QVERIFY(response.value("success").toBool());
}

void tst_BackendPage::attachEnablesTheDebugger()
{
    receive("V8Debugger", "{\"command\":\"attach\"}");
    QCOMPARE(calls(), QStringList({"enableDebugger(true)", "setPauseOnExceptionsState(0)"}));
    QCOMPARE(sent().first().second, QJsonObject({{"command", "attach"}, {"result", 0}}));
    receive("V8Debugger", "{\"command\":\"detach\"}");
    QCOMPARE(calls(), QStringList({"disableDebugger(true)"}));
}

void tst_BackendPage::breakpointLandsInTheBlockOfItsLine()
{
    run(QStringLiteral("WebInspector.dispatch('parsedScriptSource', 10, 'http://a/p.html', 'a\\nb\\n', 1);"
                       "WebInspector.dispatch('parsedScriptSource', 11, 'http://a/p.html', 'c\\n', 21);"));
    const QByteArray set = "{\"command\":\"debugger_command\",\"data\":{\"seq\":1,\"command\":\"setbreakpoint\","
                           "\"arguments\":{\"type\":\"script\",\"target\":\"http://a/p.html\",\"line\":%1}}}";
    receive("V8Debugger", QByteArray(set).replace("%1", "25"));
    receive("V8Debugger", QByteArray(set).replace("%1", "5"));
    QCOMPARE(calls(), QStringList({"setBreakpoint(11,26,true,true)", "setBreakpoint(10,6,true,true)"}));
    const auto messages = sent();
    QCOMPARE(messages.at(1).second.value("data").toObject().value("body").toObject().value("breakpoint").toInt(), 2);

    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":2,\"command\":\"setbreakpoint\","
                          "\"arguments\":{\"type\":\"script\",\"target\":\"http://none/\",\"line\":1}}}");
    const QJsonObject missing = sent().first().second.value("data").toObject();
    QVERIFY(!missing.value("success").toBool());
    QVERIFY(missing.value("message").toString().startsWith("script: http://none/ not found. \nKnown scripts: "));
}

void tst_BackendPage::reloadedScriptKeepsItsIdAndBreakpoints()
{
    run(QStringLiteral("WebInspector.dispatch('parsedScriptSource', 10, 'http://a/p.js', 'a\\nb\\n', 1);"));
    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":1,\"command\":\"setbreakpoint\","
                          "\"arguments\":{\"type\":\"script\",\"target\":\"http://a/p.js\",\"line\":1}}}");
    calls();
    run(QStringLiteral("WebInspector.dispatch('parsedScriptSource', 30, 'http://a/p.js', 'a\\nb\\n', 1);"));
    QCOMPARE(calls(), QStringList({"removeBreakpoint(10,2)", "setBreakpoint(30,2,true,true)"}));
    sent();
    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":2,\"command\":\"scripts\","
                          "\"arguments\":{\"includeSource\":false}}}");
    const QJsonArray scripts = sent().first().second.value("data").toObject().value("body").toArray();
    QCOMPARE(scripts.size(), 1);
    QCOMPARE(scripts.first().toObject().value("id").toInt(), 1);
    QVERIFY(!scripts.first().toObject().contains("source"));
}

void tst_BackendPage::afterCompileOnlyAfterScriptsAndNeverForInternalScripts()
{
    receive("V8Debugger", "{\"command\":\"attach\"}");
    run(QStringLiteral("WebInspector.dispatch('parsedScriptSource', 1, 'http://a/early.js', 'x', 1);"));
    QCOMPARE(sent().size(), 1);
    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":1,\"command\":\"scripts\"}}");
    const QJsonArray listed = sent().first().second.value("data").toObject().value("body").toArray();
    QCOMPARE(listed.first().toObject().value("source").toString(), QStringLiteral("x"));

    run(QStringLiteral("WebInspector.dispatch('parsedScriptSource', 2, 'http://a/late.js', 'y', 1);"
                       "WebInspector.dispatch('parsedScriptSource', 3, 'http://a/i.js', '//TorvalineInternalScript', 1);"
                       "WebInspector.dispatch('parsedScriptSource', 4, 'http://a/j.js', '//RavorInternalScript', 1);"));
    const auto events = sent();
    QCOMPARE(events.size(), 1);
    const QJsonObject event = events.first().second.value("data").toObject();
    QCOMPARE(event.value("event").toString(), QStringLiteral("afterCompile"));
    QCOMPARE(event.value("body").toObject().value("script").toObject().value("name").toString(),
             QStringLiteral("http://a/late.js"));
}

void tst_BackendPage::pauseIsBreakOrException()
{
    receive("V8Debugger", "{\"command\":\"attach\"}");
    run(QStringLiteral("WebInspector.dispatch('parsedScriptSource', 10, 'http://a/p.js', 'a\\nb\\nc\\n', 1);"));
    sent();
    const QString pause = QStringLiteral(
        "WebInspector.dispatch('pausedScript', [{ id: 0, sourceID: 10, line: %1, functionName: 'f', scopeChain: [] }]);");

    run(pause.arg(3));
    auto events = sent();
    QJsonObject event = events.first().second.value("data").toObject();
    QCOMPARE(event.value("event").toString(), QStringLiteral("exception"));
    QVERIFY(event.value("body").toObject().value("uncaught").toBool());
    QCOMPARE(event.value("body").toObject().value("exception").toObject().value("text").toString(),
             QStringLiteral("an exception"));

    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":1,\"command\":\"continue\","
                          "\"arguments\":{\"stepaction\":\"next\"}}}");
    QCOMPARE(calls().last(), QStringLiteral("stepOverStatementInDebugger()"));
    sent();
    run(pause.arg(3));
    const QStringList wire = run(QStringLiteral("conn.sent")).toStringList();
    QVERIFY(ChromeMessages::isBreakEvent(wire.first().toUtf8()));
    event = sent().first().second.value("data").toObject();
    QCOMPARE(event.value("event").toString(), QStringLiteral("break"));
    QVERIFY(!event.value("body").toObject().contains("breakpoints"));
    QCOMPARE(event.value("body").toObject().value("sourceLine").toInt(), 2);

    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":2,\"command\":\"continue\"}}");
    receive("V8Debugger", "{\"command\":\"debugger_command\",\"data\":{\"seq\":3,\"command\":\"setbreakpoint\","
                          "\"arguments\":{\"type\":\"script\",\"target\":\"http://a/p.js\",\"line\":2}}}");
    sent();
    run(pause.arg(3));
    event = sent().first().second.value("data").toObject();
    QCOMPARE(event.value("event").toString(), QStringLiteral("break"));
    QCOMPARE(event.value("body").toObject().value("breakpoints").toArray(), QJsonArray({1}));
}

void tst_BackendPage::evaluateJavascript_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QStringList>("expectedCalls");

    QTest::newRow("reload") << QByteArray("window.location.reload();")
                            << QStringList({"setPauseOnExceptionsState(2)", "evaluate(window.location.reload();)"});
    QTest::newRow("void") << QByteArray("javascript:void(0);") << QStringList();
    QTest::newRow("other") << QByteArray("f();") << QStringList({"evaluate(f();)"});
}

void tst_BackendPage::evaluateJavascript()
{
    QFETCH(QByteArray, code);
    QFETCH(QStringList, expectedCalls);
    receive("V8Debugger", "{\"command\":\"evaluate_javascript\",\"data\":\"" + code + "\"}");
    QCOMPARE(calls(), expectedCalls);
    QCOMPARE(sent().first().second, QJsonObject({{"command", "evaluate_javascript"}, {"result", 0}}));
}

void tst_BackendPage::unknownCommandGetsNoAnswer()
{
    receive("V8Debugger", "{\"command\":\"nonsense\"}");
    run(QStringLiteral("conn.r('no header and no json')"));
    QVERIFY(sent().isEmpty());
}

void tst_BackendPage::nonAsciiIsEscapedSoTheLengthCountsBytes()
{
    receive("V8Debugger", "{\"command\":\"attach\"}");
    sent();
    run(QStringLiteral("WebInspector.dispatch('addConsoleMessage', { source: 3, type: 0, level: 1, line: 4,"
                       " url: 'http://a/', repeatCount: 1, parameters: ['caf\\u00e9'] });"));
    const QByteArray wire = run(QStringLiteral("conn.sent[0]")).toString().toUtf8();
    const int end = wire.indexOf("\r\n\r\n");
    const QByteArray json = wire.mid(end + 4, wire.size() - end - 6);
    QVERIFY(wire.contains("Content-Length:" + QByteArray::number(json.size()) + "\r\n"));
    const QJsonObject body = sent().first().second.value("data").toObject().value("body").toObject();
    QCOMPARE(body.value("message").toString(), QString::fromUtf8("caf\xc3\xa9"));
    QCOMPARE(body.value("source").toInt(), 3);
}

void tst_BackendPage::roundTripThroughTheChromeServer()
{
    QNetworkAccessManager nam;
    DebugAgent agent(&nam, 0, 0);
    m_page->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("_chromeConnection"), agent.chromeServer());
    run(QStringLiteral("var live = new ChromeProtocolServer(new BackendConnection(_chromeConnection)); live.start();"));

    DebugPeer debugger;
    QVERIFY(debugger.connectTo(agent.chromeServer()->serverPort()));
    const QByteArray body = "{\"command\":\"debugger_command\",\"data\":{\"seq\":9,\"command\":\"version\"}}\r\n";
    debugger.send("handshake\r\nTool: V8Debugger\r\nDestination: 4\r\nContent-Length: "
                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QCOMPARE(debugger.readBytes(11), QByteArray("handshake\r\n"));
    const QByteArray header = "Tool:V8Debugger\r\nDestination:4\r\nContent-Length:";
    QCOMPARE(debugger.readBytes(header.size()), header);
}

void tst_BackendPage::longPollsThroughTheHttpServer()
{
    QNetworkAccessManager nam;
    DebugAgent agent(&nam, 0, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(agent.httpServer()->serverPort());
    m_page->mainFrame()->setHtml(QStringLiteral("<html></html>"), QUrl(base + QLatin1Char('/')));
    QFile script(QStringLiteral(":/debug-agent/backend/HttpConnection.js"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    run(QString::fromUtf8(script.readAll()));
    run(QStringLiteral("var got = []; var hc = new HttpConnection('%1', 'fromChromeFrontend', 'toChromeFrontend');"
                       "hc.start(function(text) { got.push(text); });").arg(base));

    QTRY_VERIFY(agent.chromeBackend());
    agent.detachDebugger();
    QTRY_COMPARE(run(QStringLiteral("got.length")).toInt(), 1);
    QCOMPARE(run(QStringLiteral("got[0]")).toString().toLatin1(), ChromeMessages::detachMessage());
    // The answered poll is followed by the next one.
    QTRY_VERIFY(agent.chromeBackend());

    run(QStringLiteral("hc.send('reply')"));
    QTRY_COMPARE(agent.toChromeFrontendQueue(), QList<QByteArray>({"reply"}));
}

QTEST_MAIN(tst_BackendPage)
#include "tst_backendpage.moc"
