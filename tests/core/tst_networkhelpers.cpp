/*
 * Checks the functions that build a proxy from stored settings, format time zones and network
 * codes, tell HTML from other content types, and name and show network errors. A slot ending in
 * _data fills a table, and the slot of the same name then runs once per row and fetches the
 * columns by name. The proxy test goes through the shared StorageManager and the local-zone test
 * through the TZ variable of the process, so each row sets the state it relies on.
 */
#include "core/NetworkHelpers.h"

#include "core/Constants.h"
#include "core/StorageManager.h"

#include <QLocale>
#include <QtTest>

#include <ctime>

class tst_NetworkHelpers : public QObject
{
    Q_OBJECT

private slots:
    void proxy_data();
    void proxy();
    void timeZoneForOffset_data();
    void timeZoneForOffset();
    void timeZoneOfLocalZone_data();
    void timeZoneOfLocalZone();
    void networkCode();
    void contentType_data();
    void contentType();
    void errorName_data();
    void errorName();
    void errorPage();
    void errorPageEscapesDetail();
};

void tst_NetworkHelpers::proxy_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expectedHost");
    QTest::addColumn<int>("expectedPort");
    QTest::newRow("nothing stored") << "" << "" << "" << int(QNetworkProxy::NoProxy) << "" << 0;
    // An empty port text means 8080, while a text that is present but not a number, such as 80a
    // below, gives port 0 and not that default.
    QTest::newRow("host without port takes 8080")
        << "" << "proxy.lan" << "" << int(QNetworkProxy::HttpProxy) << "proxy.lan" << 8080;
    QTest::newRow("host and port") << "false" << "proxy.lan" << "3128" << int(QNetworkProxy::HttpProxy) << "proxy.lan"
                                   << 3128;
    QTest::newRow("unreadable port") << "" << "proxy.lan" << "80a" << int(QNetworkProxy::HttpProxy) << "proxy.lan"
                                     << 0;
    // The stored host and port must be ignored here: the result has an empty host and port 0, not
    // proxy.lan and 3128.
    QTest::newRow("system proxy wins") << "true" << "proxy.lan" << "3128" << int(QNetworkProxy::DefaultProxy) << ""
                                       << 0;
}

void tst_NetworkHelpers::proxy()
{
    QFETCH(QString, system);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(int, type);
    QFETCH(QString, expectedHost);
    QFETCH(int, expectedPort);
    StorageManager *store = StorageManager::instance();
    QVERIFY(store);
    // An empty value removes the key.
    store->set(QString(gSettingsGroup), QString(gSystemProxyKey), system);
    // All three keys are written for each row, because the store outlives a row: otherwise the
    // host of one row would still be there for the next.
    store->set(QString(gSettingsGroup), QString(gNetworkProxyKey), host);
    store->set(QString(gSettingsGroup), QString(gNetworkPortKey), port);

    const QNetworkProxy proxy = proxyFromSettings();
    QCOMPARE(int(proxy.type()), type);
    QCOMPARE(proxy.hostName(), expectedHost);
    QCOMPARE(int(proxy.port()), expectedPort);
    QVERIFY(proxy.user().isEmpty());
    QVERIFY(proxy.password().isEmpty());
}

void tst_NetworkHelpers::timeZoneForOffset_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTC") << 0 << "GMT+00:00";
    // 19800 seconds are 5 hours (18000) and 30 minutes (1800), hence GMT+05:30.
    QTest::newRow("plus five thirty") << 19800 << "GMT+05:30";
    QTest::newRow("plus five forty-five") << 20700 << "GMT+05:45";
    QTest::newRow("plus one") << 3600 << "GMT+01:00";
    QTest::newRow("plus fourteen") << 50400 << "GMT+14:00";
    QTest::newRow("plus ten thirty") << 37800 << "GMT+10:30";
    QTest::newRow("minus ten") << -36000 << "GMT-10:00";
    QTest::newRow("minus three thirty") << -12600 << "GMT-03:30";
    // The hour part is 0 here and carries no sign, so the minus has to come from the whole offset.
    QTest::newRow("minus half an hour") << -1800 << "GMT-00:30";
    QTest::newRow("minus nine thirty") << -34200 << "GMT-09:30";
    QTest::newRow("minus eleven") << -39600 << "GMT-11:00";
}

void tst_NetworkHelpers::timeZoneForOffset()
{
    QFETCH(int, offset);
    QFETCH(QString, text);
    QCOMPARE(timeZoneTextForOffset(offset), text);
}

void tst_NetworkHelpers::timeZoneOfLocalZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTC") << QByteArray("UTC0") << "GMT+00:00";
    // A POSIX TZ value counts hours west of Greenwich as positive, the opposite of the expected
    // text: IST-5:30 is east and gives GMT+05:30, HST10 is west and gives GMT-10:00.
    QTest::newRow("east, half hour") << QByteArray("IST-5:30") << "GMT+05:30";
    QTest::newRow("west, whole hours") << QByteArray("HST10") << "GMT-10:00";
    QTest::newRow("west, half hour") << QByteArray("NST3:30") << "GMT-03:30";
}

