/*
 * Plays both ends of a debugging session around one DebugAgent and checks what comes out. A
 * DebugPeer writes raw protocol text to the Chrome server as a debugger would, and its replies are
 * compared byte for byte. The page's side is played by calling backendConnected, backendAttached
 * and the like on the ChromeServer, and what would go to the page is caught by a spy on
 * backendRequestReceived. The panel's side is played by calls on the agent, such as tabLaunched.
 * Spies are set up before the step that should set them off, because they record only what comes
 * later.
 */
#include "tests/engine/debugger/BudgetFill.h"
#include "tests/engine/debugger/DebugPeer.h"

#include "engine/debugger/ChromeMessages.h"
#include "engine/debugger/ChromeRequestHandler.h"
#include "engine/debugger/ChromeServer.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpServer.h"
#include "engine/debugger/MessageReader.h"
#include "engine/debugger/ServerLimits.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

// The Chrome-protocol server over real sockets on 127.0.0.1: handshake,
// header blocks and bodies, the DevToolsService commands, and the road of
// an attach to the debugger back end.
class tst_ChromeServer : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init and cleanup around each test function, and around each row of those that
    // have a _data partner. So changed limits, held commands and session flags end with the row
    // that made them.
    void init();
    void cleanup();
    void handshakeComesBackThenVersion();
    void bodyInTwoPartsIsDispatchedOnce();
    void loneLineFeedDoesNotEndTheHeaderBlock();
    void emptyBodyPassesThrough();
    void listTabs();
    void launchTabIsAnsweredOnceWhenTheTabIsOpen();
    void launchTabWithoutUrlIsIgnored();
    void attachWaitsForTheBackendPage();
    void attachReachesAFramedBackend();
    void attachUnansweredByTheBackendFailsInTime();
    void disconnectDuringASessionDetachesTheBackend();
    void disconnectOfAnOlderConnectionLeavesTheNewer();
    void onlyTheHandshakeOpensAConnection_data();
    void onlyTheHandshakeOpensAConnection();
    void browsersHeaderFieldsCloseTheConnection_data();
    void browsersHeaderFieldsCloseTheConnection();
    void secondConnectionCannotTakeOrEndTheSession();
    void idleConnectionsMakeRoomForADebugger();
    void debuggerStoppedClosesTheConnection();
    void endlessHandshakeLineDropsTheConnection();
    void connectionsThatNothingWaitsForAreClosed_data();
    void connectionsThatNothingWaitsForAreClosed();
    void connectionsBeyondTheLimitAreClosed();
    void totalBufferLimit();
    void debuggerThatDoesNotReadIsDropped();

private:
    // A connected debugger whose handshake is done.
    void attachDebugger(DebugPeer &debugger);
    // Builds one whole message to the server, with the length taken from the body so that the two
    // can't disagree. The size is in bytes, not characters: the body {"command":"version"} with
    // its CR LF gives Content-Length: 23. The destination is fixed at 7, a value that tests look
    // for again in what the page receives.
    QByteArray request(const QByteArray &tool, const QByteArray &body) const
    {
        return "Tool: " + tool + "\r\nDestination: 7\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\n\r\n" + body;
    }
    // The expected answer to a DevToolsService command. Its destination is empty even though
    // request() sends 7, so these answers do not repeat the asker's destination. V8Debugger
    // answers do, and tests build those with ChromeMessages::frame directly.
    QByteArray reply(const QByteArray &body) const { return ChromeMessages::frame("DevToolsService", "", body); }
    // Read from the server at each call, since the port is known only once init has run.
    quint16 port() const { return m_agent->chromeServer()->serverPort(); }

    // Handed to the agent at its construction, so it is made before the agent and deleted after
    // it.
    QNetworkAccessManager *m_nam = nullptr;
    // The object under test. The tests reach both servers, the current debugger's handler and the
    // session flags through it.
    DebugAgent *m_agent = nullptr;
};

// The zeros leave the choice of ports to the system, so a run doesn't collide with a port already
// in use. A test has to ask for the port it got, and the check here stops a test whose server
// isn't listening.
void tst_ChromeServer::init()
{
    m_nam = new QNetworkAccessManager(this);
    m_agent = new DebugAgent(m_nam, 0, 0);
    QVERIFY(port() != 0);
}

void tst_ChromeServer::cleanup()
{
    // The agent goes first because it was given the network manager. Deleting both by hand matters
    // although the manager has a parent: the test object outlives the single tests, and managers
    // would pile up on it until the end.
    delete m_agent;
    delete m_nam;
}

// Returns only when the handshake has come back, so the server has already made its handler. The
// 25 bytes are the 23 letters of ChromeDevToolsHandshake and CR LF. The last check shows that some
// connection holds the debugger's place, not that it is this one: with a second peer, a test
// compares chromeFrontend() itself.
void tst_ChromeServer::attachDebugger(DebugPeer &debugger)
{
    QVERIFY(debugger.connectTo(port()));
    debugger.send("ChromeDevToolsHandshake\r\n");
    QCOMPARE(debugger.readBytes(25), QByteArray("ChromeDevToolsHandshake\r\n"));
    QVERIFY(m_agent->chromeFrontend());
}

