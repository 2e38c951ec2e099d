/*
 * Checks two decisions of the request policy for port 6847: whether a request is admitted by its
 * header fields, and whether the query given to the debugging interface is accepted. Rows hold raw
 * header lines or raw query text with the expected answer. admits() wraps the lines into a full
 * request and parses it before asking the policy, so a row also depends on HttpRequestHeader;
 * interfaceQuery() passes its text on undecoded. The policy is built anew for each row.
 */
#include "engine/debugger/HttpRequestHeader.h"
#include "engine/debugger/RequestPolicy.h"

#include <QtTest>

// Whom the debug HTTP server answers, by the request's Host, Origin and
// Sec-Fetch-Site, with and without an address opened for other machines.
class tst_RequestPolicy : public QObject
{
    Q_OBJECT

private slots:
    void admits_data();
    void admits();
    void interfaceQuery_data();
    void interfaceQuery();
};

void tst_RequestPolicy::admits_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<bool>("admitted");

    // A null string makes a null QHostAddress, which stands for no address opened to other
    // machines.
    const QString none;
    // Without any of these fields the request is admitted. An absent field is thus different from
    // an empty one: "empty origin" below is refused.
    QTest::newRow("a tool names nothing") << none << QByteArray() << true;
    QTest::newRow("own page") << none << QByteArray("Host: 127.0.0.1:6847\r\nOrigin: http://127.0.0.1:6847\r\n"
                                                    "Sec-Fetch-Site: same-origin\r\n")
                              << true;
    QTest::newRow("own page by name") << none << QByteArray("Host: localhost:6847\r\nOrigin: http://localhost:6847\r\n")
                                      << true;
    QTest::newRow("own page over IPv6") << none << QByteArray("Host: [::1]:6847\r\nOrigin: http://[::1]:6847\r\n") << true;
    // Browsers send "none" when the user started the navigation, for example from the address bar,
    // so no page is behind the request.
    QTest::newRow("navigation typed by the user") << none << QByteArray("Host: 127.0.0.1:6847\r\nSec-Fetch-Site: none\r\n")
                                                  << true;
    // A site does not include the port, so a page on port 8000 of this host counts as same-site.
    // Browsers leave Origin out of plain GET requests, which makes this field the only sign of it
    // here.
    QTest::newRow("another port of this machine, without origin")
        << none << QByteArray("Host: 127.0.0.1:6847\r\nSec-Fetch-Site: same-site\r\n") << false;
    QTest::newRow("unknown fetch site") << none << QByteArray("Host: 127.0.0.1:6847\r\nSec-Fetch-Site: other\r\n")
                                        << false;
    QTest::newRow("own page by its address") << none << QByteArray("Host: 127.0.0.1:6847\r\nReferer: http://127.0.0.1:6847/\r\n")
                                             << true;
    QTest::newRow("another port's page by its address")
        << none << QByteArray("Host: 127.0.0.1:6847\r\nReferer: http://127.0.0.1:8000/x.html\r\n") << false;
    // An http address without a port means port 80, not 6847, so it is another server's page.
    QTest::newRow("address without a port") << none << QByteArray("Referer: http://127.0.0.1/\r\n") << false;
    QTest::newRow("foreign origin") << none << QByteArray("Host: 127.0.0.1:6847\r\nOrigin: http://evil.example\r\n") << false;
    QTest::newRow("foreign origin, no host") << none << QByteArray("Origin: http://evil.example\r\n") << false;
    QTest::newRow("another port of this machine")
        << none << QByteArray("Host: 127.0.0.1:6847\r\nOrigin: http://127.0.0.1:8000\r\n") << false;
    // An origin is scheme, host and port together. Host and port match here and only the scheme
    // differs.
    QTest::newRow("own host over https") << none << QByteArray("Origin: https://127.0.0.1:6847\r\n") << false;
    // Browsers send the word "null" for pages whose origin they will not name, such as sandboxed
    // frames; it must not pass as a missing field.
    QTest::newRow("opaque origin") << none << QByteArray("Origin: null\r\n") << false;
    QTest::newRow("empty origin") << none << QByteArray("Origin: \r\n") << false;
    QTest::newRow("origin with a rebound name")
        << none << QByteArray("Origin: http://127.0.0.1.evil.example:6847\r\n") << false;
    QTest::newRow("cross-site without origin") << none << QByteArray("Host: 127.0.0.1:6847\r\nSec-Fetch-Site: cross-site\r\n")
                                               << false;
    QTest::newRow("cross-site in capitals") << none << QByteArray("Sec-Fetch-Site: Cross-Site\r\n") << false;
    // One good field does not outweigh a bad one: the origin is the server's own, but the fetch
    // site still refuses the request.
    QTest::newRow("cross-site from own origin")
        << none << QByteArray("Origin: http://127.0.0.1:6847\r\nSec-Fetch-Site: cross-site\r\n") << false;
    QTest::newRow("foreign host") << none << QByteArray("Host: evil.example:6847\r\n") << false;
    // The same fields are admitted under "opened address" below; only the address given to the
    // policy differs.
    QTest::newRow("opened address without the opt-in")
        << none << QByteArray("Host: 192.0.2.7:6847\r\nOrigin: http://192.0.2.7:6847\r\n") << false;

    const QString v4 = QStringLiteral("192.0.2.7");
    QTest::newRow("opened address") << v4 << QByteArray("Host: 192.0.2.7:6847\r\nOrigin: http://192.0.2.7:6847\r\n")
                                    << true;
    // Opening an address adds to the loopback names and does not replace them.
    QTest::newRow("local host beside the opened address")
        << v4 << QByteArray("Host: localhost:6847\r\nOrigin: http://localhost:6847\r\n") << true;
    QTest::newRow("another address") << v4 << QByteArray("Host: 192.0.2.8:6847\r\n") << false;
    QTest::newRow("opened address, other port") << v4 << QByteArray("Origin: http://192.0.2.7:6848\r\n") << false;
    QTest::newRow("opened address, no port") << v4 << QByteArray("Host: 192.0.2.7\r\n") << false;
    // Brackets belong to IPv6 addresses in a Host field, so an IPv4 address inside them is
    // malformed even though the address itself is the opened one.
    QTest::newRow("opened address in brackets") << v4 << QByteArray("Host: [192.0.2.7]:6847\r\n") << false;
    QTest::newRow("opened address, foreign origin")
        << v4 << QByteArray("Host: 192.0.2.7:6847\r\nOrigin: http://evil.example\r\n") << false;
    QTest::newRow("opened address, cross-site")
        << v4 << QByteArray("Host: 192.0.2.7:6847\r\nSec-Fetch-Site: cross-site\r\n") << false;

    const QString v6 = QStringLiteral("2001:db8::7");
    // The origin writes the same address in capitals and with an extra zero group, so addresses
    // must be compared by value and not as text.
    QTest::newRow("opened IPv6 address") << v6 << QByteArray("Host: [2001:db8::7]:6847\r\nOrigin: http://[2001:DB8:0::7]:6847\r\n")
                                         << true;
    // Without brackets the text is ambiguous: "2001:db8::7:6847" is itself a valid IPv6 address,
    // with 6847 as its last group and no port.
    QTest::newRow("opened IPv6 address without brackets") << v6 << QByteArray("Host: 2001:db8::7:6847\r\n") << false;
}

