/*
 * Runs a DebugAgent's HTTP server against real sockets and checks what each request gets and what
 * it leaves behind in the agent. init() builds an agent for every data row, so queues, parked
 * polls, the open app and changed limits do not carry over. Most tests send raw bytes through
 * exchange(), which returns the whole answer, or keep a DebugPeer open to hold a poll. Server and
 * client share one thread, so the server acts only while a wait runs the event loop; barrier() and
 * the QTRY macros therefore stand between sending something and checking its effect.
 */
#include "tests/engine/debugger/BudgetFill.h"
#include "tests/engine/debugger/DebugPeer.h"
#include "tests/common/HttpFixture.h"

#include "engine/debugger/BufferBudget.h"
#include "engine/debugger/ChromeServer.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpRequestHandler.h"
#include "engine/debugger/HttpServer.h"
#include "engine/debugger/ProgramResources.h"
#include "engine/debugger/MessageReader.h"
#include "engine/debugger/ServerLimits.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QResource>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

// The debug HTTP server over real sockets on 127.0.0.1: long-poll channels,
// resources, fetches, and the limits that keep a peer from growing us.
class tst_HttpServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void queuedMessageAnswersALaterPoll();
    void headTakesNoMessage();
    void parkedPollIsAnsweredByTheNextMessage();
    void emptyMessageForTheFrontendChangesNothing();
    void secondPollTakesTheFirstOnesPlace();
    void answerCarriesTheRequestsContentType_data();
    void answerCarriesTheRequestsContentType();
    void messagesForTheBackend();
    void chromeChannels();
    void qrcAnswersCarryTheirType_data();
    void qrcAnswersCarryTheirType();
    void inspectorInterfaceIsServedForCurrentBrowsers();
    void conditionalRequests_data();
    void conditionalRequests();
    void tagsFollowTheFiles();
    void lifetimeOfTheProgramsFiles_data();
    void lifetimeOfTheProgramsFiles();
    void answersThatAreNotKept_data();
    void answersThatAreNotKept();
    void badResourceScheme();
    void resourceFetch_data();
    void resourceFetch();
    void noFileWithoutAnOpenApp();
    void forgedHostIsRefusedEverywhere_data();
    void forgedHostIsRefusedEverywhere();
    void indexListsTheOpenApp();
    void interfaceOfAVersionIsKeptForGood_data();
    void interfaceOfAVersionIsKeptForGood();
    void bodyInSeveralSegments();
    void halfRequestGetsNoAnswer();
    void everyRequestIsAnsweredAtOnce_data();
    void everyRequestIsAnsweredAtOnce();
    void peerThatWouldGrowUsIsDropped_data();
    void peerThatWouldGrowUsIsDropped();
    void handlersGoWithTheirConnections();
    void resetsAfterRequests_data();
    void resetsAfterRequests();
    void malformedConnections();
    void totalBufferLimit_data();
    void totalBufferLimit();
    void foreignRequestsAreRefusedEverywhere_data();
    void foreignRequestsAreRefusedEverywhere();
    void ownOriginIsServed_data();
    void ownOriginIsServed();
    void channelsRefusePagesWithoutOrigin_data();
    void channelsRefusePagesWithoutOrigin();
    void answersRunOnlyAsTheServersOwnPages_data();
    void answersRunOnlyAsTheServersOwnPages();
    void openedAddressIsNoWayIntoThisMachine();
    void connectionsThatNothingWaitsForAreClosed_data();
    void connectionsThatNothingWaitsForAreClosed();
    void displacedPollIsClosed();
    void answerNotTakenIsDropped();
    void connectionsBeyondTheLimitAreClosed();
    void idleConnectionsMakeRoomForAnother();
    void listenersResumeOnceDescriptorsAreFree_data();
    void listenersResumeOnceDescriptorsAreFree();
    void addressOpenedForOtherMachines();

private:
    QByteArray exchange(const QByteArray &request);
    // Sends a request that gets an answer, so that every earlier request on
    // other connections has been read by the time it returns.
    void barrier();
    // True when no connection waits for its request any more.
    bool everyRequestTaken() const
    {
        // A connection's handler is a direct child of the server and goes with the connection, so
        // the children show the state of the open connections.
        const auto handlers
            = m_agent->httpServer()->findChildren<HttpRequestHandler *>(QString(), Qt::FindDirectChildrenOnly);
        // With no handler at all none_of() is true. A caller therefore waits for the expected
        // connectionCount() first, as connectionsBeyondTheLimitAreClosed() does; otherwise it
        // could pass before the connections were even accepted.
        return std::none_of(handlers.cbegin(), handlers.cend(),
                            [](const HttpRequestHandler *handler) { return handler->isAwaitingRequest(); });
    }
    // Asked for at each use and not stored, as the agent behind it is replaced for every data row.
    quint16 port() const { return m_agent->httpServer()->serverPort(); }

    QNetworkAccessManager *m_nam = nullptr;
    DebugAgent *m_agent = nullptr;
};

void tst_HttpServer::init()
{
    m_nam = new QNetworkAccessManager(this);
    m_agent = new DebugAgent(m_nam, 0, 0);
    // Without a port no test could connect. Qt Test does not run the test function when a check in
    // init() fails.
    QVERIFY(port() != 0);
}

void tst_HttpServer::cleanup()
{
    // The agent goes first, as it was built with the network manager and must not outlive it.
    delete m_agent;
    delete m_nam;
}

QByteArray tst_HttpServer::exchange(const QByteArray &request)
{
    // The leading colons pick the free helper that takes a port; without them the name would find
    // this member, which hides the helper.
    return ::exchange(port(), request);
}

// Posts to /toconsole/ because that touches neither the front end queues nor
// backendRequestReceived, so a test can check those right after it. The request names no host and
// no origin, which lets it through the checks on pages. A failed comparison in here is recorded
// but returns only from barrier(), and the calling test runs on.
void tst_HttpServer::barrier()
{
    QCOMPARE(exchange(httpRequest("POST", "/toconsole/")), httpAnswer(""));
}

void tst_HttpServer::queuedMessageAnswersALaterPoll()
{
    // Non-ASCII bytes come out as they went in.
    const QByteArray message = "{\"text\":\"\xc3\xa4\xe2\x82\xac\"}";
    // No front end waits yet, so the message goes into the queue, and the sender's own answer is
    // empty. The poll below takes it out again.
    QCOMPARE(exchange(httpRequest("POST", "/toHttpFrontend/", message)), httpAnswer(""));
    QCOMPARE(m_agent->toHttpFrontendQueue().size(), 1);
    QCOMPARE(exchange(httpRequest("POST", "/fromHttpBackend/")), httpAnswer(message));
    QVERIFY(m_agent->toHttpFrontendQueue().isEmpty());
}

void tst_HttpServer::headTakesNoMessage()
{
    // A HEAD answer carries no body: a poll by HEAD would lose the message it took.
    const QByteArray message = "{\"text\":\"kept\"}";
    QCOMPARE(exchange(httpRequest("POST", "/toHttpFrontend/", message)), httpAnswer(""));
    // HEAD is refused before the queue is touched. The POST poll that follows proves it by still
    // getting the message.
    QVERIFY(exchange(httpRequest("HEAD", "/fromHttpBackend/")).startsWith("HTTP/1.0 405 "));
    QCOMPARE(exchange(httpRequest("POST", "/fromHttpBackend/")), httpAnswer(message));
}

void tst_HttpServer::parkedPollIsAnsweredByTheNextMessage()
{
    DebugPeer poll;
    QVERIFY(poll.connectTo(port()));
    poll.send(httpRequest("GET", "/fromHttpBackend/"));
    // Waits until the poll is parked before anything is posted. If the message came first it would
    // be queued, and the test would take the same path as queuedMessageAnswersALaterPoll() instead
    // of the direct one.
    QTRY_VERIFY(m_agent->httpFrontend());

    QCOMPARE(exchange(httpRequest("POST", "/toHttpFrontend/", "Y")), httpAnswer(""));
    QCOMPARE(poll.readUntilClosed(), httpAnswer("Y"));
    QVERIFY(m_agent->toHttpFrontendQueue().isEmpty());
    // The answered poll must leave the agent's field, or the next message would go to a finished
    // connection. This may happen a little after the peer has its answer.
    QTRY_VERIFY(!m_agent->httpFrontend());
}

void tst_HttpServer::emptyMessageForTheFrontendChangesNothing()
{
    DebugPeer poll;
    QVERIFY(poll.connectTo(port()));
    poll.send(httpRequest("POST", "/fromHttpBackend/"));
    QTRY_VERIFY(m_agent->httpFrontend());

    // An empty body neither answers the parked poll nor enters the queue. The Chrome channel
    // differs: chromeChannels() finds an empty message in its queue.
    QCOMPARE(exchange(httpRequest("POST", "/toHttpFrontend/")), httpAnswer(""));
    QVERIFY(m_agent->httpFrontend());
    QVERIFY(m_agent->toHttpFrontendQueue().isEmpty());
    QVERIFY(poll.received().isEmpty());
    QCOMPARE(poll.state(), QAbstractSocket::ConnectedState);
}

void tst_HttpServer::secondPollTakesTheFirstOnesPlace()
{
    DebugPeer first;
    QVERIFY(first.connectTo(port()));
    first.send(httpRequest("POST", "/fromHttpBackend/"));
    QTRY_VERIFY(m_agent->httpFrontend());
    // Kept only to be compared, never followed. The first connection stays open, so its handler is
    // still there and the second one cannot have the same address.
    DebugAgentRequestHandler *firstHandler = m_agent->httpFrontend();

    DebugPeer second;
    QVERIFY(second.connectTo(port()));
    second.send(httpRequest("POST", "/fromHttpBackend/"));
    QTRY_VERIFY(m_agent->httpFrontend() != firstHandler);

    QCOMPARE(exchange(httpRequest("POST", "/toHttpFrontend/", "m")), httpAnswer(""));
    QCOMPARE(second.readUntilClosed(), httpAnswer("m"));
    // The displaced poll gets no answer but is not closed at once either; closing it is left to
    // the time limit, which displacedPollIsClosed() shortens to see it happen.
    QVERIFY(first.received().isEmpty());
    QCOMPARE(first.state(), QAbstractSocket::ConnectedState);
}