void tst_ChromeServer::handshakeComesBackThenVersion()
{
    DebugPeer debugger;
    QVERIFY(debugger.connectTo(port()));
    const QByteArray version = request("DevToolsService", "{\"command\":\"version\"}\r\n");
    // Handshake and first command go out in one write, so the server has to keep the bytes behind
    // the handshake line and read them as a header block. The echo must come before the reply.
    debugger.send("ChromeDevToolsHandshake\r\n" + version);
    const QByteArray expected = "ChromeDevToolsHandshake\r\n" + reply(ChromeMessages::versionReply());
    QCOMPARE(debugger.readBytes(expected.size()), expected);
    // The length counts the body and its closing CR LF.
    QVERIFY(expected.contains("Content-Length: 78\r\n"));
}

void tst_ChromeServer::bodyInTwoPartsIsDispatchedOnce()
{
    DebugPeer debugger;
    attachDebugger(debugger);
    const QByteArray version = request("DevToolsService", "{\"command\":\"version\"}\r\n");
    // Cuts inside the body: it has 23 bytes, so the first part carries the whole header block and
    // 13 bytes of body, and the last 10 come later.
    const int split = version.size() - 10;
    debugger.send(version.left(split));
    // Running the event loop until the first part is written keeps the two sends from being joined
    // in the socket's own buffer.
    QTRY_VERIFY(debugger.bytesToWrite() == 0);
    // The rest of the first message comes with a whole second one behind it. Exactly two replies
    // in a row show that the split body was neither run early nor run twice, and that the reader
    // stopped at its end.
    debugger.send(version.mid(split) + request("DevToolsService", "{\"command\":\"version\"}\r\n"));
    const QByteArray once = reply(ChromeMessages::versionReply());
    QCOMPARE(debugger.readBytes(2 * once.size()), once + once);
}

void tst_ChromeServer::loneLineFeedDoesNotEndTheHeaderBlock()
{
    DebugPeer debugger;
    attachDebugger(debugger);
    // A bare line feed separates fields, but two of them do not close the block. If they did, the
    // message would have no length and the Content-Length line would be taken for the start of
    // another one. The reply shows that the tool named before the bare line feeds was still read.
    debugger.send("Tool: DevToolsService\nDestination: \n\n");
    QTRY_VERIFY(debugger.bytesToWrite() == 0);
    debugger.send("Content-Length: 21\r\n\r\n{\"command\":\"version\"}");
    const QByteArray expected = reply(ChromeMessages::versionReply());
    QCOMPARE(debugger.readBytes(expected.size()), expected);
}

void tst_ChromeServer::emptyBodyPassesThrough()
{
    QSignalSpy toPage(m_agent->chromeServer(), &ChromeServer::backendRequestReceived);
    DebugPeer debugger;
    attachDebugger(debugger);
    // Marks the page as there, so that a command meant for it can be passed on.
    m_agent->chromeServer()->backendConnected();
    // DevToolsService commands are normally answered by the server itself. With an empty body
    // there is no command to answer, so the message goes to the page whole, with Content-Length 0
    // and its destination 7 kept.
    debugger.send(request("DevToolsService", ""));
    QVERIFY(toPage.wait());
    QCOMPARE(toPage.first().first().toString().toLatin1(), ChromeMessages::frame("DevToolsService", "7", ""));

    // Text outside ASCII reaches the page as it was written.
    const QByteArray evaluate = u8"{\"command\":\"evaluate_javascript\",\"data\":\"'caf\u00e9'\"}";
    // The accented letter takes two bytes in UTF-8 and becomes one character in the signal's
    // string. The length in the frame therefore has to stay the byte count, and the expected
    // string is decoded as UTF-8 here, where the ASCII case above could compare Latin-1.
    debugger.send(request("V8Debugger", evaluate));
    QVERIFY(toPage.wait());
    QCOMPARE(toPage.last().first().toString(), QString::fromUtf8(ChromeMessages::frame("V8Debugger", "7", evaluate)));
    QVERIFY(toPage.last().first().toString().contains(QString::fromUtf8("caf\xc3\xa9")));
}

void tst_ChromeServer::listTabs()
{
    QSignalSpy asked(m_agent, &DebugAgent::listTabsRequested);
    DebugPeer debugger;
    attachDebugger(debugger);
    debugger.send(request("DevToolsService", "{\"command\":\"list_tabs\"}\r\n"));
    // The server can't answer from its own knowledge: it has the agent ask for the tabs, and the
    // reply goes out when tabsListed brings them.
    QVERIFY(asked.wait());

    // Listed with 2 before 1 on purpose: the reply has to come in order of tab id, so 1 is first
    // in the expected text.
    DebugTabMap tabs{{2, QStringLiteral("http://b/")}, {1, QStringLiteral("http://a/")}};
    m_agent->tabsListed(tabs);
    // Emptying the caller's map shows that the agent holds the tabs on its own and doesn't depend
    // on the caller keeping them.
    tabs.clear();
    QCOMPARE(m_agent->tabs().size(), 2);
    const QByteArray expected = reply(
        "{\"command\":\"list_tabs\", \"result\":0, \"data\":[[1, \"http://a/\"], [2, \"http://b/\"]]}");
    QCOMPARE(debugger.readBytes(expected.size()), expected);
}

