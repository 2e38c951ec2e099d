#include "runtime/PageCookieJar.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QList<QNetworkCookie> parsed(const QByteArray &setCookie)
{
    return QNetworkCookie::parseCookies(setCookie);
}

QByteArray names(const QList<QNetworkCookie> &cookies)
{
    QByteArrayList list;
    for (const QNetworkCookie &cookie : cookies)
        list << cookie.name();
    std::sort(list.begin(), list.end());
    return list.join(',');
}

const QByteArray kKept = "; Max-Age=86400; Path=/";

} // namespace

// The pages' cookie jar: the persistent jar's caps against a flood, and
// file: cookies that stay with the local app that set them.
class tst_PageCookieJar : public QObject
{
    Q_OBJECT

private slots:
    void floodIsCapped();
    void fileCookiesStayWithTheirApp();
};

void tst_PageCookieJar::floodIsCapped()
{
    QTemporaryDir folder;
    PageCookieJar jar([] { return QString(); }, folder.path());
    const QUrl site(QStringLiteral("http://flood.test/api/set"));
    // Seven answers of 100 cookies of 4,000 bytes each.
    for (int answer = 0; answer < 7; ++answer) {
        QList<QNetworkCookie> cookies;
        for (int i = 0; i < 100; ++i)
            cookies += parsed("c" + QByteArray::number(answer * 100 + i) + "=" + QByteArray(4000, 'v') + kKept);
        jar.setCookiesFromUrl(cookies, site);
    }
    jar.setCookiesFromUrl(parsed("big=" + QByteArray(5000, 'b') + kKept), QUrl(QStringLiteral("http://other.test/")));

    const QList<QNetworkCookie> sent = jar.cookiesForUrl(site);
    QCOMPARE(sent.size(), 20);
    qint64 header = 0;
    for (const QNetworkCookie &cookie : sent)
        header += cookie.toRawForm(QNetworkCookie::NameAndValueOnly).size() + 2;
    QVERIFY2(header <= 20 * 4096 + 40, QByteArray::number(header).constData());
    const QList<QNetworkCookie> other = jar.cookiesForUrl(QUrl(QStringLiteral("http://other.test/")));
    QCOMPARE(other.size(), 1);
    QCOMPARE(other.first().name().size() + other.first().value().size(), 4096);
}

void tst_PageCookieJar::fileCookiesStayWithTheirApp()
{
    QTemporaryDir folder;
    QString shown = QStringLiteral("/apps/a/config.xml\nid-a");
    const auto identity = [&shown] { return shown; };
    // Every local app is shown from the same install folder.
    const QUrl page = QUrl::fromLocalFile(QStringLiteral("/data/webAppUnZipPath/index.html"));
    const QUrl deeper = QUrl::fromLocalFile(QStringLiteral("/data/webAppUnZipPath/sub/page.html"));
    {
        PageCookieJar jar(identity, folder.path());
        QVERIFY(jar.setCookiesFromUrl(parsed("fileA=file-secret-A" + kKept), page));
        QVERIFY(jar.setCookiesFromUrl(parsed("sessionA=1; path=/"), page));
        QVERIFY(jar.setCookiesFromUrl(parsed("dirA=2; Max-Age=86400"), deeper));
        QCOMPARE(names(jar.cookiesForUrl(deeper)), QByteArray("dirA,fileA,sessionA"));

        // Another app handed over in the same run, from another folder with
        // the same id or the same folder with another id: none of them.
        shown = QStringLiteral("/apps/b/config.xml\nid-a");
        QCOMPARE(names(jar.cookiesForUrl(deeper)), QByteArray());
        QVERIFY(jar.setCookiesFromUrl(parsed("fileB=b" + kKept), page));
        shown = QStringLiteral("/apps/a/config.xml\nid-b");
        QCOMPARE(names(jar.cookiesForUrl(deeper)), QByteArray());

        // The first app again has its own, session cookies included.
        shown = QStringLiteral("/apps/a/config.xml\nid-a");
        QCOMPARE(names(jar.cookiesForUrl(deeper)), QByteArray("dirA,fileA,sessionA"));
        // The start page shows no app and gets none either.
        shown.clear();
        QCOMPARE(names(jar.cookiesForUrl(page)), QByteArray());
        shown = QStringLiteral("/apps/a/config.xml\nid-a");
        jar.saveAppCookies();
        // A site's cookies do not mix with them.
        QVERIFY(jar.setCookiesFromUrl(parsed("site=1" + kKept), QUrl(QStringLiteral("http://site.test/"))));
        QCOMPARE(names(jar.cookiesForUrl(deeper)), QByteArray("dirA,fileA,sessionA"));
    }

    // After a restart each app reads its own kept cookies and no other's.
    shown = QStringLiteral("/apps/b/config.xml\nid-a");
    PageCookieJar restarted(identity, folder.path());
    QCOMPARE(names(restarted.cookiesForUrl(page)), QByteArray("fileB"));
    shown = QStringLiteral("/apps/a/config.xml\nid-a");
    QCOMPARE(names(restarted.cookiesForUrl(deeper)), QByteArray("dirA,fileA"));
    QCOMPARE(names(restarted.cookiesForUrl(QUrl(QStringLiteral("http://site.test/")))), QByteArray());
}

QTEST_GUILESS_MAIN(tst_PageCookieJar)
#include "tst_pagecookiejar.moc"