void tst_HttpServer::answerCarriesTheRequestsContentType_data()
{
    // The answer repeats the content type of the request, whatever its own body is. The rows cover
    // a type, no type, a 404 and a GET.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("to channel with a type") << httpRequest("POST", "/toHttpFrontend/", "a", "text/plain")
                                            << httpAnswer("", 200, "text/plain");
    QTest::newRow("to channel without a type") << httpRequest("POST", "/toHttpFrontend/", "a") << httpAnswer("");
    QTest::newRow("qrc file that does not exist") << httpRequest("GET", "/qrc/no/such/file", "", "x/y")
                                                  << httpAnswer("", 404, "x/y");
    // A GET to a channel that takes messages is answered like a POST; with an empty body there is
    // nothing to pass on.
    QTest::newRow("a to channel by GET") << httpRequest("GET", "/toconsole/", "", "x/y") << httpAnswer("", 200, "x/y");
}

void tst_HttpServer::answerCarriesTheRequestsContentType()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    QCOMPARE(exchange(request), answer);
}

void tst_HttpServer::messagesForTheBackend()
{
    // Without a parked back end the message goes to the page through the
    // server's signal, after the request has been answered.
    QSignalSpy toPage(m_agent->httpServer(), &HttpServer::backendRequestReceived);
    DebugPeer sender;
    QVERIFY(sender.connectTo(port()));
    // The explicit size 8 keeps the zero byte and "tail" in the body. The signal's string ends at
    // the zero byte, so the page sees just "cmd".
    sender.send(httpRequest("POST", "/toHttpBackend/", QByteArray("cmd\0tail", 8)));
    QCOMPARE(sender.readUntilClosed(), httpAnswer(""));
    // Needs a wait of its own, as the signal may come after the sender has read its answer and
    // seen the connection close.
    QTRY_COMPARE(toPage.size(), 1);
    QCOMPARE(toPage.first().first().toString(), QStringLiteral("cmd"));

    // A parked back end poll gets it instead, and stays the back end.
    DebugPeer backend;
    QVERIFY(backend.connectTo(port()));
    backend.send(httpRequest("GET", "/fromHttpFrontend/"));
    QTRY_VERIFY(m_agent->httpBackend());
    QCOMPARE(exchange(httpRequest("POST", "/toHttpBackend/", "second")), httpAnswer(""));
    QCOMPARE(backend.readUntilClosed(), httpAnswer("second"));
    // Still the one signal from "cmd": a message goes either to the parked back end or to the
    // page, not to both.
    QCOMPARE(toPage.size(), 1);

    // The page's answer reaches a parked front end poll; without one it is dropped.
    m_agent->httpServer()->backendSendResponse(QStringLiteral("lost"));
    DebugPeer poll;
    QVERIFY(poll.connectTo(port()));
    poll.send(httpRequest("GET", "/fromHttpBackend/"));
    QTRY_VERIFY(m_agent->httpFrontend());
    m_agent->httpServer()->backendSendResponse(QString::fromUtf8("r\xc3\xa9ponse"));
    // Had "lost" been queued, the poll would have been answered with it at once and never been
    // seen parked. The two bytes of the accented letter also show that the string is sent as
    // UTF-8.
    QCOMPARE(poll.readUntilClosed(), httpAnswer("r\xc3\xa9ponse"));
    QVERIFY(m_agent->toHttpFrontendQueue().isEmpty());
}

void tst_HttpServer::chromeChannels()
{
    QCOMPARE(exchange(httpRequest("POST", "/toChromeFrontend/", "event")), httpAnswer(""));
    QCOMPARE(exchange(httpRequest("POST", "/toChromeFrontend/")), httpAnswer(""));
    // Unlike the HTTP front end's queue, this one takes the empty message too, in the order of
    // arrival.
    QCOMPARE(m_agent->toChromeFrontendQueue(), QList<QByteArray>({"event", ""}));

    DebugPeer backend;
    QVERIFY(backend.connectTo(port()));
    backend.send(httpRequest("GET", "/fromChromeFrontend/"));
    QTRY_VERIFY(m_agent->chromeBackend());
    // Sends the detach command to the parked back end. The poll has to be parked first, since the
    // command is for the connected back end and the test expects it as that poll's answer.
    m_agent->detachDebugger();
    QByteArray answer = backend.readUntilClosed();
    // The helper is given only the first line, 18 bytes, so its length field is replaced by that
    // of the whole command: 18 for Tool, 16 for Destination, 20 for Content-Length, 2 for the
    // blank line and 22 for the body, 78 in all. Over plain HTTP there is no packet header to add.
    QVERIFY(answer.startsWith(httpAnswer("Tool: V8Debugger\r\n").replace("content-length: 18", "content-length: 78")));
    QTRY_VERIFY(!m_agent->chromeBackend());
}

void tst_HttpServer::qrcAnswersCarryTheirType_data()
{
    QTest::addColumn<QByteArray>("path");
    // The resource whose bytes are expected, or empty when the path must give a 404.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("type");

    // The query is no part of the file name, so it is absent from the second column.
    QTest::newRow("page") << QByteArray("/qrc/debug-agent/backend/backend.html?tabid=1")
                          << "debug-agent/backend/backend.html" << QByteArray("text/html; charset=utf-8");
    QTest::newRow("script") << QByteArray("/qrc/debug-agent/backend/backend.js") << "debug-agent/backend/backend.js"
                            << QByteArray("text/javascript; charset=utf-8");
    QTest::newRow("inspector interface") << QByteArray("/qrc/debug-agent/remote-inspector/inspector.html")
                                         << "debug-agent/remote-inspector/inspector.html"
                                         << QByteArray("text/html; charset=utf-8");
    // Names of the program's resources never reach the disk.
    QTest::newRow("dots") << QByteArray("/qrc/../../../../../../etc/passwd") << QString() << QByteArray();
    // The path starts inside a folder that exists and climbs out of it; it must not be resolved
    // against the file system.
    QTest::newRow("dots inside") << QByteArray("/qrc/debug-agent/backend/../../../../../../../etc/passwd")
                                 << QString() << QByteArray();
    QTest::newRow("absolute") << QByteArray("/qrc//etc/passwd") << QString() << QByteArray();
    QTest::newRow("encoded dots") << QByteArray("/qrc/%2e%2e/%2e%2e/%2e%2e/etc/passwd") << QString() << QByteArray();
    // The folder exists among the resources, but only files are served: neither a listing nor an
    // empty 200 may come back.
    QTest::newRow("folder") << QByteArray("/qrc/debug-agent/backend") << QString() << QByteArray();
}

void tst_HttpServer::qrcAnswersCarryTheirType()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, file);
    QFETCH(QByteArray, type);

    // An empty name marks the rows that must not be found. Their answer has no body and, as the
    // request named none, no content type.
    if (file.isEmpty()) {
        QCOMPARE(exchange(httpRequest("GET", path)), httpAnswer("", 404));
        return;
    }
    // Reads the same resource directly, so the expected bytes follow the program's files when
    // these change.
    QFile resource(QLatin1String(":/") + file);
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QByteArray content = resource.readAll();
    const ParsedAnswer answer = parseAnswer(exchange(httpRequest("GET", path)));
    QCOMPARE(answer.statusLine, QByteArray("HTTP/1.0 200 OK"));
    QCOMPARE(answer.fields.value("content-type"), type);
    QCOMPARE(answer.fields.value("content-length"), QByteArray::number(content.size()));
    QCOMPARE(answer.body, content);
}

void tst_HttpServer::inspectorInterfaceIsServedForCurrentBrowsers()
{
    const QString sheet = QStringLiteral("webkit/inspector/UserInterface/Views/DebuggerSidebarPanel.css");
    QFile resource(QLatin1String(":/") + sheet);
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QByteArray original = resource.readAll();
    // Makes sure that the stored sheet still uses the old selector. Without it the comparison
    // below would hold even if the server replaced nothing.
    QVERIFY(original.contains(":matches("));
    const ParsedAnswer answer = parseAnswer(exchange(httpRequest("GET", "/qrc/" + sheet.toLatin1())));
    QCOMPARE(answer.fields.value("content-type"), QByteArray("text/css; charset=utf-8"));
    // Current browsers know this selector as ":is(". The server replaces it while serving, and the
    // stored file keeps the old spelling.
    QCOMPARE(answer.body, QByteArray(original).replace(":matches(", ":is("));

    // Its page loads the stand-ins for the engine's own interfaces before any script of its own.
    const QByteArray page = exchange(httpRequest("GET", "/qrc/webkit/inspector/UserInterface/Main.html?page=1"));
    QVERIFY(page.startsWith("HTTP/1.0 200 OK\r\n"));
    const int shims = page.indexOf("<script src=\"../../../debug-agent/remote-inspector/InterfaceShims.js\"></script>");
    // Three steps up from webkit/inspector/UserInterface/ lead to the root of the resources, so
    // the path also holds when the same tree is served under another prefix. indexOf() gives -1
    // when the tag is absent, which fails here.
    QVERIFY(shims > 0);
    // The first script tag of the page is the inserted one. If another ran earlier, it would not
    // find the interfaces that the shims provide.
    QCOMPARE(page.indexOf("<script"), shims);
}

