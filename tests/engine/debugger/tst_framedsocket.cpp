/*
 * Plays a back end that keeps one connection open and talks in packets: "QMSG", a four-byte
 * big-endian length, then the payload. init() makes a new agent for every data row; upgrade()
 * connects a peer, sends the CONNECT line and waits until the agent holds that back end. From then
 * on its packets go to the front end, by queue or Chrome-protocol connection, and messages for the
 * back end come out as packets.
 */
#include "tests/engine/debugger/DebugPeer.h"

#include "engine/debugger/ChromeServer.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpServer.h"
#include "engine/debugger/MessageReader.h"

#include <QNetworkAccessManager>
#include <QtTest>

// A debug connection upgraded by "CONNECT" to length-prefixed packets, over
// real sockets on 127.0.0.1.
class tst_FramedSocket : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void packetsReachTheFrontendInOrder_data();
    void packetsReachTheFrontendInOrder();
    void packetsBehindTheHeaderAreRead();
    void breakEventIsReportedAsAPause_data();
    void breakEventIsReportedAsAPause();
    void breakEventOverHttpIsNoPause();
    void badOrOversizedPacketDropsTheConnection_data();
    void badOrOversizedPacketDropsTheConnection();
    void replyToTheBackendIsAPacket();

private:
    void upgrade(DebugPeer &peer, const QByteArray &channel);
    quint16 httpPort() const { return m_agent->httpServer()->serverPort(); }

    QNetworkAccessManager *m_nam = nullptr;
    DebugAgent *m_agent = nullptr;
};

static QByteArray packet(const QByteArray &payload)
{
    return MessageReader::packet(payload);
}

void tst_FramedSocket::init()
{
    m_nam = new QNetworkAccessManager(this);
    m_agent = new DebugAgent(m_nam, 0, 0);
}

void tst_FramedSocket::cleanup()
{
    // The reverse order of init(), so that the network manager outlives the agent built with it.
    delete m_agent;
    delete m_nam;
}

// Waits until the agent has registered the back end, as the server reads the request only while
// the event loop runs. A failed check in here returns from upgrade() alone; the calling test goes
// on.
void tst_FramedSocket::upgrade(DebugPeer &peer, const QByteArray &channel)
{
    QVERIFY(peer.connectTo(httpPort()));
    peer.send("CONNECT " + channel + " HTTP/1.0\r\n\r\n");
    if (channel == "http")
        QTRY_VERIFY(m_agent->httpBackend());
    else if (channel == "chrome")
        QTRY_VERIFY(m_agent->chromeBackend());
}

void tst_FramedSocket::packetsReachTheFrontendInOrder_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QList<QByteArray>>("delivered");

    const QByteArray first = packet("first");
    QTest::newRow("two packets in one read") << QList<QByteArray>{first + packet("second")}
                                             << QList<QByteArray>{"first", "second"};
    // The packet has 8 + 5 = 13 bytes, cut into 4, 6 and 3: the mark, then the length with "fi",
    // then "rst".
    QTest::newRow("one packet in three pieces")
        << QList<QByteArray>{first.left(4), first.mid(4, 6), first.mid(10)} << QList<QByteArray>{"first"};
    QTest::newRow("empty payload") << QList<QByteArray>{packet("")} << QList<QByteArray>{""};
}

void tst_FramedSocket::packetsReachTheFrontendInOrder()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<QByteArray>, delivered);
    DebugPeer backend;
    upgrade(backend, "http");
    for (const QByteArray &piece : pieces) {
        // Checked before each piece: a part of a packet must not be delivered.
        QVERIFY(m_agent->toHttpFrontendQueue().isEmpty());
        backend.send(piece);
        QTRY_VERIFY(backend.bytesToWrite() == 0);
    }
    QTRY_COMPARE(m_agent->toHttpFrontendQueue(), delivered);
    // A parked poll takes the next packet as it is.
    DebugPeer poll;
    QVERIFY(poll.connectTo(httpPort()));
    poll.send(httpRequest("GET", "/fromHttpBackend/"));
    QCOMPARE(poll.readUntilClosed(), httpAnswer(delivered.first()));
}

void tst_FramedSocket::packetsBehindTheHeaderAreRead()
{
    DebugPeer backend;
    QVERIFY(backend.connectTo(httpPort()));
    // Header and packet arrive in one write. What follows the blank line has to go to the packet
    // reader, or the first packet would be lost.
    backend.send("CONNECT http HTTP/1.0\r\n\r\n" + packet("early"));
    QTRY_COMPARE(m_agent->toHttpFrontendQueue(), QList<QByteArray>{"early"});
    QCOMPARE(backend.state(), QAbstractSocket::ConnectedState);
}