void tst_ChromeServer::launchTabIsAnsweredOnceWhenTheTabIsOpen()
{
    QSignalSpy launch(m_agent, &DebugAgent::launchTabRequested);
    DebugPeer debugger;
    attachDebugger(debugger);
    debugger.send(request("DevToolsService", "{\"command\":\"launch_tab\", \"data\":{\"url\":\"http://app/\"}}\r\n"));
    QVERIFY(launch.wait());
    QCOMPARE(launch.first().first().toString(), QStringLiteral("http://app/"));
    QVERIFY(m_agent->isTabLaunchRequested());
    // Asking for a tab is not answered by itself. An early reply would name a tab that has no id
    // yet.
    QVERIFY(debugger.received().isEmpty());

    // The panel reports the tab: the back end starts only with an attach.
    m_agent->tabLaunched(4, QStringLiteral("http://app/"));
    QCOMPARE(m_agent->tabId(), 4L);
    const QByteArray launched = reply(ChromeMessages::launchTabReply(4, QStringLiteral("http://app/")));
    QCOMPARE(debugger.readBytes(launched.size()), launched);
    QVERIFY(!m_agent->isTabLaunchRequested());

    // Neither a second report of the same tab nor the arrival of the back end may send the launch
    // reply again. The version reply read next proves it: a repeated launch reply would stand
    // before it in the stream and the comparison would fail.
    m_agent->tabLaunched(4, QStringLiteral("http://app/"));
    m_agent->chromeServer()->backendConnected();
    debugger.send(request("DevToolsService", "{\"command\":\"version\"}"));
    const QByteArray version = reply(ChromeMessages::versionReply());
    QCOMPARE(debugger.readBytes(version.size()), version);
}

void tst_ChromeServer::launchTabWithoutUrlIsIgnored()
{
    QSignalSpy launch(m_agent, &DebugAgent::launchTabRequested);
    DebugPeer debugger;
    attachDebugger(debugger);
    debugger.send(request("DevToolsService", "{\"command\":\"launch_tab\"}\r\n"));
    // The second command serves as a marker. Commands on one connection are handled in order, so
    // when its reply is the first thing to arrive, the launch without a url has been dealt with
    // and has sent nothing.
    debugger.send(request("DevToolsService", "{\"command\":\"version\"}"));
    const QByteArray version = reply(ChromeMessages::versionReply());
    QCOMPARE(debugger.readBytes(version.size()), version);
    QCOMPARE(launch.size(), 0);
    QVERIFY(!m_agent->isTabLaunchRequested());
}

void tst_ChromeServer::attachWaitsForTheBackendPage()
{
    QSignalSpy start(m_agent, &DebugAgent::startDebuggerRequested);
    QSignalSpy toPage(m_agent->chromeServer(), &ChromeServer::backendRequestReceived);
    DebugPeer debugger;
    attachDebugger(debugger);
    const QByteArray attachBody = "{\"command\":\"attach\"}\r\n";
    // Length 22 is the 20 bytes of {"command":"attach"} and the closing CR LF. Destination 2
    // differs from the 7 of request(), so the frames below show that the attach's own destination
    // is kept.
    debugger.send("Tool: V8Debugger\r\nDestination: 2\r\nContent-Length: 22\r\n\r\n" + attachBody);
    QVERIFY(start.wait());
    // The start request carries the address of the back end page, which the agent's HTTP server
    // delivers. Its port is as free as the other one, so it is filled in here.
    QCOMPARE(start.first().first().toString(),
             QStringLiteral("http://localhost:%1/qrc/debug-agent/backend/backend.html")
                 .arg(m_agent->httpServer()->serverPort()));
    QVERIFY(m_agent->isDebuggerStartRequested());

    // The panel reports the debugger started before the page runs: the attach still waits.
    m_agent->debuggerStarted(3, QStringLiteral("http://app/"));
    // Requests to the page are signalled from the event loop. Without this turn of it, a count of
    // zero could just mean that the signal had not been sent yet.
    QCoreApplication::processEvents();
    QCOMPARE(toPage.size(), 0);

    // The page's back end announces itself, and the held attach goes to it.
    m_agent->chromeServer()->backendConnected();
    QVERIFY(toPage.wait());
    QCOMPARE(toPage.first().first().toString().toLatin1(), ChromeMessages::frame("V8Debugger", "2", attachBody));
    QVERIFY(!m_agent->isDebuggerStartRequested());

    // The page's answers go out as they come, already framed.
    m_agent->chromeServer()->backendSendResponse(QStringLiteral("answer"));
    QCOMPARE(debugger.readBytes(6), QByteArray("answer"));

    // The page has the engine's debugger on: the attach is answered.
    m_agent->chromeServer()->backendAttached(0);
    const QByteArray attached = ChromeMessages::frame("V8Debugger", "2", "{\"command\":\"attach\",\"result\":0}");
    QCOMPARE(debugger.readBytes(attached.size()), attached);
    QVERIFY(m_agent->isSessionActive());

    // A second attach is answered at once.
    debugger.send("Tool: V8Debugger\r\nDestination: 2\r\nContent-Length: 22\r\n\r\n" + attachBody);
    QCOMPARE(debugger.readBytes(attached.size()), attached);
    // The counts are unchanged from the first attach, so the server answered the second from the
    // running session, without asking the page or starting the debugger again.
    QCOMPARE(toPage.size(), 1);
    QCOMPARE(start.size(), 1);
}