void tst_HttpServer::conditionalRequests_data()
{
    QTest::addColumn<QByteArray>("method");
    // %tag stands for the file's tag, %bare for it without quotes, %other
    // for another file's.
    QTest::addColumn<QByteArray>("fields");
    // True when the answer must be 304 without a body, false when it must be the whole file as if
    // no condition had been sent.
    QTest::addColumn<bool>("notModified");

    QTest::newRow("plain") << QByteArray("GET") << QByteArray() << false;
    QTest::newRow("plain HEAD") << QByteArray("HEAD") << QByteArray() << false;
    QTest::newRow("its tag") << QByteArray("GET") << QByteArray("If-None-Match: %tag\r\n") << true;
    QTest::newRow("its tag, HEAD") << QByteArray("HEAD") << QByteArray("If-None-Match: %tag\r\n") << true;
    QTest::newRow("field name in small letters") << QByteArray("GET") << QByteArray("if-none-match: %tag\r\n") << true;
    QTest::newRow("in a list") << QByteArray("GET") << QByteArray("If-None-Match: \"a1\", %tag , \"b2\"\r\n") << true;
    QTest::newRow("in a list without spaces") << QByteArray("GET") << QByteArray("If-None-Match: \"a1\",%tag\r\n")
                                              << true;
    // Repeated fields count as one list, so a tag in the second is found as well.
    QTest::newRow("in a second field") << QByteArray("GET")
                                       << QByteArray("If-None-Match: \"a1\"\r\nIf-None-Match: %tag\r\n") << true;
    // The weak mark is ignored in the comparison: W/ in front of the file's own tag still matches.
    QTest::newRow("weak form") << QByteArray("GET") << QByteArray("If-None-Match: W/%tag\r\n") << true;
    QTest::newRow("any") << QByteArray("GET") << QByteArray("If-None-Match: *\r\n") << true;
    QTest::newRow("another file's") << QByteArray("GET") << QByteArray("If-None-Match: %other\r\n") << false;
    QTest::newRow("stale") << QByteArray("GET") << QByteArray("If-None-Match: \"0123456789abcdef\", W/\"x\"\r\n")
                           << false;
    QTest::newRow("stale, HEAD") << QByteArray("HEAD") << QByteArray("If-None-Match: \"0123\"\r\n") << false;
    QTest::newRow("empty") << QByteArray("GET") << QByteArray("If-None-Match: \r\n") << false;
    // A tag is compared with its quotes; the same characters without them are no valid tag and
    // match nothing.
    QTest::newRow("without quotes") << QByteArray("GET") << QByteArray("If-None-Match: %bare\r\n") << false;
    QTest::newRow("unterminated") << QByteArray("GET") << QByteArray("If-None-Match: \"%bare\r\n") << false;
    // One bad element spoils the whole field, even behind a matching tag. Sending the full file is
    // the answer that cannot leave a browser with a wrong copy.
    QTest::newRow("its tag among garbage") << QByteArray("GET") << QByteArray("If-None-Match: %tag, garbage\r\n")
                                           << false;
    // The same rule across two fields: the broken second one also cancels the match in the first.
    QTest::newRow("its tag in a broken field") << QByteArray("GET")
                                               << QByteArray("If-None-Match: %tag\r\nIf-None-Match: x\"\r\n") << false;
    // The star has its meaning only when it stands alone; inside a list it is garbage, and the
    // file is sent.
    QTest::newRow("any in a list") << QByteArray("GET") << QByteArray("If-None-Match: \"a1\", *\r\n") << false;
}

void tst_HttpServer::conditionalRequests()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, fields);
    QFETCH(bool, notModified);

    // The interface's page, which is served changed from the stored file.
    const QByteArray path = "/qrc/webkit/inspector/UserInterface/Main.html?page=1";
    // A plain request comes first to learn the tag and the full answer, which the conditional one
    // is then compared with.
    const ParsedAnswer first = parseAnswer(exchange(httpRequest("GET", path)));
    QCOMPARE(first.statusLine, QByteArray("HTTP/1.0 200 OK"));
    QVERIFY(first.body.contains("InterfaceShims.js"));
    // The length has to be that of the page as sent, with the inserted script tag, not that of the
    // stored file.
    QCOMPARE(first.fields.value("content-length"), QByteArray::number(first.body.size()));
    const QByteArray tag = first.fields.value("etag");
    QVERIFY2(tag.size() > 2 && tag.startsWith('"') && tag.endsWith('"'), tag);
    QCOMPARE(first.fields.value("cache-control"),
             "max-age=" + QByteArray::number(HttpServer::DefaultResourceMaxAge));
    const QByteArray other
        = parseAnswer(exchange(httpRequest("GET", "/qrc/debug-agent/backend/backend.js"))).fields.value("etag");
    // Both conditions matter for the row that sends another file's tag: an empty one would turn it
    // into the empty-field row, an equal one into a match.
    QVERIFY(!other.isEmpty() && other != tag);

    // The bare form drops the first and last character, so "ab12" in quotes becomes ab12.
    fields.replace("%tag", tag).replace("%bare", tag.mid(1).chopped(1)).replace("%other", other);
    const QByteArray raw = exchange(method + " " + path + " HTTP/1.0\r\n" + fields + "\r\n");
    const ParsedAnswer answer = parseAnswer(raw);
    if (notModified) {
        QCOMPARE(answer.statusLine, QByteArray("HTTP/1.0 304 Not Modified"));
        // The raw bytes are checked, since nothing may follow the blank line: a client takes a 304
        // as ending there.
        QVERIFY2(raw.endsWith("\r\n\r\n"), raw);
        // No length: the file's would be wrong for this empty answer, and 0 wrong for the file.
        QVERIFY(!answer.fields.contains("content-length"));
        QVERIFY(!answer.fields.contains("content-type"));
    } else {
        QCOMPARE(answer.statusLine, QByteArray("HTTP/1.0 200 OK"));
        QCOMPARE(answer.fields.value("content-type"), QByteArray("text/html; charset=utf-8"));
        // HEAD reports the length that GET would send, although its own body is empty.
        QCOMPARE(answer.fields.value("content-length"), first.fields.value("content-length"));
        QCOMPARE(answer.body, method == "HEAD" ? QByteArray() : first.body);
    }
    // Tag and lifetime come with the 304 as well, so the browser can renew the copy it holds.
    QCOMPARE(answer.fields.value("etag"), tag);
    QCOMPARE(answer.fields.value("cache-control"), first.fields.value("cache-control"));
}

void tst_HttpServer::tagsFollowTheFiles()
{
    // Two trees that hold other bytes of the same size under one name.
    const QString firstTree = QStringLiteral(TAGGED_TREES_DIR "/tagged-first.rcc");
    const QString secondTree = QStringLiteral(TAGGED_TREES_DIR "/tagged-second.rcc");
    const QString root = QStringLiteral("/tagged");
    // The fields must be empty or end with a line break, since the text added behind them is the
    // blank line that closes the header.
    const auto get = [this](const QByteArray &fields) {
        return parseAnswer(exchange("GET /qrc/tagged/sample.txt HTTP/1.0\r\n" + fields + "\r\n"));
    };

    // Names the tree that is mounted at the moment, or is empty when none is. The guard below
    // reads it by reference.
    QString registered;
    // Resources belong to the whole process, so a tree left behind by a failed check would be seen
    // by the later tests. The guard removes whichever tree is mounted when the function is left.
    const auto unregister = qScopeGuard([&] {
        if (!registered.isEmpty())
            QResource::unregisterResource(registered, root);
    });
    QVERIFY(QResource::registerResource(firstTree, root));
    registered = firstTree;
    const ParsedAnswer first = get(QByteArray());
    QCOMPARE(first.body, QByteArray("first tree\n"));
    const QByteArray tag = first.fields.value("etag");
    // Asking again gives the same tag; one that changed between requests would never produce a
    // 304.
    QCOMPARE(get(QByteArray()).fields.value("etag"), tag);
    QCOMPARE(get("If-None-Match: " + tag + "\r\n").statusLine, QByteArray("HTTP/1.0 304 Not Modified"));

    // The program's files change: a browser's copy is old, and gets the new file.
    QVERIFY(QResource::unregisterResource(firstTree, root));
    // Cleared between the two trees, so that a failure to mount the second does not make the guard
    // remove the first one again.
    registered.clear();
    QVERIFY(QResource::registerResource(secondTree, root));
    registered = secondTree;
    const ParsedAnswer second = get("If-None-Match: " + tag + "\r\n");
    QCOMPARE(second.statusLine, QByteArray("HTTP/1.0 200 OK"));
    // "first tree" and "later tree" have 11 bytes each with the line end, so neither size nor name
    // tells them apart. The tag has to follow the content.
    QCOMPARE(second.body, QByteArray("later tree\n"));
    QVERIFY(!second.fields.value("etag").isEmpty());
    QVERIFY(second.fields.value("etag") != tag);
    QCOMPARE(get("If-None-Match: " + second.fields.value("etag") + "\r\n").statusLine,
             QByteArray("HTTP/1.0 304 Not Modified"));
}

void tst_HttpServer::lifetimeOfTheProgramsFiles_data()
{
    // Seconds for which a browser may use its copy without asking; a negative value turns caching
    // off.
    QTest::addColumn<int>("maxAge");
    QTest::addColumn<QByteArray>("cacheControl");
    QTest::addColumn<QByteArray>("conditionalStatus");

    QTest::newRow("a day") << 86400 << QByteArray("max-age=86400") << QByteArray("HTTP/1.0 304 Not Modified");
    // With 0 the browser asks each time, but the tag is still sent, so an unchanged file costs
    // only a 304.
    QTest::newRow("asked each time") << 0 << QByteArray("max-age=0") << QByteArray("HTTP/1.0 304 Not Modified");
    // A negative age removes tag and lifetime together, and a condition is then not looked at: the
    // full file comes back.
    QTest::newRow("not kept") << -1 << QByteArray() << QByteArray("HTTP/1.0 200 OK");
}

void tst_HttpServer::lifetimeOfTheProgramsFiles()
{
    QFETCH(int, maxAge);
    QFETCH(QByteArray, cacheControl);
    QFETCH(QByteArray, conditionalStatus);

    const QByteArray path = "/qrc/debug-agent/backend/backend.js";
    // Taken while the default age still applies, because the row with -1 gives no tag afterwards
    // and the conditional request below needs one.
    const QByteArray tag = parseAnswer(exchange(httpRequest("GET", path))).fields.value("etag");
    m_agent->httpServer()->setResourceMaxAge(maxAge);
    const ParsedAnswer plain = parseAnswer(exchange(httpRequest("GET", path)));
    QCOMPARE(plain.fields.value("cache-control"), cacheControl);
    // Tag and lifetime appear or vanish together, so an empty expected lifetime also means that no
    // tag is expected.
    QCOMPARE(plain.fields.value("etag"), cacheControl.isEmpty() ? QByteArray() : tag);
    const ParsedAnswer conditional
        = parseAnswer(exchange("GET " + path + " HTTP/1.0\r\nIf-None-Match: " + tag + "\r\n\r\n"));
    QCOMPARE(conditional.statusLine, conditionalStatus);
    QCOMPARE(conditional.fields.value("cache-control"), cacheControl);
}

void tst_HttpServer::answersThatAreNotKept_data()
{
    QTest::addColumn<QByteArray>("requestLine");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("index") << QByteArray("GET /") << QByteArray("HTTP/1.0 200 OK") << QByteArray("<!DOCTYPE html>");
    // The folder is known only while the test runs, so %dir is filled in there.
    QTest::newRow("file of the app") << QByteArray("GET /resource/file://%dir/main.js") << QByteArray("HTTP/1.0 200 OK")
                                     << QByteArray("var tick = 1;");
    QTest::newRow("relay") << QByteArray("POST /toHttpFrontend/") << QByteArray("HTTP/1.0 200 OK") << QByteArray();
    QTest::newRow("missing program file") << QByteArray("GET /qrc/no/such/file") << QByteArray("HTTP/1.0 404 Not OK")
                                          << QByteArray();
}

