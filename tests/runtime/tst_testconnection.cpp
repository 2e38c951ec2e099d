/*
 * Sends the network test's request to servers in this process and checks the status and callback
 * name that come back by signal. The tested object is a single shared instance, so address,
 * timeout, settings opener and the stored proxy settings carry over from one test to the next.
 * init() clears the proxy settings and the recorded requests, each request test sets its own
 * address, and the changed timeout and opener are put back by the tests that changed them. Results
 * arrive through the event loop, so every test of a request waits on a spy.
 */
#include "runtime/TestConnection.h"

#include "tests/common/HttpFixture.h"
#include "tests/common/StreamingServer.h"

#include "core/Constants.h"
#include "core/StorageManager.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

// The map page's network test, against a server on 127.0.0.1 (directly and
// as the proxy chosen in the settings).
class tst_TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void reportsTheRequestResult_data();
    void reportsTheRequestResult();
    void goesThroughTheChosenProxy();
    void reportsEveryCallWithTheLatestCallbackName();
    void endlessAnswersThroughTheProxyStop_data();
    void endlessAnswersThroughTheProxyStop();
    void showsSettingsThroughTheInstalledOpener();

private:
    void setSetting(const QString &key, const QString &value);

    HttpFixture m_fixture;
};

void tst_TestConnection::initTestCase()
{
    QVERIFY(m_fixture.listen());
    // Only this path is given an answer; the row for /missing relies on there being none.
    m_fixture.setResponse("/", "<html>search</html>");
    QVERIFY(StorageManager::instance());
    QCOMPARE(TestConnection::instance()->objectName(), QStringLiteral("TestNetwork"));
}

void tst_TestConnection::init()
{
    // With the system proxy off and no proxy named, requests go directly to the server unless a
    // test chooses a proxy.
    setSetting(QString(gSystemProxyKey), QStringLiteral("false"));
    setSetting(QString(gNetworkProxyKey), QString());
    setSetting(QString(gNetworkPortKey), QString());
    m_fixture.clearRequests();
}

void tst_TestConnection::setSetting(const QString &key, const QString &value)
{
    // An empty value removes the key.
    StorageManager::instance()->set(QString(gSettingsGroup), key, value);
    // Reading a removed key gives an empty string, so the comparison holds for empty values as
    // well.
    QCOMPARE(StorageManager::instance()->get(QString(gSettingsGroup), key).toString(), value);
}

void tst_TestConnection::reportsTheRequestResult_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("status");

    QTest::newRow("reachable") << QStringLiteral("/") << false << int(QNetworkReply::NoError);
    QTest::newRow("not found") << QStringLiteral("/missing") << false << int(QNetworkReply::ContentNotFoundError);
    QTest::newRow("refused") << QStringLiteral("/") << true << int(QNetworkReply::ConnectionRefusedError);
}

void tst_TestConnection::reportsTheRequestResult()
{
    QFETCH(QString, path);
    QFETCH(bool, refused);
    QFETCH(int, status);

    QUrl address = m_fixture.url(path);
    if (refused) {
        // Lives just for this block: it gets a free port from the system and gives it up at the
        // closing brace, so nothing listens at the address when the request is made.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        address.setPort(closed.serverPort());
    }
    TestConnection *connection = TestConnection::instance();
    connection->setTestAddress(address);
    QSignalSpy spy(connection, &TestConnection::emitConnectionStatus);
    connection->testConnection(QStringLiteral("checkNetwork"));
    QVERIFY(spy.wait());
    QCOMPARE(spy.first().at(0).toInt(), status);
    QCOMPARE(spy.first().at(1).toString(), QStringLiteral("checkNetwork"));
    QCOMPARE(m_fixture.requests().size(), refused ? 0 : 1);
    // Finished replies must not pile up as children of the long-lived instance. The count is
    // polled because a reply may be deleted later than the signal is sent.
    QTRY_COMPARE(connection->findChildren<QNetworkReply *>().size(), 0);
}

void tst_TestConnection::goesThroughTheChosenProxy()
{
    setSetting(QString(gNetworkProxyKey), QStringLiteral("127.0.0.1"));
    setSetting(QString(gNetworkPortKey), QString::number(m_fixture.port()));

    TestConnection *connection = TestConnection::instance();
    // Names under .example are reserved and lead to no real host, so an answer without error can
    // only have come through the proxy.
    connection->setTestAddress(QUrl(QStringLiteral("http://search.example/")));
    QSignalSpy spy(connection, &TestConnection::emitConnectionStatus);
    connection->testConnection(QStringLiteral("viaProxy"));
    QVERIFY(spy.wait());
    QCOMPARE(spy.first().at(0).toInt(), int(QNetworkReply::NoError));
    QCOMPARE(m_fixture.requests().size(), 1);
    // A client names the full address in the request line when it talks to a proxy, and just the
    // path when it talks to the server itself.
    QVERIFY(m_fixture.requests().first().absoluteForm);
    QCOMPARE(m_fixture.requests().first().target, QByteArray("http://search.example/"));
    // No phone headers on the test request.
    QVERIFY(!m_fixture.requests().first().hasHeader("X-Qalo-MNC"));
}

