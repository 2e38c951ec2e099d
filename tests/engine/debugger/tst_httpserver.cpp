#include "DebugPeer.h"
#include "HttpFixture.h"

#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpRequestHandler.h"
#include "engine/debugger/HttpServer.h"
#include "engine/debugger/MessageReader.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The debug HTTP server over real sockets on 127.0.0.1: long-poll channels,
// resources, fetches, and the limits that keep a peer from growing us.
class tst_HttpServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void queuedMessageAnswersALaterPoll();
    void parkedPollIsAnsweredByTheNextMessage();
    void emptyMessageForTheFrontendChangesNothing();
    void secondPollTakesTheFirstOnesPlace();
    void answerCarriesTheRequestsContentType_data();
    void answerCarriesTheRequestsContentType();
    void messagesForTheBackend();
    void chromeChannels();
    void qrcServesTheBackendPage();
    void badResourceScheme();
    void resourceFetch_data();
    void resourceFetch();
    void bodyInSeveralSegments();
    void requestsThatGetNoAnswer_data();
    void requestsThatGetNoAnswer();
    void peerThatWouldGrowUsIsDropped_data();
    void peerThatWouldGrowUsIsDropped();
    void handlersGoWithTheirConnections();

private:
    QByteArray exchange(const QByteArray &request);
    // Sends a request that gets an answer, so that every earlier request on
    // other connections has been read by the time it returns.
    void barrier();
    quint16 port() const { return m_agent->httpServer()->serverPort(); }

    QNetworkAccessManager *m_nam = nullptr;
    DebugAgent *m_agent = nullptr;
};

void tst_HttpServer::init()
{
    m_nam = new QNetworkAccessManager(this);
    m_agent = new DebugAgent(m_nam, 0, 0);
    QVERIFY(port() != 0);
}

void tst_HttpServer::cleanup()
{
    delete m_agent;
    delete m_nam;
}

QByteArray tst_HttpServer::exchange(const QByteArray &request)
{
    return ::exchange(port(), request);
}

void tst_HttpServer::barrier()
{
    QCOMPARE(exchange(httpRequest("POST", "/toconsole/")), httpAnswer(""));
}

void tst_HttpServer::queuedMessageAnswersALaterPoll()
{
    // Non-ASCII bytes come out as they went in.
    const QByteArray message = "{\"text\":\"\xc3\xa4\xe2\x82\xac\"}";
    QCOMPARE(exchange(httpRequest("POST", "/toHttpFrontend/", message)), httpAnswer(""));
    QCOMPARE(m_agent->toHttpFrontendQueue().size(), 1);
    QCOMPARE(exchange(httpRequest("POST", "/fromHttpBackend/")), httpAnswer(message));
    QVERIFY(m_agent->toHttpFrontendQueue().isEmpty());
}

void tst_HttpServer::parkedPollIsAnsweredByTheNextMessage()
{
    DebugPeer poll;
    QVERIFY(poll.connectTo(port()));
    poll.send(httpRequest("GET", "/fromHttpBackend/"));
    QTRY_VERIFY(m_agent->httpFrontend());

    QCOMPARE(exchange(httpRequest("POST", "/toHttpFrontend/", "Y")), httpAnswer(""));
    QCOMPARE(poll.readUntilClosed(), QByteArray("HTTP/1.0 200 OK\r\ncontent-length: 1\r\n\r\nY"));
    QVERIFY(m_agent->toHttpFrontendQueue().isEmpty());
    QTRY_VERIFY(!m_agent->httpFrontend());
}

void tst_HttpServer::emptyMessageForTheFrontendChangesNothing()
{
    DebugPeer poll;
    QVERIFY(poll.connectTo(port()));
    poll.send(httpRequest("POST", "/fromHttpBackend/"));
    QTRY_VERIFY(m_agent->httpFrontend());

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
    DebugAgentRequestHandler *firstHandler = m_agent->httpFrontend();

    DebugPeer second;
    QVERIFY(second.connectTo(port()));
    second.send(httpRequest("POST", "/fromHttpBackend/"));
    QTRY_VERIFY(m_agent->httpFrontend() != firstHandler);

    QCOMPARE(exchange(httpRequest("POST", "/toHttpFrontend/", "m")), httpAnswer(""));
    QCOMPARE(second.readUntilClosed(), httpAnswer("m"));
    QVERIFY(first.received().isEmpty());
    QCOMPARE(first.state(), QAbstractSocket::ConnectedState);
}

