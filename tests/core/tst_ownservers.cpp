#include "core/OwnServers.h"

#include <QtTest>

Q_DECLARE_METATYPE(OwnServers::Reach)

// Which addresses lead to the program's own servers, which the phone's
// pages must not reach: their ports on any name or address of this machine.
class tst_OwnServers : public QObject
{
    Q_OBJECT

private slots:
    void reaches_data();
    void reaches();
    void portsComeAndGo();
};

void tst_OwnServers::reaches_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<OwnServers::Reach>("reached");

    const OwnServers::Reach yes = OwnServers::Reach::Yes;
    const OwnServers::Reach no = OwnServers::Reach::No;
    const OwnServers::Reach byAddresses = OwnServers::Reach::ByAddresses;

    QTest::newRow("loopback") << QStringLiteral("http://127.0.0.1:46847/") << yes;
    QTest::newRow("another loopback address") << QStringLiteral("http://127.0.0.2:46847/x") << yes;
    QTest::newRow("loopback, short form") << QStringLiteral("http://127.1:46847/") << yes;
    QTest::newRow("by name") << QStringLiteral("http://LocalHost:46847/") << yes;
    QTest::newRow("a name under localhost") << QStringLiteral("http://app.localhost:46847/") << yes;
    QTest::newRow("IPv6 loopback") << QStringLiteral("http://[::1]:46847/") << yes;
    QTest::newRow("IPv4 in IPv6") << QStringLiteral("http://[::ffff:127.0.0.1]:46847/") << yes;
    QTest::newRow("every interface") << QStringLiteral("http://0.0.0.0:46847/") << yes;
    QTest::newRow("over https") << QStringLiteral("https://127.0.0.1:46847/") << yes;
    QTest::newRow("a WebSocket") << QStringLiteral("ws://127.0.0.1:46847/devtools/page/1") << yes;
    QTest::newRow("another port") << QStringLiteral("http://127.0.0.1:46848/") << no;
    QTest::newRow("default port") << QStringLiteral("http://127.0.0.1/") << no;
    QTest::newRow("another machine") << QStringLiteral("http://192.0.2.7:46847/") << no;
    // Decided by their addresses, which are not looked up here: the thread
    // that asks must not wait for them.
    QTest::newRow("a name that leads nowhere") << QStringLiteral("http://nothing.invalid:46847/") << byAddresses;
    QTest::newRow("a name of another machine") << QStringLiteral("http://slow0.example:46847/json") << byAddresses;
    QTest::newRow("a name on another port") << QStringLiteral("http://slow0.example:46848/") << no;
    QTest::newRow("a file") << QStringLiteral("file:///tmp/x") << no;
}

void tst_OwnServers::reaches()
{
    QFETCH(QString, url);
    QFETCH(OwnServers::Reach, reached);
    OwnServers::addPort(46847);
    QCOMPARE(OwnServers::reach(QUrl(url)), reached);
    OwnServers::removePort(46847);
    QCOMPARE(OwnServers::reach(QUrl(url)), OwnServers::Reach::No);
}

void tst_OwnServers::portsComeAndGo()
{
    // Two servers on one port (the local host and an opened address): the
    // port stays until both have gone.
    const QUrl url(QStringLiteral("http://127.0.0.1:46900/"));
    OwnServers::addPort(46900);
    OwnServers::addPort(46900);
    OwnServers::removePort(46900);
    QCOMPARE(OwnServers::reach(url), OwnServers::Reach::Yes);
    OwnServers::removePort(46900);
    QCOMPARE(OwnServers::reach(url), OwnServers::Reach::No);
    OwnServers::removePort(46900);
    QCOMPARE(OwnServers::reach(url), OwnServers::Reach::No);
}

QTEST_GUILESS_MAIN(tst_OwnServers)
#include "tst_ownservers.moc"