void tst_HttpServer::answersThatAreNotKept()
{
    QFETCH(QByteArray, requestLine);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);

    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("main.js")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("var tick = 1;");
    script.close();
    // The listed folder is what makes main.js readable; the file named as the app's configuration
    // is not created.
    m_agent->setOpenApp({QStringLiteral("App"), QUrl::fromLocalFile(dir.filePath("config.xml")).toString(),
                         {dir.path()}});
    // They change while the browser looks: no lifetime and no tag, and a
    // condition leaves them whole.
    const QByteArray server = "127.0.0.1:" + QByteArray::number(port());
    // Host is needed for a file of the app, and a channel that gets a Host also wants the server's
    // own Origin, so one set of fields suits all rows. The star would match any file that has a
    // tag, yet each row expects its plain status.
    const ParsedAnswer answer = parseAnswer(exchange(requestLine.replace("%dir", dir.path().toUtf8())
                                                     + " HTTP/1.0\r\nHost: " + server + "\r\nOrigin: http://" + server
                                                     + "\r\nIf-None-Match: *\r\n\r\n"));
    QCOMPARE(answer.statusLine, status);
    QVERIFY(answer.body.startsWith(body));
    QVERIFY(!answer.fields.contains("etag"));
    QVERIFY(!answer.fields.contains("cache-control"));
}

void tst_HttpServer::badResourceScheme()
{
    // The scheme is refused with "{nodata}" as the body, unlike a file that is not found, whose
    // 404 is empty. A path that ends before any address is treated the same way.
    QCOMPARE(exchange(httpRequest("GET", "/resource/ftp:/x")), httpAnswer("{nodata}", 404));
    QCOMPARE(exchange(httpRequest("GET", "/resource")), httpAnswer("{nodata}", 404));
}

void tst_HttpServer::resourceFetch_data()
{
    // Relative names lie in the test's folder, a leading slash means a path of the system, and
    // "http:" means a path on the local HttpFixture.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("answer");

    // The server's port is known only while the test runs, so %port is filled in there.
    const QByteArray local = "127.0.0.1:%port";
    QTest::newRow("known extension") << QByteArray("app/b.htm") << local << httpAnswer("content", 200, "text/html");
    QTest::newRow("image") << QByteArray("app/c.png") << local << httpAnswer("content", 200, "image/png");
    // The file is served, but ".JS" is not ".js", so the answer names no type.
    QTest::newRow("extension case matters") << QByteArray("app/a.JS") << local << httpAnswer("content");
    QTest::newRow("file of the source folder") << QByteArray("source/d.js") << QByteArray("localhost:%port")
                                               << httpAnswer("source", 200, "text/javascript");
    QTest::newRow("host by IPv6 address") << QByteArray("app/b.htm") << QByteArray("[::1]:%port")
                                          << httpAnswer("content", 200, "text/html");
    QTest::newRow("missing file") << QByteArray("app/none.js") << local << httpAnswer("", 404);
    // The type comes from the remote answer and not from ".js". The empty host also shows that, in
    // contrast to files, a fetch over http works without a Host field.
    QTest::newRow("over http, type from the reply") << QByteArray("http:/page.js") << QByteArray()
                                                    << httpAnswer("remote", 200, "application/x-test");
    // The remote 500 is not passed on: what could not be fetched becomes a 400 with an empty body.
    QTest::newRow("over http, server error") << QByteArray("http:/broken") << QByteArray() << httpAnswer("", 400);
    // Sent compressed although asked for as it is: not passed on as the file.
    QTest::newRow("over http, compressed") << QByteArray("http:/packed.js") << QByteArray() << httpAnswer("", 400);

    // Only the open app's files, and only to this machine's browser or tools.
    QTest::newRow("file elsewhere") << QByteArray("outside/secret") << local << httpAnswer("", 404);
    QTest::newRow("system file") << QByteArray("/etc/passwd") << local << httpAnswer("", 404);
    // The text begins with an allowed folder, so comparing the start of the path is not enough;
    // the dots have to be resolved first.
    QTest::newRow("dots") << QByteArray("app/../outside/secret") << local << httpAnswer("", 404);
    QTest::newRow("encoded dots") << QByteArray("app/%2e%2e/outside/secret") << local << httpAnswer("", 404);
    // The link lies in the app's folder and its target does not. What counts is where the link
    // leads.
    QTest::newRow("link out of the app") << QByteArray("app/link") << local << httpAnswer("", 404);
    // "app2" begins with "app" but is another folder: a match must end at a path separator.
    QTest::newRow("folder name as a prefix") << QByteArray("app2/secret") << local << httpAnswer("", 404);
    // A file needs a Host that names this server. Without one the answer is 403, not the 404 of a
    // file that may not be read.
    QTest::newRow("no host") << QByteArray("app/b.htm") << QByteArray() << httpAnswer("", 403);
    QTest::newRow("forged host") << QByteArray("app/b.htm") << QByteArray("attacker.example:%port")
                                 << httpAnswer("", 403);
    // The name starts with the digits of the local address but is an ordinary host name, so the
    // whole host must be compared.
    QTest::newRow("rebound name") << QByteArray("app/b.htm") << QByteArray("127.0.0.1.attacker.example:%port")
                                  << httpAnswer("", 403);
    // The port belongs to the comparison too: this row names another one and the next none at all.
    QTest::newRow("other port") << QByteArray("app/b.htm") << QByteArray("127.0.0.1:1") << httpAnswer("", 403);
    QTest::newRow("no port") << QByteArray("app/b.htm") << QByteArray("localhost") << httpAnswer("", 403);
}

void tst_HttpServer::resourceFetch()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, answer);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("app")));
    for (const char *name : {"app/b.htm", "app/c.png", "app/a.JS", "source/d.js", "outside/secret", "app2/secret"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The condition looks at the row's file and not at the one being written: for source/d.js
        // all six files hold "source", in the other rows all hold "content".
        f.write(file.startsWith("source") ? "source" : "content");
    }
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside/secret")), dir.filePath(QStringLiteral("app/link"))));
    // Two folders are open, app and source. The folders outside and app2 lie beside them and are
    // not listed, so what is in them must stay unread.
    m_agent->setOpenApp({QStringLiteral("App"), QUrl::fromLocalFile(dir.filePath("source/config.xml")).toString(),
                         {dir.filePath(QStringLiteral("app")), dir.filePath(QStringLiteral("source"))}});
    HttpFixture fixture;
    QVERIFY(fixture.listen());
    fixture.setResponse("/page.js", "remote", "application/x-test");
    HttpFixtureResponse broken;
    broken.status = 500;
    fixture.setResponse("/broken", broken);
    HttpFixtureResponse packed;
    packed.contentType = "application/x-test";
    packed.body = QByteArray::fromHex("1f8b08000000000002032b4acdcd2f490500b27fb65a06000000");
    packed.headers = {{"Content-Encoding", "gzip"}};
    fixture.setResponse("/packed.js", packed);

    QByteArray path;
    if (file.startsWith("http:"))
        path = "/resource/http://127.0.0.1:" + QByteArray::number(fixture.port()) + file.mid(5);
    else if (file.startsWith("/"))
        path = "/resource/file://" + file;
    else
        path = "/resource/file://" + dir.path().toUtf8() + "/" + file;
    QByteArray request = "GET " + path + " HTTP/1.0\r\n";
    if (!host.isEmpty())
        request += "Host: " + host.replace("%port", QByteArray::number(port())) + "\r\n";
    QCOMPARE(exchange(request + "\r\n"), answer);
}

void tst_HttpServer::noFileWithoutAnOpenApp()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("a.js")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("content");
    f.close();
    const QByteArray request = "GET /resource/file://" + f.fileName().toUtf8() + " HTTP/1.0\r\nHost: 127.0.0.1:"
        + QByteArray::number(port()) + "\r\n\r\n";
    // The configuration file lies in another place; the folder list alone opens the test's folder.
    m_agent->setOpenApp({QStringLiteral("App"), QStringLiteral("file:///x/config.xml"), {dir.path()}});
    QCOMPARE(exchange(request), httpAnswer("content", 200, "text/javascript"));
    // An empty app closes the folders again. The same request, byte for byte, then gets a 404, so
    // nothing of the earlier permission remains.
    m_agent->setOpenApp(DebugApp());
    QCOMPARE(exchange(request), httpAnswer("", 404));
}

void tst_HttpServer::forgedHostIsRefusedEverywhere_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("index") << QByteArray("/");
    QTest::newRow("resources") << QByteArray("/qrc/debug-agent/backend/backend.html");
    QTest::newRow("channel") << QByteArray("/toconsole/");
    QTest::newRow("fetch") << QByteArray("/resource/http://127.0.0.1:1/");
    QTest::newRow("inspector socket") << QByteArray("/devtools/page/1");
}

void tst_HttpServer::forgedHostIsRefusedEverywhere()
{
    QFETCH(QByteArray, path);
    // An app is open, so that a refusal cannot come from there being nothing to show.
    m_agent->setOpenApp({QStringLiteral("App"), QStringLiteral("file:///x/config.xml"), {}});
    const QByteArray forged = "GET " + path + " HTTP/1.1\r\nHost: attacker.example:" + QByteArray::number(port())
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
    // Each row gets the same empty 403, whatever lies at its path: the host is judged before the
    // path is. The upgrade fields are sent with every row so that the inspector's socket gets a
    // complete WebSocket request.
    QCOMPARE(exchange(forged), httpAnswer("", 403));
}

void tst_HttpServer::indexListsTheOpenApp()
{
    QByteArray answer = exchange(httpRequest("GET", "/"));
    // Without an open app the index is still a 200 and says so in its text.
    QVERIFY2(answer.startsWith("HTTP/1.0 200 OK\r\ncontent-length: "), answer);
    QVERIFY(answer.contains("content-type: text/html; charset=utf-8\r\n"));
    QVERIFY(answer.contains("No web app is open."));

    m_agent->setOpenApp({QStringLiteral("Clock <&>"), QStringLiteral("file:///apps/clock/config.xml"), {}});
    // A query leaves the index the index, and localhost with the server's port is accepted as its
    // name.
    answer = exchange("GET /?x HTTP/1.0\r\nHost: localhost:" + QByteArray::number(port()) + "\r\n\r\n");
    // The name is put into HTML, so its special characters must arrive as entities, or a name
    // could add markup to the page.
    QVERIFY2(answer.contains("Clock &lt;&amp;&gt;"), answer);
    QVERIFY(answer.contains("file:///apps/clock/config.xml"));
    // The links go to the folder named after the interface's version. Files there may be kept for
    // long, as another version gets other links.
    const QByteArray folder = "/interface/" + ProgramResources::interfaceVersion() + "/";
    QVERIFY(answer.contains("href=\"" + folder + "debug-agent/remote-inspector/inspector.html\""));
    QVERIFY(answer.contains("href=\"" + folder + "webkit/inspector/UserInterface/Main.html?page=1\""));
}