void tst_HttpServer::answerCarriesTheRequestsContentType_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("to channel with a type") << httpRequest("POST", "/toHttpFrontend/", "a", "text/plain")
                                            << httpAnswer("", 200, "text/plain");
    QTest::newRow("to channel without a type") << httpRequest("POST", "/toHttpFrontend/", "a") << httpAnswer("");
    QTest::newRow("qrc file that does not exist") << httpRequest("GET", "/qrc/no/such/file", "", "x/y")
                                                  << httpAnswer("", 200, "x/y");
    QTest::newRow("method plays no part") << httpRequest("DELETE", "/toconsole/") << httpAnswer("");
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
    sender.send(httpRequest("POST", "/toHttpBackend/", QByteArray("cmd\0tail", 8)));
    QCOMPARE(sender.readUntilClosed(), httpAnswer(""));
    QTRY_COMPARE(toPage.size(), 1);
    QCOMPARE(toPage.first().first().toString(), QStringLiteral("cmd"));

    // A parked back end poll gets it instead, and stays the back end.
    DebugPeer backend;
    QVERIFY(backend.connectTo(port()));
    backend.send(httpRequest("GET", "/fromHttpFrontend/"));
    QTRY_VERIFY(m_agent->httpBackend());
    QCOMPARE(exchange(httpRequest("POST", "/toHttpBackend/", "second")), httpAnswer(""));
    QCOMPARE(backend.readUntilClosed(), httpAnswer("second"));
    QCOMPARE(toPage.size(), 1);

    // The page's answer reaches a parked front end poll; without one it is dropped.
    m_agent->httpServer()->backendSendResponse(QStringLiteral("lost"));
    DebugPeer poll;
    QVERIFY(poll.connectTo(port()));
    poll.send(httpRequest("GET", "/fromHttpBackend/"));
    QTRY_VERIFY(m_agent->httpFrontend());
    m_agent->httpServer()->backendSendResponse(QString::fromUtf8("r\xc3\xa9ponse"));
    QCOMPARE(poll.readUntilClosed(), httpAnswer("r\xc3\xa9ponse"));
    QVERIFY(m_agent->toHttpFrontendQueue().isEmpty());
}

void tst_HttpServer::chromeChannels()
{
    QCOMPARE(exchange(httpRequest("POST", "/toChromeFrontend/", "event")), httpAnswer(""));
    QCOMPARE(exchange(httpRequest("POST", "/toChromeFrontend/")), httpAnswer(""));
    QCOMPARE(m_agent->toChromeFrontendQueue(), QList<QByteArray>({"event", ""}));

    DebugPeer backend;
    QVERIFY(backend.connectTo(port()));
    backend.send(httpRequest("GET", "/fromChromeFrontend/"));
    QTRY_VERIFY(m_agent->chromeBackend());
    m_agent->detachDebugger();
    QByteArray answer = backend.readUntilClosed();
    QVERIFY(answer.startsWith("HTTP/1.0 200 OK\r\ncontent-length: 78\r\n\r\nTool: V8Debugger\r\n"));
    QTRY_VERIFY(!m_agent->chromeBackend());
}

void tst_HttpServer::qrcServesTheBackendPage()
{
    QFile page(QStringLiteral(":/debug-agent/backend/backend.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(exchange(httpRequest("GET", "/qrc/debug-agent/backend/backend.html?tabid=1")),
             httpAnswer(page.readAll()));
}

void tst_HttpServer::badResourceScheme()
{
    QCOMPARE(exchange(httpRequest("GET", "/resource/ftp:/x")),
             QByteArray("HTTP/1.0 404 Not OK\r\ncontent-length: 8\r\n\r\n{nodata}"));
    QCOMPARE(exchange(httpRequest("GET", "/resource")),
             QByteArray("HTTP/1.0 404 Not OK\r\ncontent-length: 8\r\n\r\n{nodata}"));
}

void tst_HttpServer::resourceFetch_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("known extension") << QByteArray("b.htm") << httpAnswer("content", 200, "text/html");
    QTest::newRow("image") << QByteArray("c.png") << httpAnswer("content", 200, "image/png");
    QTest::newRow("extension case matters") << QByteArray("a.JS") << httpAnswer("content");
    QTest::newRow("missing file") << QByteArray("none.js") << httpAnswer("", 404);
    QTest::newRow("over http, type from the reply") << QByteArray("http:/page.js")
                                                    << httpAnswer("remote", 200, "application/x-test");
    QTest::newRow("over http, server error") << QByteArray("http:/broken") << httpAnswer("", 400);
}