void tst_RequestPolicy::admits()
{
    QFETCH(QString, remote);
    QFETCH(QByteArray, fields);
    QFETCH(bool, admitted);

    HttpRequestHeader header;
    // Each row's lines bring their own "\r\n", so the one added here forms the blank line that
    // ends the header. With empty fields it directly follows the request line.
    QVERIFY(header.parse("GET / HTTP/1.1\r\n" + fields + "\r\n"));
    QCOMPARE(RequestPolicy(6847, QHostAddress(remote)).admits(header), admitted);
}

void tst_RequestPolicy::interfaceQuery_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("none") << QByteArray() << true;
    QTest::newRow("the page only") << QByteArray("page=1") << true;
    QTest::newRow("own socket") << QByteArray("ws=127.0.0.1:6847/devtools/page/1") << true;
    QTest::newRow("own host by name") << QByteArray("page=1&host=localhost:6847") << true;
    QTest::newRow("socket elsewhere") << QByteArray("ws=127.0.0.1:8000/devtools/page/1") << false;
    QTest::newRow("host elsewhere") << QByteArray("page=1&host=evil.example:6847") << false;
    // In a URL the part before "@" is user information, so this socket would lead to evil.example
    // although the text starts with the server's own address.
    QTest::newRow("socket with a user part") << QByteArray("ws=127.0.0.1:6847@evil.example/x") << false;
    QTest::newRow("encoded name") << QByteArray("page=1&%68ost=127.0.0.1%3A8000") << false;
    // Every occurrence of a name counts. Looking only at the first would accept this row, and
    // looking only at the last would accept "another socket, then own".
    QTest::newRow("own host, then another") << QByteArray("host=127.0.0.1:6847&host=127.0.0.1:8000") << false;
    QTest::newRow("empty socket") << QByteArray("ws=") << false;
    QTest::newRow("socket without a value") << QByteArray("ws") << false;
    QTest::newRow("host without a value") << QByteArray("page=1&host") << false;
    // A later "?" is an ordinary character, so the pairs are "x=1?" and "ws=evil.example:1/x",
    // split only at "&".
    QTest::newRow("socket after a second ?") << QByteArray("x=1?&ws=evil.example:1/x") << false;
    QTest::newRow("host after a second ?") << QByteArray("x=?&page=1&host=evil.example:1") << false;
    QTest::newRow("socket after ? alone") << QByteArray("?&ws=evil.example:1/x") << false;
    QTest::newRow("encoded socket name") << QByteArray("w%73=evil.example:1/x") << false;
    QTest::newRow("socket name encoded whole") << QByteArray("%77%73=evil.example:1/x") << false;
    QTest::newRow("encoded socket") << QByteArray("ws=evil%2Eexample%3A1%2Fx") << false;
    QTest::newRow("own socket, then another") << QByteArray("ws=127.0.0.1:6847/x&ws=evil.example:1/x") << false;
    QTest::newRow("another socket, then own") << QByteArray("ws=evil.example:1/x&ws=127.0.0.1:6847/x") << false;
    // The plus decodes to a space, which leaves "6847 " as the port, and that is not accepted as
    // 6847.
    QTest::newRow("a plus in the socket") << QByteArray("ws=127.0.0.1:6847+/x") << false;
    // %FF can't occur in UTF-8. Such an escape must not keep the foreign host after it from being
    // noticed.
    QTest::newRow("an escape not of UTF-8") << QByteArray("ws=127.0.0.1%3A6847/%FF&host=evil.example:1") << false;
    // Read as the interface reads them: a plus is a space, so the name is
    // not "ws", and a second "=" ends the value.
    QTest::newRow("a name with a plus") << QByteArray("ws+=evil.example:1/x") << true;
    QTest::newRow("own socket, then a second =") << QByteArray("ws=127.0.0.1:6847=evil.example:1") << true;
    QTest::newRow("own socket encoded") << QByteArray("ws=127.0.0.1%3A6847%2Fdevtools%2Fpage%2F1") << true;
}

void tst_RequestPolicy::interfaceQuery()
{
    QFETCH(QByteArray, query);
    QFETCH(bool, accepted);
    // No address is passed, so these rows cover the policy for the local machine alone.
    QCOMPARE(RequestPolicy(6847).acceptsInterfaceQuery(query), accepted);
}

QTEST_GUILESS_MAIN(tst_RequestPolicy)
#include "tst_requestpolicy.moc"