void tst_HttpServer::interfaceOfAVersionIsKeptForGood_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");

    const QByteArray folder = "/interface/" + ProgramResources::interfaceVersion() + "/";
    QTest::newRow("inspector page") << folder + "debug-agent/remote-inspector/inspector.html" << 200;
    QTest::newRow("engine's interface") << folder + "webkit/inspector/UserInterface/Main.html?page=1" << 200;
    // A version that is not the current one gives 404 rather than the current file, which the
    // browser would then keep under the wrong address.
    QTest::newRow("another version") << QByteArray("/interface/0123456789abcdef/debug-agent/backend/backend.js") << 404;
    QTest::newRow("no version") << QByteArray("/interface/debug-agent/backend/backend.js") << 404;
    // Of the resources, the parts that belong to the interface are served here; this file is
    // refused directly and, in the next row, by way of dots.
    QTest::newRow("a file not of the interface") << folder + "resources/VERSION" << 404;
    QTest::newRow("out of the interface by dots") << folder + "debug-agent/../resources/VERSION" << 404;
    QTest::newRow("missing file") << folder + "debug-agent/none.js" << 404;
    // The page exists, but its query would point the interface at a socket elsewhere, so it is
    // refused with 403 instead of 404.
    QTest::newRow("socket elsewhere") << folder + "webkit/inspector/UserInterface/Main.html?ws=127.0.0.1:8000/x" << 403;
    // The interface reads its query from the first question mark on, so the server has to look
    // behind a second one as well.
    QTest::newRow("socket after a second ?") << folder + "webkit/inspector/UserInterface/Main.html?x=1?&ws=evil.example:1/x"
                                            << 403;
    QTest::newRow("host after a second ?")
        << folder + "webkit/inspector/UserInterface/Main.html?x=?&page=1&host=evil.example:1" << 403;
    // Names are compared after decoding: %6F is the letter "o", so this is "host", and %3A is the
    // colon before the port.
    QTest::newRow("encoded name after a second ?")
        << folder + "webkit/inspector/UserInterface/Main.html?page=1?&h%6Fst=evil.example%3A1" << 403;
    // The same check holds for the same page under /qrc/.
    QTest::newRow("program file, socket after a second ?")
        << QByteArray("/qrc/webkit/inspector/UserInterface/Main.html?x=1?&ws=evil.example:1/x") << 403;
}

void tst_HttpServer::interfaceOfAVersionIsKeptForGood()
{
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    const ParsedAnswer answer = parseAnswer(exchange(httpRequest("GET", path)));
    // The second word of the status line is the code; a line without one gives 0 and fails.
    QCOMPARE(answer.statusLine.split(' ').value(1).toInt(), status);
    // The remaining rows compare with the /qrc/ address of the same file. "/interface/" has 11
    // characters, so the search from index 11 finds the slash behind the version, and what follows
    // it is the name among the resources.
    if (status != 200)
        return;
    // The same file as under the program's files, kept for good.
    const ParsedAnswer plain = parseAnswer(exchange(httpRequest("GET", "/qrc/" + path.mid(path.indexOf('/', 11) + 1))));
    QCOMPARE(answer.body, plain.body);
    QCOMPARE(answer.fields.value("etag"), plain.fields.value("etag"));
    // 31536000 seconds are 365 days. "immutable" tells the browser not to ask again even on a
    // reload, which is right only because a new version has a new address.
    QCOMPARE(answer.fields.value("cache-control"), QByteArray("max-age=31536000, immutable"));
    QCOMPARE(answer.fields.value("content-security-policy"), QByteArray("frame-ancestors 'self'"));
}

void tst_HttpServer::bodyInSeveralSegments()
{
    DebugPeer sender;
    QVERIFY(sender.connectTo(port()));
    // Announces 10 bytes and sends 4, so the request is incomplete.
    sender.send("POST /toHttpFrontend/ HTTP/1.0\r\nContent-Length: 10\r\n\r\n0123");
    QTRY_VERIFY(sender.bytesToWrite() == 0);
    // Makes sure that the server has read the first part; otherwise the empty queue would prove
    // nothing.
    barrier();
    QVERIFY(m_agent->toHttpFrontendQueue().isEmpty());
    // Six of these bytes complete the body. The rest, "extra", lies beyond the announced length
    // and must not become part of the message.
    sender.send("456789extra");
    QCOMPARE(sender.readUntilClosed(), httpAnswer(""));
    QCOMPARE(m_agent->toHttpFrontendQueue(), QList<QByteArray>({"0123456789"}));
}

void tst_HttpServer::halfRequestGetsNoAnswer()
{
    DebugPeer peer;
    QVERIFY(peer.connectTo(port()));
    // A blank line of a lone line feed does not end the header.
    peer.send("GET /toconsole/ HTTP/1.0\n\n");
    QTRY_VERIFY(peer.bytesToWrite() == 0);
    barrier();
    // The server keeps waiting for a proper end of the header: no answer, no error, and the
    // connection stays open until its time limit.
    QVERIFY(peer.received().isEmpty());
    QCOMPARE(peer.state(), QAbstractSocket::ConnectedState);
}

void tst_HttpServer::everyRequestIsAnsweredAtOnce_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("statusLine");
    // The methods a 405 must name, or empty for a 404, which has no such field.
    QTest::addColumn<QByteArray>("allow");

    const QByteArray notFound = "HTTP/1.0 404 Not OK";
    const QByteArray wrongMethod = "HTTP/1.0 405 Not OK";
    QTest::newRow("unknown channel") << httpRequest("GET", "/nothing") << notFound << QByteArray();
    QTest::newRow("a browser's icon") << QByteArray("GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1:%port\r\n\r\n")
                                      << notFound << QByteArray();
    QTest::newRow("path without a channel") << httpRequest("GET", "nothing") << notFound << QByteArray();
    QTest::newRow("a file written to") << httpRequest("PUT", "/qrc/debug-agent/backend/backend.js", "x") << wrongMethod
                                       << QByteArray("GET, HEAD");
    QTest::newRow("index posted to") << httpRequest("POST", "/", "x") << wrongMethod << QByteArray("GET, HEAD");
    QTest::newRow("a channel deleted") << httpRequest("DELETE", "/toconsole/") << wrongMethod
                                       << QByteArray("GET, POST");
    QTest::newRow("a channel asked for its options") << httpRequest("OPTIONS", "/toHttpBackend/") << wrongMethod
                                                     << QByteArray("GET, POST");
    // HEAD is listed for files but not for channels, because taking a message without being able
    // to deliver it would lose it.
    QTest::newRow("a channel's head") << httpRequest("HEAD", "/fromHttpBackend/") << wrongMethod
                                      << QByteArray("GET, POST");
}

void tst_HttpServer::everyRequestIsAnsweredAtOnce()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, statusLine);
    QFETCH(QByteArray, allow);
    QSignalSpy toBackend(m_agent->httpServer(), &HttpServer::backendRequestReceived);
    // Far longer than the exchange waits for its answer.
    m_agent->httpServer()->limits().timeoutMs = 600000;
    // An answer that came only with the time limit would not arrive before exchange() gives up.
    const ParsedAnswer answer = parseAnswer(exchange(request.replace("%port", QByteArray::number(port()))));
    QCOMPARE(answer.statusLine, statusLine);
    QCOMPARE(answer.fields.value("allow"), allow);
    // Even the refusal of a HEAD request must come without a body.
    QCOMPARE(answer.body, request.startsWith("HEAD") ? QByteArray() : QByteArray("{nodata}"));
    QCOMPARE(answer.fields.value("content-security-policy"), QByteArray("sandbox"));
    // The signal for the back end can follow the answer, so another exchange gives it time to show
    // up before the count is checked.
    barrier();
    QCOMPARE(toBackend.size(), 0);
    // A request that was refused must not be left behind as a parked poll.
    QVERIFY(!m_agent->httpFrontend() && !m_agent->httpBackend());
}

void tst_HttpServer::peerThatWouldGrowUsIsDropped_data()
{
    QTest::addColumn<QByteArray>("request");
    // The filler alone is as long as the largest header and the request line comes on top, so the
    // limit is passed without a blank line ever being sent.
    QTest::newRow("endless header") << "GET /toconsole/ HTTP/1.0\r\nX: " + QByteArray(MessageReader::MaxHeaderBytes, 'x');
    // One byte over the limit, and the body is not sent: the announced length must be enough to
    // end the connection.
    QTest::newRow("content length over the limit")
        << "POST /toHttpFrontend/ HTTP/1.0\r\nContent-Length: " + QByteArray::number(MessageReader::MaxContentBytes + 1)
            + "\r\n\r\n";
    // The request line lacks its protocol version.
    QTest::newRow("header that does not parse") << QByteArray("GET /toconsole/\r\n\r\n");
}

void tst_HttpServer::peerThatWouldGrowUsIsDropped()
{
    QFETCH(QByteArray, request);
    DebugPeer peer;
    QVERIFY(peer.connectTo(port()));
    peer.send(request);
    // The connection is closed without any answer, not even an error status.
    QCOMPARE(peer.readUntilClosed(), QByteArray());
    QCOMPARE(peer.state(), QAbstractSocket::UnconnectedState);
}

void tst_HttpServer::handlersGoWithTheirConnections()
{
    for (int i = 0; i < 3; ++i)
        barrier();
    // Handlers are deleted some time after their answers, so the count is waited for. One left
    // behind for each request would add up while the program runs.
    QTRY_COMPARE(m_agent->httpServer()->findChildren<HttpRequestHandler *>().size(), 0);

    // A parked poll whose peer goes away leaves the agent's field.
    {
        // The braces end the peer's life while its poll is parked, which closes the socket from
        // the other side.
        DebugPeer poll;
        QVERIFY(poll.connectTo(port()));
        poll.send(httpRequest("GET", "/fromHttpBackend/"));
        QTRY_VERIFY(m_agent->httpFrontend());
    }
    // The field must be emptied when the handler goes, or the next message would be written
    // through a pointer to a deleted object.
    QTRY_VERIFY(!m_agent->httpFrontend());
    QTRY_COMPARE(m_agent->httpServer()->findChildren<HttpRequestHandler *>().size(), 0);
}