void tst_FramedSocket::breakEventIsReportedAsAPause_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("paused");

    QTest::newRow("break") << QByteArray("{\"seq\":1,\"event\":\"break\",\"success\":true,\"body\":{\"invocationText\":0}}")
                           << true;
    QTest::newRow("exception") << QByteArray("{\"seq\":2,\"event\":\"exception\",\"success\":true,\"body\":{}}") << true;
    QTest::newRow("other event") << QByteArray("{\"event\":\"afterCompile\",\"success\":true,\"body\":{}}") << false;
}

void tst_FramedSocket::breakEventIsReportedAsAPause()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, paused);
    QSignalSpy pauses(m_agent, &DebugAgent::framedBackendPaused);

    DebugPeer debugger;
    QVERIFY(debugger.connectTo(m_agent->chromeServer()->serverPort()));
    debugger.send("ChromeDevToolsHandshake\r\n");
    QCOMPARE(debugger.readBytes(25), QByteArray("ChromeDevToolsHandshake\r\n"));
    QVERIFY(m_agent->chromeFrontend());
    DebugPeer backend;
    upgrade(backend, "chrome");
    backend.send(packet(payload));
    // The debugger gets the payload byte for byte without its packet header, whether or not it
    // counts as a pause.
    QCOMPARE(debugger.readBytes(payload.size()), payload);
    QCOMPARE(pauses.size(), paused ? 1 : 0);
}

// A break event posted to /toChromeFrontend/ reaches the debugger just as well, but must not emit
// framedBackendPaused, which stands for events of a framed back end.
void tst_FramedSocket::breakEventOverHttpIsNoPause()
{
    QSignalSpy pauses(m_agent, &DebugAgent::framedBackendPaused);
    DebugPeer debugger;
    QVERIFY(debugger.connectTo(m_agent->chromeServer()->serverPort()));
    debugger.send("ChromeDevToolsHandshake\r\n");
    QCOMPARE(debugger.readBytes(25), QByteArray("ChromeDevToolsHandshake\r\n"));
    QVERIFY(m_agent->chromeFrontend());
    const QByteArray breakEvent = "{\"event\":\"break\",\"success\":true,\"body\":{\"a\":1}}";
    DebugPeer poster;
    QVERIFY(poster.connectTo(httpPort()));
    poster.send(httpRequest("POST", "/toChromeFrontend/", breakEvent));
    QCOMPARE(poster.readUntilClosed(), httpAnswer(""));
    QCOMPARE(debugger.readBytes(breakEvent.size()), breakEvent);
    QCOMPARE(pauses.size(), 0);
}

void tst_FramedSocket::badOrOversizedPacketDropsTheConnection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A good packet follows the bad one and must not be delivered either: the reader does not look
    // for the next valid mark.
    QTest::newRow("XMSG") << QByteArray("XMSG\0\0\0\1a", 9) + packet("after");
    // The length reads 0x7f000000, over two billion bytes, and no payload follows, so the packet
    // header alone has to end the connection.
    QTest::newRow("size over the limit") << QByteArray("QMSG\x7f\0\0\0", 8);
}

void tst_FramedSocket::badOrOversizedPacketDropsTheConnection()
{
    QFETCH(QByteArray, bytes);
    DebugPeer backend;
    upgrade(backend, "http");
    backend.send(bytes);
    QCOMPARE(backend.readUntilClosed(), QByteArray());
    QCOMPARE(backend.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!m_agent->httpBackend());
    QVERIFY(m_agent->toHttpFrontendQueue().isEmpty());
}

void tst_FramedSocket::replyToTheBackendIsAPacket()
{
    DebugPeer backend;
    upgrade(backend, "chrome");
    m_agent->detachDebugger();
    const QByteArray detach = "Tool: V8Debugger\r\nDestination: 1\r\nContent-Length: 22\r\n\r\n{\"command\":\"detach\"}\r\n";
    // 8 bytes of packet header and 78 of message: 18 for Tool, 16 for Destination, 20 for
    // Content-Length, 2 for the blank line and 22 for the body with its line end.
    QCOMPARE(backend.readBytes(8 + 78), packet(detach));

    // Front end requests reach an "http" back end the same way, and the
    // connection stays open for the next one.
    DebugPeer inspector;
    upgrade(inspector, "http");
    QCOMPARE(exchange(httpPort(), httpRequest("POST", "/toHttpBackend/", "cmd")), httpAnswer(""));
    // 8 header bytes and the 3 of "cmd".
    QCOMPARE(inspector.readBytes(11), packet("cmd"));
    QCOMPARE(inspector.state(), QAbstractSocket::ConnectedState);
}

QTEST_GUILESS_MAIN(tst_FramedSocket)
#include "tst_framedsocket.moc"