// The same attach with a back end that connects by socket instead of calling the server's methods.
// On this road messages travel in both directions as packets of MessageReader around the Chrome
// frames.
void tst_ChromeServer::attachReachesAFramedBackend()
{
    DebugPeer debugger;
    attachDebugger(debugger);
    const QByteArray attachBody = "{\"command\":\"attach\"}\r\n";
    debugger.send("Tool: V8Debugger\r\nDestination: 2\r\nContent-Length: 22\r\n\r\n" + attachBody);
    // The attach must be held before the back end connects, or the test would not show that a
    // waiting attach is handed over on connection.
    QTRY_VERIFY(m_agent->isDebuggerStartRequested());

    DebugPeer backend;
    QVERIFY(backend.connectTo(m_agent->httpServer()->serverPort()));
    // Turns a connection to the HTTP server into the back end's channel. The first bytes to come
    // back are the attach packet itself, so no HTTP status line goes before it.
    backend.send("CONNECT chrome HTTP/1.0\r\n\r\n");
    const QByteArray attach = MessageReader::packet(ChromeMessages::frame("V8Debugger", "2", attachBody));
    QCOMPARE(backend.readBytes(attach.size()), attach);

    // Every later command passes through to the same back end.
    const QByteArray command = "{\"command\":\"debugger_command\",\"data\":{\"command\":\"version\"}}\r\n";
    debugger.send(request("V8Debugger", command));
    const QByteArray passed = MessageReader::packet(ChromeMessages::frame("V8Debugger", "7", command));
    QCOMPARE(backend.readBytes(passed.size()), passed);

    // Its events come back to the debugger as they are.
    backend.send(MessageReader::packet("event"));
    QCOMPARE(debugger.readBytes(5), QByteArray("event"));
}

void tst_ChromeServer::attachUnansweredByTheBackendFailsInTime()
{
    QSignalSpy ended(m_agent, &DebugAgent::debuggerDetached);
    DebugPeer debugger;
    attachDebugger(debugger);
    static_assert(ChromeRequestHandler::AnswerTimeoutMs < 3000, "the failure reaches clients before they give up");
    // No back end ever shows up in this test, so only the time limit can end the wait. The fields
    // are written without a blank after the colon, which the reader takes just as well.
    debugger.send("Tool:V8Debugger\r\nDestination:2\r\nContent-Length:20\r\n\r\n{\"command\":\"attach\"}");
    // A command that waits for the attach is answered when it fails.
    const QByteArray version = "{\"command\":\"debugger_command\",\"data\":{\"seq\":4,\"command\":\"version\"}}";
    debugger.send("Tool:V8Debugger\r\nDestination:2\r\nContent-Length:" + QByteArray::number(version.size()) + "\r\n\r\n"
                  + version);
    const QByteArray failed = ChromeMessages::frame("V8Debugger", "2", "{\"command\":\"attach\",\"result\":1}");
    // The wait runs the event loop until the first bytes come. It allows far more than the limit
    // checked above, so that a slow machine doesn't fail the test.
    QSignalSpy arrived(&debugger, &QTcpSocket::readyRead);
    QVERIFY(arrived.wait(30000));
    QCOMPARE(debugger.readBytes(failed.size()), failed);
    // The refusal is built from the waiting command, so the debugger can match it to its request:
    // seq 4 comes back as request_seq 4. The attach's own failure has to come first.
    const QByteArray refused = ChromeMessages::frame(
        "V8Debugger", "2", ChromeMessages::failedDebuggerResponse(version, QStringLiteral("the attach failed")));
    QCOMPARE(debugger.readBytes(refused.size()), refused);
    QVERIFY(refused.contains("\"request_seq\":4"));
    QCOMPARE(ended.size(), 1);
    QVERIFY(!m_agent->isSessionActive());

    // A back end that answers after all is sent away again.
    QSignalSpy toPage(m_agent->chromeServer(), &ChromeServer::backendRequestReceived);
    // By now nobody is attached, so a late success must not open a session. The page is told to
    // detach instead, or it would keep the debugger on with no one to use it.
    m_agent->chromeServer()->backendAttached(0);
    QVERIFY(toPage.wait());
    QCOMPARE(toPage.first().first().toString().toLatin1(), ChromeMessages::detachMessage());
}