void tst_HttpServer::resourceFetch()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, answer);

    QTemporaryDir dir;
    for (const char *name : {"b.htm", "c.png", "a.JS"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("content");
    }
    HttpFixture fixture;
    QVERIFY(fixture.listen());
    fixture.setResponse("/page.js", "remote", "application/x-test");
    HttpFixtureResponse broken;
    broken.status = 500;
    fixture.setResponse("/broken", broken);

    QByteArray path;
    if (file.startsWith("http:"))
        path = "/resource/http://127.0.0.1:" + QByteArray::number(fixture.port()) + file.mid(5);
    else
        path = "/resource/file://" + dir.path().toUtf8() + "/" + file;
    QCOMPARE(exchange(httpRequest("GET", path)), answer);
}

void tst_HttpServer::bodyInSeveralSegments()
{
    DebugPeer sender;
    QVERIFY(sender.connectTo(port()));
    sender.send("POST /toHttpFrontend/ HTTP/1.0\r\nContent-Length: 10\r\n\r\n0123");
    QTRY_VERIFY(sender.bytesToWrite() == 0);
    barrier();
    QVERIFY(m_agent->toHttpFrontendQueue().isEmpty());
    sender.send("456789extra");
    QCOMPARE(sender.readUntilClosed(), httpAnswer(""));
    QCOMPARE(m_agent->toHttpFrontendQueue(), QList<QByteArray>({"0123456789"}));
}

void tst_HttpServer::requestsThatGetNoAnswer_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("unknown channel") << httpRequest("GET", "/nothing");
    QTest::newRow("path without a channel") << httpRequest("GET", "nothing");
    QTest::newRow("blank line of a lone line feed") << QByteArray("GET /toconsole/ HTTP/1.0\n\n");
}

void tst_HttpServer::requestsThatGetNoAnswer()
{
    QFETCH(QByteArray, request);
    DebugPeer peer;
    QVERIFY(peer.connectTo(port()));
    peer.send(request);
    QTRY_VERIFY(peer.bytesToWrite() == 0);
    barrier();
    QVERIFY(peer.received().isEmpty());
    QCOMPARE(peer.state(), QAbstractSocket::ConnectedState);
}

void tst_HttpServer::peerThatWouldGrowUsIsDropped_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("endless header") << "GET /toconsole/ HTTP/1.0\r\nX: " + QByteArray(MessageReader::MaxHeaderBytes, 'x');
    QTest::newRow("content length over the limit")
        << "POST /toHttpFrontend/ HTTP/1.0\r\nContent-Length: " + QByteArray::number(MessageReader::MaxContentBytes + 1)
            + "\r\n\r\n";
    QTest::newRow("header that does not parse") << QByteArray("GET /toconsole/\r\n\r\n");
}

void tst_HttpServer::peerThatWouldGrowUsIsDropped()
{
    QFETCH(QByteArray, request);
    DebugPeer peer;
    QVERIFY(peer.connectTo(port()));
    peer.send(request);
    QCOMPARE(peer.readUntilClosed(), QByteArray());
    QCOMPARE(peer.state(), QAbstractSocket::UnconnectedState);
}

void tst_HttpServer::handlersGoWithTheirConnections()
{
    for (int i = 0; i < 3; ++i)
        barrier();
    QTRY_COMPARE(m_agent->httpServer()->findChildren<HttpRequestHandler *>().size(), 0);

    // A parked poll whose peer goes away leaves the agent's field.
    {
        DebugPeer poll;
        QVERIFY(poll.connectTo(port()));
        poll.send(httpRequest("GET", "/fromHttpBackend/"));
        QTRY_VERIFY(m_agent->httpFrontend());
    }
    QTRY_VERIFY(!m_agent->httpFrontend());
    QTRY_COMPARE(m_agent->httpServer()->findChildren<HttpRequestHandler *>().size(), 0);
}

QTEST_GUILESS_MAIN(tst_HttpServer)
#include "tst_httpserver.moc"