void tst_HttpServer::resetsAfterRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    // Such a request gets no answer by itself, so the test waits for it to be parked and later
    // sends something to it.
    QTest::addColumn<bool>("parked");
    QTest::newRow("resource file") << httpRequest("GET", "/qrc/debug-agent/backend/ChromeProtocolServer.js") << false;
    QTest::newRow("index") << httpRequest("GET", "/") << false;
    QTest::newRow("channel") << httpRequest("POST", "/toHttpFrontend/", "message") << false;
    QTest::newRow("parked poll") << httpRequest("GET", "/fromHttpBackend/") << true;
}

void tst_HttpServer::resetsAfterRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, parked);

    // The peers send a whole request and reset the connection at once; the
    // answers then fail while they are written. The server reads nothing
    // until the event loop runs, so a round stays within its listen backlog.
    for (int round = 0; round < 5; ++round) {
        // 40 connections a round and 5 rounds make 200 resets per row.
        for (int i = 0; i < 40; ++i) {
            DebugPeer peer;
            QVERIFY(peer.connectTo(port()));
            peer.send(request);
            // The wait runs the event loop, so the server has taken a poll before its peer resets
            // the connection.
            if (parked)
                QTRY_VERIFY(m_agent->httpFrontend());
            peer.resetConnection();
        }
        // Gives the server a message at a moment when the poll it would answer may already have
        // lost its peer.
        if (parked)
            m_agent->httpServer()->backendSendResponse(QStringLiteral("late"));
        // Proves after each round that the server still answers others, and lets it work off the
        // resets.
        barrier();
    }
    barrier();
    QTRY_COMPARE(m_agent->httpServer()->findChildren<HttpRequestHandler *>().size(), 0);
    QVERIFY(!m_agent->httpFrontend());
}

void tst_HttpServer::malformedConnections()
{
    // Eight kinds of bad input: bytes that are no text, incomplete or unknown request lines,
    // lengths that are negative or do not fit a number, a field without a colon, a wrong packet
    // mark and a header that is too long.
    const QList<QByteArray> garbage = {
        QByteArray("\x00\xff\x10\r\n\r\n", 7),
        "GET\r\n\r\n",
        "GET / HTTP/9\r\n\r\n",
        "POST /toconsole/ HTTP/1.0\r\nContent-Length: -5\r\n\r\n",
        "POST /toconsole/ HTTP/1.0\r\nContent-Length: 99999999999999999999\r\n\r\n",
        "GET / HTTP/1.0\r\nno colon here\r\n\r\n",
        "CONNECT chrome HTTP/1.0\r\n\r\nXMSG0001x",
        "GET / HTTP/1.0\r\nX: " + QByteArray(MessageReader::MaxHeaderBytes + 10, 'x'),
    };
    const int batch = 40; // within the listen backlog, as the server accepts only between batches
    // 25 rounds of 40 connections make 1000. As 40 is a multiple of 8, each round sends every kind
    // five times.
    for (int round = 0; round < 1000 / batch; ++round) {
        std::vector<std::unique_ptr<DebugPeer>> peers;
        for (int i = 0; i < batch; ++i) {
            peers.emplace_back(new DebugPeer);
            QVERIFY(peers.back()->connectTo(port()));
            peers.back()->send(garbage.at((round * batch + i) % garbage.size()));
        }
        // The first wait lets the server work on the whole batch. Each peer must end up
        // disconnected, and the message of a failed check shows the start of its input.
        for (size_t i = 0; i < peers.size(); ++i) {
            peers.at(i)->readUntilClosed();
            QVERIFY2(peers.at(i)->state() == QAbstractSocket::UnconnectedState,
                     garbage.at((round * batch + int(i)) % garbage.size()).left(40).constData());
        }
    }
    barrier();
    QTRY_COMPARE(m_agent->httpServer()->findChildren<HttpRequestHandler *>().size(), 0);
    // Dropped connections must give back what their buffers counted, or the shared budget would
    // shrink with each bad peer until nobody could be served.
    QCOMPARE(m_agent->httpServer()->limits().budget.used(), 0);
}

void tst_HttpServer::totalBufferLimit_data()
{
    QTest::addColumn<bool>("framed");
    QTest::newRow("request bodies") << false;
    QTest::newRow("framed packets") << true;
}

void tst_HttpServer::totalBufferLimit()
{
    QFETCH(bool, framed);
    // The callback gives the beginning of a message that announces a body of the wanted size.
    // Bodies and packets count against the same budget, so both rows fill it in the same way.
    fillSharedBudget(port(), m_agent->httpServer()->limits().budget, [framed](int body) -> QByteArray {
        if (!framed)
            return "POST /toHttpFrontend/ HTTP/1.0\r\nContent-Length: " + QByteArray::number(body) + "\r\n\r\n";
        QByteArray size(4, '\0');
        // The length goes out with its highest byte first on any machine: 1000 becomes 00 00 03
        // e8.
        qToBigEndian(quint32(body), reinterpret_cast<uchar *>(size.data()));
        return "CONNECT console HTTP/1.0\r\n\r\nQMSG" + size;
    });
    // A failed check in the helper does not end this function, so it is asked for here. After a
    // successful fill the server must still answer an ordinary request.
    if (!QTest::currentTestFailed())
        barrier();
}

void tst_HttpServer::foreignRequestsAreRefusedEverywhere_data()
{
    QTest::addColumn<QByteArray>("requestLine");
    QTest::addColumn<QByteArray>("fields");

    // One line for each kind of path: pages, channels, fetches, the interface, an unknown path and
    // an upgrade to packets.
    const QList<QByteArray> lines{"GET / HTTP/1.1",
                                  "GET /qrc/debug-agent/backend/backend.html HTTP/1.1",
                                  "POST /toHttpBackend/ HTTP/1.1",
                                  "POST /toHttpFrontend/ HTTP/1.1",
                                  "POST /toChromeFrontend/ HTTP/1.1",
                                  "POST /fromHttpFrontend/ HTTP/1.1",
                                  "POST /fromHttpBackend/ HTTP/1.1",
                                  "GET /fromChromeFrontend/ HTTP/1.1",
                                  "POST /toconsole/ HTTP/1.1",
                                  "GET /resource/http://127.0.0.1:1/ HTTP/1.1",
                                  "GET /interface/" + ProgramResources::interfaceVersion()
                                      + "/debug-agent/remote-inspector/inspector.html HTTP/1.1",
                                  "GET /nothing HTTP/1.1",
                                  "CONNECT chrome HTTP/1.1"};
    // Each kind carries a single telling field. The Host is always right, so the refusal rests on
    // that field alone.
    const QList<QPair<const char *, QByteArray>> kinds{
        {"foreign origin", "Origin: http://evil.example\r\n"},
        {"opaque origin", "Origin: null\r\n"},
        {"cross-site", "Sec-Fetch-Site: cross-site\r\n"},
        {"another port of this machine", "Sec-Fetch-Site: same-site\r\n"},
        {"another port's page", "Referer: http://127.0.0.1:8000/\r\n"},
    };
    // 13 request lines with 5 kinds make 65 rows, each named after the second word of its line.
    for (const QByteArray &line : lines) {
        for (const auto &kind : kinds)
            QTest::newRow((line.split(' ').at(1) + ", " + kind.first).constData()) << line << kind.second;
    }
}

void tst_HttpServer::foreignRequestsAreRefusedEverywhere()
{
    QFETCH(QByteArray, requestLine);
    QFETCH(QByteArray, fields);
    QSignalSpy toBackend(m_agent->httpServer(), &HttpServer::backendRequestReceived);
    const QByteArray body = R"({"id":777,"method":"Runtime.evaluate","params":{"expression":"1"}})";
    const QByteArray request = requestLine + "\r\nHost: 127.0.0.1:" + QByteArray::number(port())
        + "\r\nContent-Type: text/plain\r\n" + fields + "Content-Length: " + QByteArray::number(body.size())
        + "\r\n\r\n" + body;
    // The same 403 for all paths, the unknown one included, shows that the sender is judged before
    // the path is looked at. As elsewhere, the type repeats the request's.
    QCOMPARE(exchange(request), httpAnswer("", 403, "text/plain"));
    // This request carries none of the foreign fields and so must pass. By then a signal from the
    // refused one would have arrived.
    barrier();
    QCOMPARE(toBackend.size(), 0);
    QVERIFY(m_agent->toHttpFrontendQueue().isEmpty());
    QVERIFY(m_agent->toChromeFrontendQueue().isEmpty());
    // Refused polls must not be parked, or the next message would go to the page that sent them.
    QVERIFY(!m_agent->httpFrontend() && !m_agent->httpBackend() && !m_agent->chromeBackend());
}

void tst_HttpServer::ownOriginIsServed_data()
{
    QTest::addColumn<QByteArray>("fields");
    QTest::newRow("own origin") << QByteArray("Origin: http://127.0.0.1:%port\r\nSec-Fetch-Site: same-origin\r\n");
    QTest::newRow("own origin by name") << QByteArray("Origin: http://localhost:%port\r\n");
}

void tst_HttpServer::ownOriginIsServed()
{
    QFETCH(QByteArray, fields);
    fields.replace("%port", QByteArray::number(port()));
    const QByteArray request = "POST /toHttpFrontend/ HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port())
        + "\r\n" + fields + "Content-Length: 2\r\n\r\nok";
    QCOMPARE(exchange(request), httpAnswer(""));
    // Checks the effect and not just the status: the message really reached the queue.
    QCOMPARE(m_agent->toHttpFrontendQueue(), QList<QByteArray>{"ok"});
}

