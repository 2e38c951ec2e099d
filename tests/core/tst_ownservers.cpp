#include "core/OwnServers.h"

#include <QtTest>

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
    QTest::addColumn<bool>("reached");

    QTest::newRow("loopback") << QStringLiteral("http://127.0.0.1:46847/") << true;
    QTest::newRow("another loopback address") << QStringLiteral("http://127.0.0.2:46847/x") << true;
    QTest::newRow("loopback, short form") << QStringLiteral("http://127.1:46847/") << true;
    QTest::newRow("by name") << QStringLiteral("http://LocalHost:46847/") << true;
    QTest::newRow("a name under localhost") << QStringLiteral("http://app.localhost:46847/") << true;
    QTest::newRow("IPv6 loopback") << QStringLiteral("http://[::1]:46847/") << true;
    QTest::newRow("IPv4 in IPv6") << QStringLiteral("http://[::ffff:127.0.0.1]:46847/") << true;
    QTest::newRow("every interface") << QStringLiteral("http://0.0.0.0:46847/") << true;
    QTest::newRow("over https") << QStringLiteral("https://127.0.0.1:46847/") << true;
    QTest::newRow("a WebSocket") << QStringLiteral("ws://127.0.0.1:46847/devtools/page/1") << true;
    QTest::newRow("another port") << QStringLiteral("http://127.0.0.1:46848/") << false;
    QTest::newRow("default port") << QStringLiteral("http://127.0.0.1/") << false;
    QTest::newRow("another machine") << QStringLiteral("http://192.0.2.7:46847/") << false;
    QTest::newRow("a name that leads nowhere") << QStringLiteral("http://nothing.invalid:46847/") << false;
    QTest::newRow("a file") << QStringLiteral("file:///tmp/x") << false;
}

void tst_OwnServers::reaches()
{
    QFETCH(QString, url);
    QFETCH(bool, reached);
    OwnServers::addPort(46847);
    QCOMPARE(OwnServers::reaches(QUrl(url)), reached);
    OwnServers::removePort(46847);
    QVERIFY(!OwnServers::reaches(QUrl(url)));
}

void tst_OwnServers::portsComeAndGo()
{
    // Two servers on one port (the local host and an opened address): the
    // port stays until both have gone.
    const QUrl url(QStringLiteral("http://127.0.0.1:46900/"));
    OwnServers::addPort(46900);
    OwnServers::addPort(46900);
    OwnServers::removePort(46900);
    QVERIFY(OwnServers::reaches(url));
    OwnServers::removePort(46900);
    QVERIFY(!OwnServers::reaches(url));
    OwnServers::removePort(46900);
    QVERIFY(!OwnServers::reaches(url));
}

QTEST_GUILESS_MAIN(tst_OwnServers)
#include "tst_ownservers.moc"
