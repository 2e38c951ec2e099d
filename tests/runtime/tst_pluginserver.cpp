/*
 * Checks the server from two sides: the static text parser alone, and running servers that real
 * client sockets connect to. Server and clients share one thread, so accepting, reading and
 * closing happen only while a spy or a QTRY macro runs the event loop. Each server takes its port
 * from a stored setting, which these tests keep at 0 so that the system picks a free one. A test
 * that changes the setting writes 0 back at its end, because the next server would otherwise start
 * from the changed value.
 */
#include "runtime/PluginServer.h"

#include "core/Constants.h"
#include "core/StorageManager.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using EventMap = QMap<QString, QVariant>;
Q_DECLARE_METATYPE(EventMap)

// The plug-in event port: the text parser as a table, the sessions over real
// sockets on 127.0.0.1.
class tst_PluginServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parseEvent_data();
    void parseEvent();
    void listensOnTheConfiguredPortOfTheLocalHost();
    void portSettingThatIsNoPort_data();
    void portSettingThatIsNoPort();
    void readsEveryConnection();
    void freesConnectionsOnDisconnect();
    void dropsOversizedBlocks();

private:
    std::unique_ptr<QTcpSocket> connectClient(const PluginServer &server);
};

void tst_PluginServer::initTestCase()
{
    // A QSignalSpy finds the types of a signal's arguments by their registered names, so the map
    // is registered under its spelled-out name and not just under the alias.
    qRegisterMetaType<EventMap>("QMap<QString,QVariant>");
    // The refused port is told in the runtime's debug output, off by default.
    QLoggingCategory::setFilterRules(QStringLiteral("kordane.runtime.debug=true"));
    QVERIFY(StorageManager::instance());
    QVERIFY(StorageManager::instance()->set(QString(gSettingsGroup), QStringLiteral("brinpluginport"),
                                            QStringLiteral("0")));
}

void tst_PluginServer::parseEvent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<EventMap>("event");

    QTest::newRow("vibration") << QStringLiteral("id:Vibration,duration:500")
                               << EventMap{{QStringLiteral("id"), QStringLiteral("Vibration")},
                                           {QStringLiteral("duration"), QStringLiteral("500")}};
    // Nothing is trimmed: the second key is " duration" with its leading space, so a lookup of
    // "duration" would find nothing.
    QTest::newRow("space after the comma stays in the key")
        << QStringLiteral("id:Vibration, duration:500")
        << EventMap{{QStringLiteral("id"), QStringLiteral("Vibration")}, {QStringLiteral(" duration"), QStringLiteral("500")}};
    QTest::newRow("line end stays in the value") << QStringLiteral("id:Vibration\n")
                                                 << EventMap{{QStringLiteral("id"), QStringLiteral("Vibration\n")}};
    QTest::newRow("repeated key keeps the last value")
        << QStringLiteral("a:1,a:2") << EventMap{{QStringLiteral("a"), QStringLiteral("2")}};
    // The piece splits at both colons into time, 12 and 30; the first two make the pair and 30 is
    // lost.
    QTest::newRow("second colon ends the value") << QStringLiteral("time:12:30")
                                                 << EventMap{{QStringLiteral("time"), QStringLiteral("12")}};
    QTest::newRow("piece without colon carries no pair")
        << QStringLiteral("id:battery,orphan,level:20")
        << EventMap{{QStringLiteral("id"), QStringLiteral("battery")}, {QStringLiteral("level"), QStringLiteral("20")}};
    QTest::newRow("trailing comma") << QStringLiteral("id:x,") << EventMap{{QStringLiteral("id"), QStringLiteral("x")}};
    QTest::newRow("empty text") << QString() << EventMap();
    // A lone colon differs from empty text: it gives one pair whose key and value are both empty,
    // while empty text gives a map without pairs.
    QTest::newRow("empty key and value") << QStringLiteral(":") << EventMap{{QString(), QString()}};
}

void tst_PluginServer::parseEvent()
{
    QFETCH(QString, text);
    QFETCH(EventMap, event);
    QCOMPARE(PluginServer::parseEvent(text), event);
}

// Returns null when no connection comes about within five seconds, so callers check the pointer
// before use. The system completes the connection for a listening port by itself, so a client can
// be connected here before the server object has accepted it. Tests that look at the server's side
// therefore have to poll.
std::unique_ptr<QTcpSocket> tst_PluginServer::connectClient(const PluginServer &server)
{
    auto client = std::make_unique<QTcpSocket>();
    client->connectToHost(QHostAddress::LocalHost, server.serverPort());
    if (!client->waitForConnected(5000))
        return nullptr;
    return client;
}

void tst_PluginServer::listensOnTheConfiguredPortOfTheLocalHost()
{
    PluginServer server;
    QVERIFY(server.isListening());
    QCOMPARE(server.serverAddress(), QHostAddress(QHostAddress::LocalHost));
    QVERIFY(server.serverPort() != 0);

    // The next server is given the port of the first: it cannot listen, and says so only in the debug output.
    QVERIFY(StorageManager::instance()->set(QString(gSettingsGroup), QStringLiteral("brinpluginport"),
                                            QString::number(server.serverPort())));
    // Has to be set before the server is constructed, since the message comes from the
    // constructor. The test also fails if the message does not appear, so this line is a check as
    // well.
    QTest::ignoreMessage(QtDebugMsg, "error listening to the port");
    PluginServer busy;
    QVERIFY(!busy.isListening());
    QVERIFY(StorageManager::instance()->set(QString(gSettingsGroup), QStringLiteral("brinpluginport"),
                                            QStringLiteral("0")));
}