void tst_HttpServer::channelsRefusePagesWithoutOrigin_data()
{
    QTest::addColumn<QByteArray>("requestLine");
    QTest::addColumn<QByteArray>("fields");
    // The expected status; 200 marks the one row that must get through.
    QTest::addColumn<int>("status");

    const QList<QByteArray> lines{"POST /toHttpBackend/ HTTP/1.1",     "POST /toHttpFrontend/ HTTP/1.1",
                                  "POST /toChromeFrontend/ HTTP/1.1",  "POST /fromHttpFrontend/ HTTP/1.1",
                                  "GET /fromHttpBackend/ HTTP/1.1",    "GET /fromChromeFrontend/ HTTP/1.1",
                                  "POST /toconsole/ HTTP/1.1"};
    // A page's navigation or form names the server's host and no origin:
    // the phone's engine sends nothing else.
    const QList<QPair<const char *, QByteArray>> kinds{
        {"a page's navigation", "Host: 127.0.0.1:%port\r\n"},
        {"by name", "Host: localhost:%port\r\n"},
        {"same site", "Host: 127.0.0.1:%port\r\nSec-Fetch-Site: same-site\r\n"},
        {"typed by the user", "Host: 127.0.0.1:%port\r\nSec-Fetch-Site: none\r\n"},
    };
    // 7 channels with 4 kinds make 28 rows, all refused: on a channel, a request that names a host
    // must also name the server's own origin.
    for (const QByteArray &line : lines) {
        for (const auto &kind : kinds)
            QTest::newRow((line.split(' ').at(1) + ", " + kind.first).constData()) << line << kind.second << 403;
    }
    // Browsers always send a Host, so a request without one comes from a tool and is served. The
    // line is the one for /toHttpBackend/, whose effect the test can count.
    QTest::newRow("a tool, no host") << lines.first() << QByteArray() << 200;
}

void tst_HttpServer::channelsRefusePagesWithoutOrigin()
{
    QFETCH(QByteArray, requestLine);
    QFETCH(QByteArray, fields);
    QFETCH(int, status);
    QSignalSpy toBackend(m_agent->httpServer(), &HttpServer::backendRequestReceived);
    const QByteArray body = R"({"id":777,"method":"Runtime.evaluate","params":{"expression":"1"}})";
    const QByteArray request = requestLine + "\r\n" + fields.replace("%port", QByteArray::number(port()))
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    QCOMPARE(exchange(request), httpAnswer("", status));
    barrier();
    // The served row reaches the page exactly once. In the refused rows nothing may have been
    // passed on, although the body was complete.
    QCOMPARE(toBackend.size(), status == 200 ? 1 : 0);
    QVERIFY(m_agent->toHttpFrontendQueue().isEmpty());
    QVERIFY(m_agent->toChromeFrontendQueue().isEmpty());
    QVERIFY(!m_agent->httpFrontend() && !m_agent->httpBackend() && !m_agent->chromeBackend());
}

void tst_HttpServer::answersRunOnlyAsTheServersOwnPages_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("policy");

    // Lets the page run its scripts but be framed only by pages of the same origin.
    const QByteArray own = "frame-ancestors 'self'";
    // Shown by a browser, such an answer gets an origin of its own and runs no script, so content
    // from elsewhere cannot act as the server's own page.
    const QByteArray sandbox = "sandbox";
    QTest::newRow("index") << QByteArray("/") << own;
    QTest::newRow("inspector page") << QByteArray("/qrc/debug-agent/remote-inspector/inspector.html") << own;
    QTest::newRow("engine's interface") << QByteArray("/qrc/webkit/inspector/UserInterface/Main.html?page=1") << own;
    QTest::newRow("fetched page") << QByteArray("/resource/http://127.0.0.1:%fixture/x.html") << sandbox;
    QTest::newRow("app's page") << QByteArray("/resource/file://%dir/index.html") << sandbox;
    // A channel's answer is data that some peer supplied, so it is treated like fetched content.
    QTest::newRow("channel") << QByteArray("/fromHttpBackend/") << sandbox;
    QTest::newRow("missing program file") << QByteArray("/qrc/no/such.html") << sandbox;
    QTest::newRow("unknown path") << QByteArray("/x.html") << sandbox;
}

void tst_HttpServer::answersRunOnlyAsTheServersOwnPages()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, policy);
    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("index.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<script>new WebSocket('ws://' + location.host + '/devtools/page/1')</script>");
    page.close();
    m_agent->setOpenApp({QStringLiteral("App"), QUrl::fromLocalFile(dir.filePath("config.xml")).toString(),
                         {dir.path()}});
    HttpFixture fixture;
    QVERIFY(fixture.listen());
    fixture.setResponse("/x.html", "<script>new WebSocket('ws://' + location.host + '/devtools/page/1')</script>");
    // Queued beforehand so that the row for the channel is answered at once; without a message the
    // poll would be parked and give no answer to look at.
    m_agent->deliverToHttpFrontend("message");

    const QByteArray server = "127.0.0.1:" + QByteArray::number(port());
    path.replace("%fixture", QByteArray::number(fixture.port())).replace("%dir", dir.path().toUtf8());
    // The server's own origin is sent because the channel row is refused without it; the other
    // rows accept it as well.
    const ParsedAnswer answer = parseAnswer(
        exchange("GET " + path + " HTTP/1.1\r\nHost: " + server + "\r\nOrigin: http://" + server + "\r\n\r\n"));
    QCOMPARE(answer.fields.value("content-security-policy"), policy);
    if (policy == "sandbox") {
        // Keeps the browser from guessing a type other than the named one, such as taking text for
        // a page.
        QCOMPARE(answer.fields.value("x-content-type-options"), QByteArray("nosniff"));
        QVERIFY(!answer.fields.contains("x-frame-options"));
    } else {
        QVERIFY(answer.statusLine.startsWith("HTTP/1.0 200 "));
        // The older field says the same as frame-ancestors, for browsers that do not know the
        // policy.
        QCOMPARE(answer.fields.value("x-frame-options"), QByteArray("SAMEORIGIN"));
    }
}

void tst_HttpServer::openedAddressIsNoWayIntoThisMachine()
{
    // Another address of the local host stands in for the machine's network address.
    const QHostAddress opened(QStringLiteral("127.0.0.2"));
    DebugAgent agent(m_nam, 0, 0, opened);
    const quint16 httpPort = agent.httpServer()->serverPort();
    QVERIFY(httpPort != 0);
    HttpFixture fixture;
    QVERIFY(fixture.listen());
    fixture.setResponse("/private", "private", "text/plain");
    // Asks the agent for a target by way of the given address and returns only the status line.
    // The Host follows the address used, so a 403 cannot come from a wrong Host.
    const auto fetch = [&](const QHostAddress &address, const QByteArray &target) {
        DebugPeer peer;
        peer.connectToHost(address, httpPort);
        if (!peer.waitForConnected(5000))
            return QByteArray("not connected");
        peer.send("GET /resource/" + QByteArray(target).replace("%1", QByteArray::number(fixture.port())) + " HTTP/1.1\r\nHost: " + address.toString().toLatin1()
                  + ':' + QByteArray::number(httpPort) + "\r\n\r\n");
        return parseAnswer(peer.readUntilClosed()).statusLine;
    };
    // Different ways to name this machine: by number, by name, by the unspecified address, over
    // IPv6 and with https. All must be recognised.
    for (const QByteArray &target : {QByteArray("http://127.0.0.1:%1/private"), QByteArray("http://localhost:%1/private"),
                                     QByteArray("http://0.0.0.0:%1/private"), QByteArray("http://[::1]:%1/private"),
                                     QByteArray("https://127.0.0.1:%1/private")})
        QCOMPARE(fetch(opened, target), QByteArray("HTTP/1.0 403 Not OK"));
    // Not one request arrived: the target is judged before the server connects to it, not by what
    // comes back.
    QVERIFY(fixture.requests().isEmpty());
    // This machine's own user fetches what it likes.
    QCOMPARE(fetch(QHostAddress::LocalHost, "http://127.0.0.1:%1/private"), QByteArray("HTTP/1.0 200 OK"));
    QCOMPARE(fixture.requests().size(), 1);
}

void tst_HttpServer::connectionsThatNothingWaitsForAreClosed_data()
{
    QTest::addColumn<QByteArray>("request");
    // True for connections that wait on purpose and must outlive the time limit, false for those
    // that still owe something.
    QTest::addColumn<bool>("kept");

    QTest::newRow("nothing sent") << QByteArray() << false;
    QTest::newRow("half a header") << QByteArray("GET /toconsole/ HTTP/1.0\r\nHost: 127") << false;
    QTest::newRow("half a body") << QByteArray("POST /toHttpFrontend/ HTTP/1.0\r\nContent-Length: 10\r\n\r\n01234")
                                 << false;
    // The upgrade itself is well formed, but no channel has this name, so nothing would ever use
    // the connection.
    QTest::newRow("framed, unknown channel") << QByteArray("CONNECT other HTTP/1.0\r\n\r\n") << false;
    // A long poll is quiet by nature: its request is complete and the next move is the server's.
    QTest::newRow("parked poll") << httpRequest("GET", "/fromHttpBackend/") << true;
    QTest::newRow("framed back end") << QByteArray("CONNECT http HTTP/1.0\r\n\r\n") << true;
    QTest::newRow("framed console") << QByteArray("CONNECT console HTTP/1.0\r\n\r\n") << true;
}

void tst_HttpServer::connectionsThatNothingWaitsForAreClosed()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, kept);
    m_agent->httpServer()->limits().timeoutMs = 200;
    DebugPeer peer;
    QVERIFY(peer.connectTo(port()));
    peer.send(request);
    // A connection that must stay is watched for 1000 ms, five times the limit of 200 ms. One that
    // must go has up to 20000 ms, so a slow machine does not fail the test.
    QSignalSpy closed(&peer, &QTcpSocket::disconnected);
    // Long enough for several checks.
    QCOMPARE(closed.wait(kept ? 1000 : 20000), !kept);
    // Closing for lack of time is silent: no status is sent, not even for half a request.
    QCOMPARE(peer.received(), QByteArray());
    if (!kept)
        QTRY_COMPARE(m_agent->httpServer()->connectionCount(), 0);
}

void tst_HttpServer::displacedPollIsClosed()
{
    m_agent->httpServer()->limits().timeoutMs = 200;
    DebugPeer first;
    QVERIFY(first.connectTo(port()));
    first.send(httpRequest("GET", "/fromHttpBackend/"));
    QTRY_VERIFY(m_agent->httpFrontend());
    DebugPeer second;
    QVERIFY(second.connectTo(port()));
    second.send(httpRequest("GET", "/fromHttpBackend/"));
    // Both halves matter: when the first poll goes, it must not clear the agent's field, which
    // belongs to the second by then.
    QTRY_VERIFY(m_agent->httpFrontend() && first.state() == QAbstractSocket::UnconnectedState);
    QCOMPARE(second.state(), QAbstractSocket::ConnectedState);
    // The second poll still works after the first was closed, though it has been quiet for longer
    // than some limits allow.
    QCOMPARE(exchange(httpRequest("POST", "/toHttpFrontend/", "x")), httpAnswer(""));
    QCOMPARE(second.readUntilClosed(), httpAnswer("x"));
}

