/*
 * Checks which addresses belong to the open app by asking AppPages::owns about one address at a
 * time. A local app is described by a list of folders, a URL app by its start address, and a third
 * way builds the set from a WebAppManager. The first two are driven by tables of addresses with
 * the expected answer; the last sets the manager's manifest path and install folder and asks again
 * as they change. The folders for local apps lie in one temporary directory that lasts as long as
 * the test object.
 */
#include "runtime/AppPages.h"

#include "core/WebAppManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Which pages count as the open app's own, for a local app (its folders,
// followed as the file system follows them) and for a URL app (its origin).
class tst_AppPages : public QObject
{
    Q_OBJECT

private slots:
    void localAppOwnsItsFolders_data();
    void localAppOwnsItsFolders();
    void urlAppOwnsItsOrigin_data();
    void urlAppOwnsItsOrigin();
    void openAppDecides();

private:
    QTemporaryDir m_dir;
};

// Only folders and a link are made, never the pages, so owns must answer for files that do not
// exist. The folders have to be on the disk before it is asked, or the link to /outside could not
// be followed.
void tst_AppPages::localAppOwnsItsFolders_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("owned");

    const QString root = m_dir.path();
    QDir().mkpath(root + QStringLiteral("/install/sub"));
    QDir().mkpath(root + QStringLiteral("/source"));
    QDir().mkpath(root + QStringLiteral("/install2"));
    QDir().mkpath(root + QStringLiteral("/outside"));
    QFile::link(root + QStringLiteral("/outside"), root + QStringLiteral("/install/escape"));

    QTest::newRow("start file") << root + QStringLiteral("/install/index.html") << true;
    QTest::newRow("file in a sub-folder") << root + QStringLiteral("/install/sub/page.html") << true;
    QTest::newRow("source folder") << root + QStringLiteral("/source/index.html") << true;
    QTest::newRow("folder itself") << root + QStringLiteral("/install") << false;
    // "/install2" begins with the text "/install", so comparing bare strings would take it in; a
    // match has to end at a folder boundary.
    QTest::newRow("folder with the same beginning") << root + QStringLiteral("/install2/index.html") << false;
    // This path and the next both begin with /install/ as text, yet lead to /outside once the
    // dot-dot is worked out or the link is followed.
    QTest::newRow("dot-dot out of it") << root + QStringLiteral("/install/../outside/index.html") << false;
    QTest::newRow("link out of it") << root + QStringLiteral("/install/escape/index.html") << false;
    QTest::newRow("another folder") << root + QStringLiteral("/outside/index.html") << false;
}

void tst_AppPages::localAppOwnsItsFolders()
{
    QFETCH(QString, page);
    QFETCH(bool, owned);

    const QString root = m_dir.path();
    // The third folder is empty and must add nothing: the rows outside the first two folders still
    // expect false.
    const AppPages pages =
        AppPages::localApp({root + QStringLiteral("/install"), root + QStringLiteral("/source"), QString()});
    QCOMPARE(pages.owns(QUrl::fromLocalFile(page)), owned);
    // The same path on a server is not the app's.
    QVERIFY(!pages.owns(QUrl(QStringLiteral("http://localhost") + page)));
}

void tst_AppPages::urlAppOwnsItsOrigin_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("owned");

    QTest::newRow("start page") << "http://example.com:8080/app/index.html" << true;
    QTest::newRow("another path, query") << "http://example.com:8080/other?x=1#y" << true;
    QTest::newRow("host in capitals") << "HTTP://EXAMPLE.com:8080/" << true;
    QTest::newRow("another port") << "http://example.com:8081/app/index.html" << false;
    // An http address without a port means port 80, not 8080, so the same host and path are not
    // enough.
    QTest::newRow("default port") << "http://example.com/app/index.html" << false;
    QTest::newRow("https") << "https://example.com:8080/app/index.html" << false;
    QTest::newRow("sub-domain") << "http://www.example.com:8080/" << false;
    QTest::newRow("name ending alike") << "http://evilexample.com:8080/" << false;
    QTest::newRow("name beginning alike") << "http://example.com.evil.test:8080/" << false;
    QTest::newRow("local file") << "file:///app/index.html" << false;
    QTest::newRow("blank") << "about:blank" << false;
    QTest::newRow("data") << "data:text/html,hello" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_AppPages::urlAppOwnsItsOrigin()
{
    QFETCH(QString, page);
    QFETCH(bool, owned);

    const AppPages pages = AppPages::urlApp(QUrl(QStringLiteral("http://example.com:8080/app/index.html")));
    QCOMPARE(pages.owns(QUrl(page)), owned);
}

void tst_AppPages::openAppDecides()
{
    QVERIFY(!AppPages::ofOpenApp(nullptr).owns(QUrl(QStringLiteral("http://example.com/"))));

    WebAppManager app;
    app.setManifestPath(QStringLiteral("http://example.com/start.html"));
    // The manifest path has no port and the page names 80; both mean the http default, so the
    // origins are equal. Port 443 does the same for https below.
    QVERIFY(AppPages::ofOpenApp(&app).owns(QUrl(QStringLiteral("http://example.com:80/x"))));
    QVERIFY(!AppPages::ofOpenApp(&app).owns(QUrl(QStringLiteral("http://other.example/x"))));
    app.setManifestPath(QStringLiteral("https://example.com/start.html"));
    QVERIFY(AppPages::ofOpenApp(&app).owns(QUrl(QStringLiteral("https://example.com:443/x"))));
    QVERIFY(!AppPages::ofOpenApp(&app).owns(QUrl(QStringLiteral("http://example.com/x"))));

    const QString root = m_dir.path();
    QDir().mkpath(root + QStringLiteral("/open/source"));
    QDir().mkpath(root + QStringLiteral("/open/install"));
    // The manifest's folder and the install folder both count, but not their parent /open. The
    // http address asked about last has the origin of the first manifest path above, so its
    // refusal shows that nothing is carried over.
    app.setManifestPath(root + QStringLiteral("/open/source/config.xml"));
    app.setInstallFolder(root + QStringLiteral("/open/install"));
    QVERIFY(AppPages::ofOpenApp(&app).owns(QUrl::fromLocalFile(root + QStringLiteral("/open/install/index.html"))));
    QVERIFY(AppPages::ofOpenApp(&app).owns(QUrl::fromLocalFile(root + QStringLiteral("/open/source/index.html"))));
    QVERIFY(!AppPages::ofOpenApp(&app).owns(QUrl::fromLocalFile(root + QStringLiteral("/open/index.html"))));
    QVERIFY(!AppPages::ofOpenApp(&app).owns(QUrl(QStringLiteral("http://example.com/"))));

    // A bundle's pages are those it was installed to.
    app.setManifestPath(root + QStringLiteral("/open/source/app.wgt"));
    QVERIFY(!AppPages::ofOpenApp(&app).owns(QUrl::fromLocalFile(root + QStringLiteral("/open/source/index.html"))));
    QVERIFY(AppPages::ofOpenApp(&app).owns(QUrl::fromLocalFile(root + QStringLiteral("/open/install/index.html"))));
}

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(tst_AppPages)
#include "tst_apppages.moc"
