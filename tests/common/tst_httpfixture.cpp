/*
 * Exercises HttpFixture from the client side in two ways. One test writes raw bytes into a socket,
 * so that chunked, joined and malformed requests reach the fixture exactly as typed. The other
 * goes through QNetworkAccessManager, straight to the fixture or with the fixture as its HTTP
 * proxy. Each data row builds a fresh fixture, so the request log starts empty and its size can be
 * compared exactly.
 */
#include "tests/common/HttpFixture.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

class tst_HttpFixture : public QObject
{
    Q_OBJECT

private slots:
    void rawRequests_data();
    void rawRequests();
    void answersThroughNetworkAccessManager_data();
    void answersThroughNetworkAccessManager();
};

void tst_HttpFixture::rawRequests_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QList<QByteArray>>("bodies");
    QTest::addColumn<QByteArray>("statusLine");

    QTest::newRow("body by content length")
            << QByteArray("POST /form HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello")
            << QList<QByteArray>{"hello"} << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("chunked body")
            << QByteArray("POST /form HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n")
            << QList<QByteArray>{"abcde"} << QByteArray("HTTP/1.1 200 OK");
    // Both requests go out in one write. The first has no Content-Length, so it ends at its blank
    // line with an empty body, and the bytes after it belong to the second.
    QTest::newRow("two requests on one connection")
            << QByteArray("GET /form HTTP/1.1\r\n\r\nPOST /form HTTP/1.1\r\nContent-Length: 2\r\n\r\nok")
            << QList<QByteArray>{"", "ok"} << QByteArray("HTTP/1.1 200 OK");
    // The empty body list also checks that a refused request is not logged.
    QTest::newRow("malformed request line")
            << QByteArray("NONSENSE\r\n\r\n")
            << QList<QByteArray>{} << QByteArray("HTTP/1.1 400 Bad Request");
}

void tst_HttpFixture::rawRequests()
{
    QFETCH(QByteArray, sent);
    QFETCH(QList<QByteArray>, bodies);
    QFETCH(QByteArray, statusLine);

    HttpFixture fixture;
    QVERIFY(fixture.listen());
    fixture.setResponse("/form", "done", "text/plain");

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, fixture.port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(sent);
    QByteArray received;
    // The macro evaluates its expression repeatedly while events run, so += gathers an answer that
    // arrives in pieces.
    QTRY_VERIFY((received += socket.readAll()).startsWith(statusLine));

    // The first answer satisfies the check above, while a second request may not be logged yet,
    // hence another retry.
    QTRY_COMPARE(fixture.requests().size(), bodies.size());
    for (int i = 0; i < bodies.size(); ++i)
        QCOMPARE(fixture.requests().at(i).body, bodies.at(i));
}

void tst_HttpFixture::answersThroughNetworkAccessManager_data()
{
    QTest::addColumn<bool>("throughProxy");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("direct, known path") << false << "/page?x=1" << 200 << QByteArray("<p>page</p>");
    QTest::newRow("direct, unknown path") << false << "/missing" << 404 << QByteArray("<html><body>Not found</body></html>");
    QTest::newRow("as proxy, known path") << true << "/page" << 200 << QByteArray("<p>page</p>");
}

void tst_HttpFixture::answersThroughNetworkAccessManager()
{
    QFETCH(bool, throughProxy);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    HttpFixture fixture;
    QVERIFY(fixture.listen());
    fixture.setResponse("/page", "<p>page</p>");

    QNetworkAccessManager manager;
    QUrl url = fixture.url(path);
    if (throughProxy) {
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), fixture.port()));
        // A host name that only the proxy resolves: the request must reach the fixture in absolute form.
        url.setHost(QStringLiteral("phone.invalid"));
    }
    QNetworkRequest request(url);
    request.setRawHeader("X-Probe", "yes");
    // Declared after the manager, so it is destroyed first. The manager is the reply's parent and
    // would otherwise delete it a second time.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(5000));

    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    QCOMPARE(reply->readAll(), body);
    QCOMPARE(fixture.requests().size(), 1);
    const HttpFixtureRequest seen = fixture.requests().first();
    QCOMPARE(seen.absoluteForm, throughProxy);
    // The log keeps the query, "/page?x=1", while requestsFor below must find the same request
    // under "/page".
    QCOMPARE(seen.path, url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    // Sent as X-Probe and looked up in lower case.
    QCOMPARE(seen.header("x-probe"), QByteArray("yes"));
    QCOMPARE(fixture.requestsFor(url.path().toLatin1()).size(), 1);
}

QTEST_MAIN(tst_HttpFixture)
#include "tst_httpfixture.moc"