void tst_ChromeServer::disconnectDuringASessionDetachesTheBackend()
{
    QSignalSpy toPage(m_agent->chromeServer(), &ChromeServer::backendRequestReceived);
    QSignalSpy ended(m_agent, &DebugAgent::debuggerDetached);
    // On the heap so that the test can end the connection at a chosen point by deleting the peer.
    auto *debugger = new DebugPeer;
    attachDebugger(*debugger);
    m_agent->chromeServer()->backendConnected();
    debugger->send("Tool:V8Debugger\r\nDestination:2\r\nContent-Length:20\r\n\r\n{\"command\":\"attach\"}");
    QVERIFY(toPage.wait());
    m_agent->chromeServer()->backendAttached(0);
    // A paused page is the case that matters most, because it stands still until someone lets it
    // go on.
    m_agent->chromeServer()->backendPaused(true);
    QVERIFY(m_agent->isSessionActive() && m_agent->isPaused());

    delete debugger;
    // The first of the two requests was the attach, the second is the detach that the server sends
    // for the lost debugger.
    QTRY_COMPARE(toPage.size(), 2);
    QCOMPARE(toPage.last().first().toString().toLatin1(), ChromeMessages::detachMessage());
    // Losing the connection doesn't end the session at once. It ends when the page confirms with
    // backendDetached, and only then are the active and paused flags cleared.
    QCOMPARE(ended.size(), 0);
    m_agent->chromeServer()->backendDetached();
    QCOMPARE(ended.size(), 1);
    QVERIFY(!m_agent->isSessionActive());
    QVERIFY(!m_agent->isPaused());
}

void tst_ChromeServer::disconnectOfAnOlderConnectionLeavesTheNewer()
{
    QSignalSpy gone(m_agent, &DebugAgent::debuggerDisconnected);
    auto *older = new DebugPeer;
    attachDebugger(*older);
    DebugPeer newer;
    // No session is active, so the newer handshake takes the debugger's place. During a session it
    // would not, as secondConnectionCannotTakeOrEndTheSession shows.
    attachDebugger(newer);
    ChromeRequestHandler *newerHandler = m_agent->chromeFrontend();
    m_agent->backendRunning();

    // The older one had given up its place: its going ends nothing.
    delete older;
    // The server has one handler child for each connection, so the drop from 2 to 1 tells that it
    // has noticed the close. Checking the other values before that would prove nothing.
    QTRY_COMPARE(m_agent->chromeServer()->findChildren<ChromeRequestHandler *>().size(), 1);
    QCOMPARE(gone.size(), 0);
    QCOMPARE(m_agent->chromeFrontend(), newerHandler);
    QVERIFY(m_agent->isDebuggerStarted());
    m_agent->chromeServer()->backendSendResponse(QStringLiteral("still here"));
    QCOMPARE(newer.readBytes(10), QByteArray("still here"));

    newer.disconnectFromHost();
    // This one does hold the place, so its going is reported, empties the place and clears the
    // started flag that backendRunning had set.
    QTRY_COMPARE(gone.size(), 1);
    QVERIFY(!m_agent->chromeFrontend());
    QVERIFY(!m_agent->isDebuggerStarted());
    QTRY_COMPARE(m_agent->chromeServer()->findChildren<ChromeRequestHandler *>().size(), 0);
}

void tst_ChromeServer::onlyTheHandshakeOpensAConnection_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("opened");

    // A valid command follows the greeting in most rows, so a server that let a wrong greeting
    // pass would give itself away by replying.
    const QByteArray version = "Tool:DevToolsService\r\nContent-Length:21\r\n\r\n{\"command\":\"version\"}";
    QTest::newRow("handshake") << "ChromeDevToolsHandshake\r\n" + version << true;
    // The line feed alone ends the greeting, and the echo repeats the line as it was sent: 24
    // bytes here instead of 25.
    QTest::newRow("handshake with a bare line feed") << "ChromeDevToolsHandshake\n" + version << true;
    // What a page's no-cors POST sends: the request line would be echoed,
    // the fields read as a header block and the body run in the app.
    QTest::newRow("a browser's POST") << QByteArray("POST / HTTP/1.1\r\nHost: 127.0.0.1:%port\r\n"
                                                    "Origin: http://evil.example\r\nContent-Length:21\r\n\r\n"
                                                    "{\"command\":\"version\"}")
                                      << false;
    QTest::newRow("a GET") << QByteArray("GET / HTTP/1.1\r\n\r\n") << false;
    QTest::newRow("another greeting") << "Hello\r\n" + version << false;
    QTest::newRow("in small letters") << "chromedevtoolshandshake\r\n" + version << false;
    QTest::newRow("more on its line") << "ChromeDevToolsHandshake x\r\n" + version << false;
    // A carriage return without a line feed right after it doesn't end the line, so this start is
    // refused as well.
    QTest::newRow("a carriage return alone") << "ChromeDevToolsHandshake\rTool" + version << false;
}