void tst_TestConnection::reportsEveryCallWithTheLatestCallbackName()
{
    TestConnection *connection = TestConnection::instance();
    connection->setTestAddress(m_fixture.url());
    QSignalSpy spy(connection, &TestConnection::emitConnectionStatus);
    connection->testConnection(QStringLiteral("first"));
    // Called before the event loop has run, so both requests are still open when the name changes.
    // One name is kept for the instance, so both results carry "second".
    connection->testConnection(QStringLiteral("second"));
    QTRY_COMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("second"));
    QCOMPARE(spy.at(1).at(1).toString(), QStringLiteral("second"));
    QTRY_COMPARE(connection->findChildren<QNetworkReply *>().size(), 0);
}

void tst_TestConnection::endlessAnswersThroughTheProxyStop_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");

    QTest::newRow("endless body") << int(StreamingServer::Mode::Chunked) << int(QNetworkReply::UnknownContentError)
                                  << QStringLiteral("The answer is larger than 2.00MB.");
    // Bytes keep arriving in this mode, so a limit that started again with each byte would not end
    // it; the 1500 ms count for the answer as a whole.
    QTest::newRow("a byte now and then") << int(StreamingServer::Mode::Trickle) << int(QNetworkReply::TimeoutError)
                                         << QStringLiteral("No complete answer within 1.5 seconds.");
}

void tst_TestConnection::endlessAnswersThroughTheProxyStop()
{
    QFETCH(int, mode);
    QFETCH(int, status);
    QFETCH(QString, reason);

    StreamingServer proxy{StreamingServer::Mode(mode)};
    QVERIFY(proxy.listen());
    setSetting(QString(gNetworkProxyKey), QStringLiteral("127.0.0.1"));
    setSetting(QString(gNetworkPortKey), QString::number(proxy.port()));
    TestConnection *connection = TestConnection::instance();
    connection->setTestAddress(QUrl(QStringLiteral("http://search.example/")));
    connection->setTimeout(1500);
    QSignalSpy spy(connection, &TestConnection::emitConnectionStatus);

    const qint64 before = residentBytes();
    QElapsedTimer clock;
    clock.start();
    connection->testConnection(QStringLiteral("checkNetwork"));
    qint64 peak = before;
    // Waits in slices of 50 ms to sample the memory in between, since a peak could be over by the
    // time the signal arrives. After 20 seconds it gives up, and the check of the spy's size then
    // fails.
    while (spy.isEmpty() && clock.elapsed() < 20000) {
        spy.wait(50);
        peak = qMax(peak, residentBytes());
    }
    qInfo("memory grew %.1f MB (peak), stopped after %lld ms, proxy sent %lld bytes", (peak - before) / 1048576.0,
          clock.elapsed(), proxy.bytesSent());
    // Put back before the comparisons, because a failing one leaves the function at once and the
    // shared instance would keep the short timeout.
    connection->setTimeout(TestConnection::TimeoutMs);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toInt(), status);
    QCOMPARE(connection->stopReason(), reason);
    // The bound is twelve times the 2.00MB limit, which leaves room for memory that has nothing to
    // do with the answer.
    QVERIFY2(peak - before < 24 * 1024 * 1024, "the answer was held in memory");
    // Giving up must also close the connection, or the proxy would go on sending to a request that
    // has already been reported.
    QTRY_VERIFY(proxy.allClosed());
}

void tst_TestConnection::showsSettingsThroughTheInstalledOpener()
{
    int opened = 0;
    // The opener counts in a local variable by reference, so it must be taken out again before
    // this function returns.
    TestConnection::setSettingsOpener([&opened] { ++opened; });
    TestConnection::instance()->showSettings();
    QCOMPARE(opened, 1);
    TestConnection::setSettingsOpener(nullptr);
    // Without an opener the call does nothing, and the count stays at 1.
    TestConnection::instance()->showSettings();
    QCOMPARE(opened, 1);
}

QTEST_MAIN(tst_TestConnection)
#include "tst_testconnection.moc"