void tst_NetworkHelpers::timeZoneOfLocalZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    // A null array means that TZ was unset, an empty one that it was set to nothing; the restore
    // below tells the two apart.
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", zone);
    // A changed TZ is sure to reach the C library only through tzset(), so it is called after the
    // change and again after the restore.
    tzset();
    const QString result = timeZoneText();
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
    // Compared only after TZ is back, since a failing QCOMPARE returns at once and would leave the
    // row's zone to later tests.
    QCOMPARE(result, text);
}

void tst_NetworkHelpers::networkCode()
{
    // Built from the default locale at run time, so the expectation does not depend on the
    // machine's country.
    QCOMPARE(networkCodeText(), QString::number(int(QLocale().country())) + QStringLiteral("01"));
}

void tst_NetworkHelpers::contentType_data()
{
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<bool>("nonHtml");
    // Neither letter case nor the parameter after the semicolon may change the answer.
    QTest::newRow("html with charset in other case") << "Text/HTML; charset=utf-8" << false;
    QTest::newRow("xhtml") << "application/XHTML+xml" << false;
    QTest::newRow("htm prefix") << "text/htm" << false;
    QTest::newRow("image") << "image/png" << true;
    QTest::newRow("plain text") << "text/plain" << true;
    QTest::newRow("empty") << "" << true;
}

void tst_NetworkHelpers::contentType()
{
    QFETCH(QString, contentType);
    QFETCH(bool, nonHtml);
    QCOMPARE(isNonHtmlContentType(contentType), nonHtml);
}

void tst_NetworkHelpers::errorName_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    // The rows come from Qt's own enumeration, so an enumerator added by a newer Qt gets a row by
    // itself and must yield an empty name.
    const QMetaEnum errors = QMetaEnum::fromType<QNetworkReply::NetworkError>();
    const QStringList named = {
        "NoError", "ConnectionRefusedError", "RemoteHostClosedError", "HostNotFoundError", "TimeoutError",
        "OperationCanceledError", "SslHandshakeFailedError", "TemporaryNetworkFailureError", "UnknownNetworkError",
        "ProxyConnectionRefusedError", "ProxyConnectionClosedError", "ProxyNotFoundError", "ProxyTimeoutError",
        "ProxyAuthenticationRequiredError", "UnknownProxyError", "ContentAccessDenied",
        "ContentOperationNotPermittedError", "ContentNotFoundError", "AuthenticationRequiredError",
        "ContentReSendError", "UnknownContentError", "ProtocolUnknownError", "ProtocolInvalidOperationError",
        "ProtocolFailure"};
    QCOMPARE(named.size(), 24);
    // Every enumerator of Qt: the 24 above carry their name, the newer ones none.
    for (int i = 0; i < errors.keyCount(); ++i) {
        const QString key = QString::fromLatin1(errors.key(i));
        QTest::addRow("%s", errors.key(i)) << errors.value(i) << (named.contains(key) ? key : QString());
    }
    // Two codes as plain numbers: 299 is UnknownContentError and has its name, 206 is
    // ContentConflictError, which is not among the 24.
    QTest::newRow("code 299") << 299 << "UnknownContentError";
    QTest::newRow("code 206") << 206 << "";
    QTest::newRow("code outside the enumeration") << 12345 << "";
}

void tst_NetworkHelpers::errorName()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QCOMPARE(networkErrorName(code), name);
}

void tst_NetworkHelpers::errorPage()
{
    // The page is compared as a whole, character by character, so a change to its markup has to be
    // made here too.
    QCOMPARE(errorPageHtml(QStringLiteral("Host example.invalid not found"), QNetworkReply::HostNotFoundError),
             QStringLiteral("<table width='100%' height='100%'><tr><td align='center'>"
                            "<div style='width:220px; height:250px; padding:10px 0 0 0; color:#090707; border-radius: 18px;"
                            "<body link=#FF0000' vlink=#4e4e4e'>"
                            "<b>Unable to display page</b>"
                            "<br><hr>No response from web server.<br><br><i>HTTP HostNotFoundError<br><br>"
                            "Host example.invalid not found</i></body> </h3></div></td></tr></table>"));
}

void tst_NetworkHelpers::errorPageEscapesDetail()
{
    const QString html = errorPageHtml(QStringLiteral("<script>alert('x')</script> & more"),
                                       QNetworkReply::ContentReSendError);
    QVERIFY(!html.contains(QStringLiteral("<script>")));
    // The ampersand must be escaped before the other characters or in the same pass; done
    // afterwards, the ampersands of the escaped brackets would be escaped a second time.
    QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; more")));
    QVERIFY(html.contains(QStringLiteral("HTTP ContentReSendError<br><br>")));
}

QTEST_GUILESS_MAIN(tst_NetworkHelpers)
#include "tst_networkhelpers.moc"