void tst_ChromeServer::onlyTheHandshakeOpensAConnection()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, opened);
    QSignalSpy toPage(m_agent->chromeServer(), &ChromeServer::backendRequestReceived);
    DebugPeer debugger;
    QVERIFY(debugger.connectTo(port()));
    // Byte by byte, as a slow peer would: a foreign start is seen as it comes.
    for (const char byte : sent.replace("%port", QByteArray::number(port()))) {
        // The server may close before the whole text is out, and there is no use in writing to a
        // closed connection.
        if (debugger.state() != QAbstractSocket::ConnectedState)
            break;
        debugger.send(QByteArray(1, byte));
    }
    if (opened) {
        const QByteArray line = sent.left(sent.indexOf('\n') + 1);
        QCOMPARE(debugger.readBytes(line.size()), line);
        const QByteArray version = reply(ChromeMessages::versionReply());
        QCOMPARE(debugger.readBytes(version.size()), version);
        QVERIFY(m_agent->chromeFrontend());
        return;
    }
    // Nothing at all comes back, not even an echo of the part that was right, and no handler takes
    // the debugger's place.
    QCOMPARE(debugger.readUntilClosed(), QByteArray());
    QCOMPARE(debugger.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!m_agent->chromeFrontend());
    QCOMPARE(toPage.size(), 0);
}

// Each row puts one field into an otherwise valid message sent after a good handshake, so the
// field alone decides. An Origin is refused even when it names the server itself, while a Host is
// accepted when it does. Field names count in small letters too.
void tst_ChromeServer::browsersHeaderFieldsCloseTheConnection_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("kept");

    QTest::newRow("an origin") << QByteArray("Origin: http://evil.example\r\n") << false;
    QTest::newRow("the server's own origin") << QByteArray("Origin: http://127.0.0.1:%port\r\n") << false;
    QTest::newRow("a fetch's mode") << QByteArray("Sec-Fetch-Mode: no-cors\r\n") << false;
    QTest::newRow("a fetch's site, in small letters") << QByteArray("sec-fetch-site: cross-site\r\n") << false;
    QTest::newRow("another host") << QByteArray("Host: evil.example:%port\r\n") << false;
    QTest::newRow("the server's host") << QByteArray("Host: localhost:%port\r\n") << true;
    QTest::newRow("a debugger's own") << QByteArray() << true;
}

void tst_ChromeServer::browsersHeaderFieldsCloseTheConnection()
{
    QFETCH(QByteArray, field);
    QFETCH(bool, kept);
    QSignalSpy toPage(m_agent->chromeServer(), &ChromeServer::backendRequestReceived);
    // With the back end running, a command goes straight to the page. Otherwise a message that was
    // merely held would look like one that was refused.
    m_agent->backendRunning();
    DebugPeer debugger;
    attachDebugger(debugger);
    const QByteArray evaluate = R"({"command":"evaluate_javascript","data":"document.title='taken'"})";
    debugger.send("Tool:V8Debugger\r\nDestination:2\r\n" + field.replace("%port", QByteArray::number(port()))
                  + "Content-Length:" + QByteArray::number(evaluate.size()) + "\r\n\r\n" + evaluate);
    if (kept) {
        QVERIFY(toPage.wait());
        QVERIFY(toPage.first().first().toString().contains(QLatin1String("taken")));
        QCOMPARE(debugger.state(), QAbstractSocket::ConnectedState);
        return;
    }
    QCOMPARE(debugger.readUntilClosed(), QByteArray());
    QCOMPARE(debugger.state(), QAbstractSocket::UnconnectedState);
    // Gives a request that was already queued for the page the chance to show up before the count
    // is taken.
    QCoreApplication::processEvents();
    QCOMPARE(toPage.size(), 0);
}