void tst_PluginServer::portSettingThatIsNoPort_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("wrapsToTakenPort");   // the setting is 65536 + a port in use

    QTest::newRow("not a number") << QStringLiteral("ninety-two") << false;
    QTest::newRow("beyond the port range") << QString() << true;
}

void tst_PluginServer::portSettingThatIsNoPort()
{
    QFETCH(QString, setting);
    QFETCH(bool, wrapsToTakenPort);

    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost));
    // With port 40000 taken the setting becomes 105536, and keeping just the low 16 bits of that
    // gives 40000 again.
    if (wrapsToTakenPort)
        setting = QString::number(65536 + taken.serverPort());
    QVERIFY(StorageManager::instance()->set(QString(gSettingsGroup), QStringLiteral("brinpluginport"), setting));

    // The system picks a port: a number cut to 16 bits would hit the taken one.
    PluginServer server;
    // Neither kind of bad setting stops the server: it still listens, on a port other than 0.
    QVERIFY(server.isListening());
    QVERIFY(server.serverPort() != 0);
    QVERIFY(server.serverPort() != taken.serverPort());
    QVERIFY(StorageManager::instance()->set(QString(gSettingsGroup), QStringLiteral("brinpluginport"),
                                            QStringLiteral("0")));
}

void tst_PluginServer::readsEveryConnection()
{
    PluginServer server;
    QSignalSpy spy(&server, &PluginServer::brinEventTriggered);
    auto first = connectClient(server);
    auto second = connectClient(server);
    QVERIFY(first && second);

    // The first connection still counts after a second one was accepted.
    first->write("id:Vibration,duration:500");
    // Waiting here before the second client writes fixes the order of the events, so row 0 of the
    // spy belongs to the first client and row 1 to the second.
    QVERIFY(spy.wait());
    second->write("id:battery,level:20");
    QTRY_COMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).value<EventMap>().value(QStringLiteral("duration")).toString(), QStringLiteral("500"));
    QCOMPARE(spy.at(1).at(0).value<EventMap>().value(QStringLiteral("level")).toString(), QStringLiteral("20"));

    // Reading must go on after a connection's first block and after another connection was read in
    // between.
    first->write("id:again");
    QTRY_COMPARE(spy.size(), 3);
    QCOMPARE(spy.at(2).at(0).value<EventMap>().value(QStringLiteral("id")).toString(), QStringLiteral("again"));
}

void tst_PluginServer::freesConnectionsOnDisconnect()
{
    PluginServer server;
    auto first = connectClient(server);
    auto second = connectClient(server);
    QVERIFY(first && second);
    // Accepted sockets are children of the server, so counting them shows how many connections it
    // still holds. The count is polled because both clients may be connected before the server has
    // accepted either.
    QTRY_COMPARE(server.findChildren<QTcpSocket *>().size(), 2);

    first->disconnectFromHost();
    QTRY_COMPARE(server.findChildren<QTcpSocket *>().size(), 1);
    // Destroying the client socket closes its connection too, so this covers a client that goes
    // away without an orderly disconnectFromHost().
    second.reset();
    QTRY_COMPARE(server.findChildren<QTcpSocket *>().size(), 0);
}

void tst_PluginServer::dropsOversizedBlocks()
{
    PluginServer server;
    QSignalSpy spy(&server, &PluginServer::brinEventTriggered);
    auto flood = connectClient(server);
    auto polite = connectClient(server);
    QVERIFY(flood && polite);

    QByteArray block = "id:flood,";
    // The block is 9 + 1048576 bytes long. The long run of x has no colon, so it can never form a
    // pair of its own; the one pair in the text is id with the value flood.
    block += QByteArray(1024 * 1024, 'x');
    flood->write(block);
    flood->flush();
    // The client does not disconnect by itself, so reaching the unconnected state means that the
    // server hung up.
    QTRY_COMPARE_WITH_TIMEOUT(flood->state(), QAbstractSocket::UnconnectedState, 10000);

    // Whatever of the flood arrived in small enough pieces stayed small.
    for (const QList<QVariant> &arguments : qAsConst(spy)) {
        const EventMap event = arguments.at(0).value<EventMap>();
        // A pair has lost at least its colon compared with the text it came from, so key and value
        // together must be strictly shorter than the largest block.
        for (auto it = event.cbegin(); it != event.cend(); ++it)
            QVERIFY(it.key().size() + it.value().toString().size() < PluginServer::MaxBlockSize);
    }

    // Events left from the flood would otherwise count as well; after clearing, the next event has
    // to come from the other client, whose connection must have outlived the dropped one.
    spy.clear();
    polite->write("id:battery,level:20");
    QVERIFY(spy.wait());
    QCOMPARE(spy.last().at(0).value<EventMap>().value(QStringLiteral("level")).toString(), QStringLiteral("20"));
}

QTEST_MAIN(tst_PluginServer)
#include "tst_pluginserver.moc"