void tst_HttpServer::answerNotTakenIsDropped()
{
    m_agent->httpServer()->limits().timeoutMs = 300;
    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("big.js")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // 16 MiB is meant to be far more than the sockets' own buffers take, so that a large part has
    // to stay with the server.
    QVERIFY(big.write(QByteArray(16 * 1024 * 1024, 'x')) > 0);
    big.close();
    m_agent->setOpenApp({QStringLiteral("App"), QStringLiteral("file:///x/config.xml"), {dir.path()}});
    // A reference, so the checks below read the live budget and not a copy.
    const ServerLimits &limits = m_agent->httpServer()->limits();

    // A peer that never reads holds the answer in our buffers, counted,
    // until the time is up.
    DebugPeer peer;
    peer.setReadBufferSize(1);
    QVERIFY(peer.connectTo(port()));
    peer.send("GET /resource/file://" + big.fileName().toUtf8() + " HTTP/1.0\r\nHost: 127.0.0.1:"
              + QByteArray::number(port()) + "\r\n\r\n");
    // More than 1 MiB is counted at some moment, which shows that answers count against the budget
    // and not just what peers send.
    QTRY_VERIFY(limits.budget.used() > 1024 * 1024);
    // The peer never takes the rest, so the count can return to 0 only by dropping the connection
    // after the 300 ms.
    QTRY_COMPARE_WITH_TIMEOUT(limits.budget.used(), 0, 20000);
    QTRY_COMPARE(m_agent->httpServer()->connectionCount(), 0);
}

void tst_HttpServer::connectionsBeyondTheLimitAreClosed()
{
    // A small limit, so that three polls are enough to fill it.
    m_agent->httpServer()->limits().maxConnections = 3;
    std::vector<std::unique_ptr<DebugPeer>> peers;
    for (int i = 0; i < 3; ++i) {
        peers.emplace_back(new DebugPeer);
        QVERIFY(peers.back()->connectTo(port()));
        peers.back()->send(httpRequest("GET", "/fromHttpFrontend/"));
    }
    // Counts accepted connections only; whether their requests were read is the next question, and
    // until then they could still pass for idle.
    QTRY_COMPARE(m_agent->httpServer()->connectionCount(), 3);
    // Each poll is read and waits for its answer: none is idle, so none
    // can make room.
    QTRY_VERIFY(everyRequestTaken());
    // The next is closed as it comes, unanswered.
    DebugPeer refused;
    QVERIFY(refused.connectTo(port()));
    // Connecting succeeds, as the kernel accepts for the server; the refusal shows only as an end
    // without any bytes.
    QCOMPARE(refused.readUntilClosed(), QByteArray());
    QCOMPARE(refused.state(), QAbstractSocket::UnconnectedState);
    // Room again once one goes.
    peers.pop_back();
    QTRY_COMPARE(m_agent->httpServer()->connectionCount(), 2);
    // Two polls remain, so this exchange is the third connection and fits again.
    barrier();
}

void tst_HttpServer::idleConnectionsMakeRoomForAnother()
{
    // Long enough that none of them is closed for its idleness here.
    m_agent->httpServer()->limits().timeoutMs = 600000;
    // The server's own limit is used here, not a lowered one.
    const int limit = m_agent->httpServer()->limits().maxConnections;
    std::vector<std::unique_ptr<DebugPeer>> halfSent;
    for (int i = 0; i < limit; ++i) {
        halfSent.emplace_back(new DebugPeer);
        QVERIFY(halfSent.back()->connectTo(port()));
        // Half a header: these connections have sent something but have no request that waits for
        // an answer, so they may be given up.
        halfSent.back()->send("GET /toconsole/ HTTP/1.1\r\nHost: 127");
        // Taken one by one, in order, before the kernel's queue is full.
        QTRY_COMPARE(m_agent->httpServer()->connectionCount(), i + 1);
    }
    // The browser, and the next after it, each take the place of the oldest.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(exchange(httpRequest("GET", "/")).startsWith("HTTP/1.0 200 OK\r\n"));
        // The oldest two are closed without an answer, in the order of their arrival.
        QCOMPARE(halfSent.at(i)->readUntilClosed(), QByteArray());
    }
    // The third has the same half request but was not needed for room, so it stays.
    QCOMPARE(halfSent.at(2)->state(), QAbstractSocket::ConnectedState);
}

void tst_HttpServer::listenersResumeOnceDescriptorsAreFree_data()
{
    QTest::addColumn<bool>("chrome");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("debug HTTP server") << false << httpRequest("GET", "/") << QByteArray("HTTP/1.0 200 OK\r\n");
    QTest::newRow("Chrome-protocol server") << true << QByteArray("ChromeDevToolsHandshake\r\n")
                                            << QByteArray("ChromeDevToolsHandshake\r\n");
}

void tst_HttpServer::listenersResumeOnceDescriptorsAreFree()
{
    QFETCH(bool, chrome);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    // Both servers go through the same steps; a row differs in the port, in what is sent and in
    // how the answer starts.
    const quint16 serverPort = chrome ? m_agent->chromeServer()->serverPort() : port();

    // The client's socket is made while there are descriptors; its
    // connection waits in the kernel until the server can take it.
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(client >= 0);
    auto closeClient = qScopeGuard([client] { ::close(client); });
    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
    // Descriptors held just to use them up. It is declared before the guard, which closes them, so
    // it outlives the guard.
    std::vector<int> taken;
    // Runs on a failed check too: without free descriptors, or with the lowered limit, the tests
    // that follow could not open their files and sockets.
    auto restore = qScopeGuard([&] {
        for (const int fd : taken)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &before);
    });
    rlimit lowered = before;
    // Never raises the limit, and keeps the loop below to a few thousand files where the system
    // would allow many more.
    lowered.rlim_cur = std::min<rlim_t>(before.rlim_cur, 4096);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // Opens files until the system refuses, so that the next accept() has no descriptor to give to
    // a connection.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);

    QList<std::shared_ptr<QSignalSpy>> failures;
    // A server can have more than one listener, so each one at this port is watched. The spies are
    // held by pointer, as they cannot be copied.
    for (QTcpServer *listener : m_agent->findChildren<QTcpServer *>()) {
        if (listener->serverPort() == serverPort)
            failures.append(std::make_shared<QSignalSpy>(listener, &QTcpServer::acceptError));
    }
    // Without a listener to watch, the wait for a failure below could not succeed and would hide
    // the reason.
    QVERIFY(!failures.isEmpty());
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(serverPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Succeeds although the server cannot accept: the kernel completes the connection in the
    // listen queue, and the request written next is buffered there.
    QCOMPARE(::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    QCOMPARE(::write(client, request.constData(), size_t(request.size())), ssize_t(request.size()));
    // Waits until accepting has really failed on one listener. Freeing the descriptors earlier
    // would test just an ordinary connection.
    QTRY_VERIFY(std::any_of(failures.begin(), failures.end(), [](const auto &spy) { return !spy->isEmpty(); }));

    // Descriptors free again: the waiting connection is served.
    for (const int fd : taken)
        ::close(fd);
    // Emptied so that the guard does not close the same numbers a second time; by then they may
    // belong to the server's new sockets.
    taken.clear();
    QByteArray received;
    // Reads what has arrived without ever blocking, since the server runs in this same thread and
    // a blocking read would keep it from answering. The bytes add up over the calls until they
    // begin with the expected answer.
    const auto answered = [&] {
        char buffer[4096];
        pollfd ready{client, POLLIN, 0};
        while (::poll(&ready, 1, 0) > 0) {
            const ssize_t count = ::read(client, buffer, sizeof buffer);
            // At the end of the stream poll() goes on reporting the socket as readable, so a count
            // of 0 has to leave the loop.
            if (count <= 0)
                break;
            received.append(buffer, int(count));
        }
        return received.startsWith(answer);
    };
    // No new connection is made in the meantime, so the server must take up listening again on its
    // own.
    QTRY_VERIFY_WITH_TIMEOUT(answered(), 20000);
}

void tst_HttpServer::addressOpenedForOtherMachines()
{
    // Another address of the local host stands in for the machine's network address.
    const QHostAddress opened(QStringLiteral("127.0.0.2"));
    DebugPeer closedToOthers;
    // The agent from init() was given no address, so it must not be reachable through this one.
    closedToOthers.connectToHost(opened, port());
    QVERIFY(!closedToOthers.waitForConnected(5000));

    DebugAgent agent(m_nam, 0, 0, opened);
    const quint16 httpPort = agent.httpServer()->serverPort();
    QVERIFY(httpPort != 0);
    agent.setOpenApp({QStringLiteral("Clock"), QStringLiteral("file:///apps/clock/config.xml"), {}});
    // The opened address with the port is now one of the server's own names, valid as Host and in
    // Origin.
    const QByteArray host = "127.0.0.2:" + QByteArray::number(httpPort);
    // Returns the whole answer, or a text no check below accepts when the connection fails.
    const auto ask = [&](const QHostAddress &address, const QByteArray &fields) {
        DebugPeer peer;
        peer.connectToHost(address, httpPort);
        if (!peer.waitForConnected(5000))
            return QByteArray("not connected");
        peer.send("GET / HTTP/1.1\r\n" + fields + "\r\n");
        return peer.readUntilClosed();
    };
    QVERIFY(ask(opened, "Host: " + host + "\r\nOrigin: http://" + host + "\r\n").contains("Clock"));
    // Opening another address does not take away the local one.
    QVERIFY(ask(QHostAddress::LocalHost, "Host: localhost:" + QByteArray::number(httpPort) + "\r\n").contains("Clock"));
    // A foreign origin is refused on the opened address as on the local one.
    QVERIFY(ask(opened, "Host: " + host + "\r\nOrigin: http://evil.example\r\n").startsWith("HTTP/1.0 403 "));
    QVERIFY(ask(opened, "Host: 127.0.0.3:" + QByteArray::number(httpPort) + "\r\n").startsWith("HTTP/1.0 403 "));

    DebugPeer debugger;
    // The opened address holds for the Chrome-protocol server too, which answers the handshake
    // with the same 25 bytes.
    debugger.connectToHost(opened, agent.chromeServer()->serverPort());
    QVERIFY(debugger.waitForConnected(5000));
    debugger.send("ChromeDevToolsHandshake\r\n");
    QCOMPARE(debugger.readBytes(25), QByteArray("ChromeDevToolsHandshake\r\n"));
}

QTEST_GUILESS_MAIN(tst_HttpServer)
#include "tst_httpserver.moc"