void tst_ChromeServer::secondConnectionCannotTakeOrEndTheSession()
{
    QSignalSpy toPage(m_agent->chromeServer(), &ChromeServer::backendRequestReceived);
    QSignalSpy gone(m_agent, &DebugAgent::debuggerDisconnected);
    QSignalSpy ended(m_agent, &DebugAgent::debuggerDetached);
    DebugPeer ide;
    attachDebugger(ide);
    ChromeRequestHandler *ideHandler = m_agent->chromeFrontend();
    m_agent->chromeServer()->backendConnected();
    ide.send("Tool:V8Debugger\r\nDestination:2\r\nContent-Length:20\r\n\r\n{\"command\":\"attach\"}");
    QVERIFY(toPage.wait());
    m_agent->chromeServer()->backendAttached(0);
    const QByteArray attached = ChromeMessages::frame("V8Debugger", "2", "{\"command\":\"attach\",\"result\":0}");
    QCOMPARE(ide.readBytes(attached.size()), attached);
    // Forgets the attach, so that any entry counted at the end can only come from the other
    // client.
    toPage.clear();

    // Another client shakes hands, lists the tabs and tries to take part.
    auto *other = new DebugPeer;
    QVERIFY(other->connectTo(port()));
    other->send("ChromeDevToolsHandshake\r\n");
    QCOMPARE(other->readBytes(25), QByteArray("ChromeDevToolsHandshake\r\n"));
    // The handshake is answered as usual, but the place stays with the handler that has the
    // session.
    QCOMPARE(m_agent->chromeFrontend(), ideHandler);
    // Listing tabs needs no session, so the other client gets its answer. Nobody calls tabsListed
    // here, and the reply is made from the tabs the agent has.
    other->send("Tool:DevToolsService\r\nContent-Length:23\r\n\r\n{\"command\":\"list_tabs\"}");
    const QByteArray tabs = reply(ChromeMessages::listTabsReply(m_agent->tabs()));
    QCOMPARE(other->readBytes(tabs.size()), tabs);
    const QByteArray evaluate = R"({"command":"debugger_command","data":{"seq":9,"type":"request","command":"evaluate","arguments":{"expression":"1"}}})";
    other->send("Tool:V8Debugger\r\nDestination:2\r\nContent-Length:" + QByteArray::number(evaluate.size())
                + "\r\n\r\n" + evaluate);
    // A debugger command from outside the session gets a failed response of its own, made from the
    // command with seq 9, and not silence. The client would otherwise wait for it.
    const QByteArray refused = ChromeMessages::frame(
        "V8Debugger", "2", ChromeMessages::failedDebuggerResponse(evaluate, QStringLiteral("another debugger is attached")));
    QCOMPARE(other->readBytes(refused.size()), refused);
    other->send("Tool:V8Debugger\r\nDestination:2\r\nContent-Length:20\r\n\r\n{\"command\":\"attach\"}");
    const QByteArray notAttached = ChromeMessages::frame("V8Debugger", "2", "{\"command\":\"attach\",\"result\":1}");
    QCOMPARE(other->readBytes(notAttached.size()), notAttached);
    // Its detach ends nothing, and says so.
    other->send("Tool:V8Debugger\r\nDestination:2\r\nContent-Length:20\r\n\r\n{\"command\":\"detach\"}");
    const QByteArray notDetached = ChromeMessages::frame("V8Debugger", "2", "{\"command\":\"detach\",\"result\":1}");
    QCOMPARE(other->readBytes(notDetached.size()), notDetached);
    delete other;
    QTRY_COMPARE(m_agent->chromeServer()->findChildren<ChromeRequestHandler *>().size(), 1);

    // The session goes on: nothing reached the page, and its answers reach the IDE.
    QCOMPARE(toPage.size(), 0);
    QCOMPARE(gone.size(), 0);
    QCOMPARE(ended.size(), 0);
    QVERIFY(m_agent->isSessionActive());
    QCOMPARE(m_agent->chromeFrontend(), ideHandler);
    m_agent->chromeServer()->backendSendResponse(QStringLiteral("for the ide"));
    QCOMPARE(ide.readBytes(11), QByteArray("for the ide"));
}

void tst_ChromeServer::idleConnectionsMakeRoomForADebugger()
{
    // Long enough that none of them is closed for its idleness here.
    m_agent->chromeServer()->limits().timeoutMs = 600000;
    const int limit = m_agent->chromeServer()->limits().maxConnections;
    std::vector<std::unique_ptr<DebugPeer>> idle;
    for (int i = 0; i < limit; ++i) {
        idle.emplace_back(new DebugPeer);
        QVERIFY(idle.back()->connectTo(port()));
        // Half of them shake hands and half stay silent, so both kinds fill the places. A finished
        // handshake alone doesn't protect a connection once a newer one has taken the debugger's
        // place.
        if (i % 2 == 0) {
            idle.back()->send("ChromeDevToolsHandshake\r\n");
            QCOMPARE(idle.back()->readBytes(25), QByteArray("ChromeDevToolsHandshake\r\n"));
        }
        // Waits until the server has counted this one before the next connects. That fixes the
        // order of arrival, which the check on the oldest depends on.
        QTRY_COMPARE(m_agent->chromeServer()->connectionCount(), i + 1);
    }
    DebugPeer debugger;
    attachDebugger(debugger);
    debugger.send("Tool:DevToolsService\r\nContent-Length:21\r\n\r\n{\"command\":\"version\"}");
    const QByteArray version = reply(ChromeMessages::versionReply());
    QCOMPARE(debugger.readBytes(version.size()), version);
    // With the limit reached, the newcomer costs the oldest idle connection its place, so the
    // count stays at the limit. Its handshake echo was read before, which is why nothing more is
    // left to read.
    QCOMPARE(idle.front()->readUntilClosed(), QByteArray());
    QCOMPARE(m_agent->chromeServer()->connectionCount(), limit);
}

void tst_ChromeServer::debuggerStoppedClosesTheConnection()
{
    DebugPeer debugger;
    attachDebugger(debugger);
    // Both requests are left open on purpose: the stop has to clear them along with closing the
    // connection, or the agent would go on waiting for a tab and a start that will not come.
    m_agent->requestTabLaunch();
    m_agent->requestDebuggerStart();
    m_agent->debuggerStopped(1, QStringLiteral("http://app/"));
    QCOMPARE(debugger.readUntilClosed(), QByteArray());
    QVERIFY(!m_agent->isTabLaunchRequested());
    QVERIFY(!m_agent->isDebuggerStartRequested());
    QTRY_VERIFY(!m_agent->chromeFrontend());
}

void tst_ChromeServer::endlessHandshakeLineDropsTheConnection()
{
    DebugPeer debugger;
    QVERIFY(debugger.connectTo(port()));
    // There is no line end in all these bytes, so there is never a greeting to echo and the
    // connection has to end without a single byte sent back.
    debugger.send(QByteArray(MessageReader::MaxHeaderBytes + 10, 'h'));
    QCOMPARE(debugger.readUntilClosed(), QByteArray());
    QCOMPARE(debugger.state(), QAbstractSocket::UnconnectedState);
}

// The column newest tells whether the connection stays the latest one, and kept whether it
// outlives the time limit. Unfinished input is closed at each stage, such as 5 bytes of a body
// announced with 10. A finished handshake is kept only while it holds the debugger's place.
void tst_ChromeServer::connectionsThatNothingWaitsForAreClosed_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("newest");
    QTest::addColumn<bool>("kept");

    const QByteArray handshake = "ChromeDevToolsHandshake\r\n";
    QTest::newRow("nothing sent") << QByteArray() << true << false;
    QTest::newRow("half a handshake") << QByteArray("ChromeDev") << true << false;
    QTest::newRow("half a header block") << handshake + "Tool: V8Debugger\r\n" << true << false;
    QTest::newRow("half a body") << handshake + "Tool: V8Debugger\r\nContent-Length: 10\r\n\r\n01234" << true << false;
    QTest::newRow("attached and quiet") << handshake << true << true;
    QTest::newRow("a newer debugger took over") << handshake << false << false;
}

void tst_ChromeServer::connectionsThatNothingWaitsForAreClosed()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, newest);
    QFETCH(bool, kept);
    // Short, so that the closing rows end quickly. It has to be set before the peer connects to
    // apply from the start.
    m_agent->chromeServer()->limits().timeoutMs = 200;
    DebugPeer debugger;
    QVERIFY(debugger.connectTo(port()));
    debugger.send(sent);
    DebugPeer newer;
    if (!newest)
        attachDebugger(newer);
    QSignalSpy closed(&debugger, &QTcpSocket::disconnected);
    // Long enough for several checks.
    QCOMPARE(closed.wait(kept ? 1000 : 20000), !kept);
    if (!newest)
        QCOMPARE(newer.state(), QAbstractSocket::ConnectedState);
}

void tst_ChromeServer::connectionsBeyondTheLimitAreClosed()
{
    // Only the debugger in the place is never idle.
    m_agent->chromeServer()->limits().maxConnections = 1;
    DebugPeer first;
    attachDebugger(first);
    DebugPeer refused;
    QVERIFY(refused.connectTo(port()));
    QCOMPARE(refused.readUntilClosed(), QByteArray());
    // Handlers are children of the server. The tests that count connections with findChildren rely
    // on this.
    QCOMPARE(m_agent->chromeFrontend()->parent(), m_agent->chromeServer());
    QCOMPARE(m_agent->chromeServer()->connectionCount(), 1);
    QCOMPARE(first.state(), QAbstractSocket::ConnectedState);
}

void tst_ChromeServer::totalBufferLimit()
{
    // The lambda gives the opening of a connection that announces a body of the given size but
    // doesn't contain it: for 10 it ends in Content-Length: 10 and the blank line. The handshake
    // has to lead, or the connection would be closed before its body counted.
    fillSharedBudget(port(), m_agent->chromeServer()->limits().budget, [](int body) -> QByteArray {
        return "ChromeDevToolsHandshake\r\nTool: V8Debugger\r\nContent-Length: " + QByteArray::number(body)
            + "\r\n\r\n";
    });
}

void tst_ChromeServer::debuggerThatDoesNotReadIsDropped()
{
    m_agent->chromeServer()->limits().timeoutMs = 300;
    DebugPeer debugger;
    // Set before connecting, so the peer holds at most one byte it hasn't read. The handshake
    // still gets through, as each read makes room for the next byte, but later events stay on the
    // server's side.
    debugger.setReadBufferSize(1);
    attachDebugger(debugger);
    // The back end's events pile up for a debugger that takes none of them.
    const QString event = QString(1024 * 1024, QLatin1Char('e'));
    // Up to 24 events of 1048576 characters, far more than the system's socket buffers usually
    // take, so that the rest has to wait in the server. The loop ends early if the connection is
    // dropped on the way.
    for (int i = 0; i < 24 && debugger.state() == QAbstractSocket::ConnectedState; ++i)
        m_agent->chromeServer()->backendSendResponse(event);
    // Output that waits for the debugger counts against the shared budget. It must return to 0
    // when the connection is dropped, or the lost share would be missing for later connections.
    QVERIFY(m_agent->chromeServer()->limits().budget.used() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_agent->chromeServer()->limits().budget.used(), 0, 20000);
    QTRY_VERIFY(!m_agent->chromeFrontend());
}

// A QCoreApplication is enough for the event loop and the sockets, so the test runs without a
// display. The moc file is included below because the class with Q_OBJECT stands in this source
// and not in a header.
QTEST_GUILESS_MAIN(tst_ChromeServer)
#include "tst_chromeserver.moc"
