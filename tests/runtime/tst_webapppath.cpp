/*
 * Pins down how a path string is sorted into folder, bundle, URL or refused. Each row is a pure
 * string case: no file is created and no address is contacted. The rows where two rules could
 * apply fix which one wins.
 */
#include "runtime/WebAppPath.h"

#include <QtTest>

// Lets the enum be used as a test data column and fetched back by QFETCH.
Q_DECLARE_METATYPE(WebAppPathKind)

class tst_WebAppPath : public QObject
{
    Q_OBJECT

private slots:
    void kind_data();
    void kind();
};

void tst_WebAppPath::kind_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<WebAppPathKind>("expected");

    QTest::newRow("folder config") << "/home/me/app/config.xml" << WebAppPathKind::Folder;
    QTest::newRow("bundle") << "/home/me/app.wgt" << WebAppPathKind::Bundle;
    QTest::newRow("bundle in capitals") << "/home/me/APP.WGT" << WebAppPathKind::Bundle;
    QTest::newRow("URL") << "http://example.org/app/" << WebAppPathKind::Url;
    QTest::newRow("URL ending with config.xml is a URL") << "http://example.org/config.xml" << WebAppPathKind::Url;
    QTest::newRow("URL ending with .wgt is a bundle") << "http://example.org/app.wgt" << WebAppPathKind::Bundle;
    QTest::newRow("capital HTTP ending with config.xml") << "HTTP://example.org/config.xml" << WebAppPathKind::Url;

    QTest::newRow("https URL") << "https://example.org/app/" << WebAppPathKind::Refused;
    // Capital HTTP is refused here, yet accepted above when the path ends with config.xml.
    QTest::newRow("HTTP in capitals") << "HTTP://example.org/app/" << WebAppPathKind::Refused;
    // The name config.xml is matched by exact case, unlike the .wgt suffix.
    QTest::newRow("Config.xml") << "/home/me/app/Config.xml" << WebAppPathKind::Refused;
    QTest::newRow("CONFIG.XML") << "/home/me/app/CONFIG.XML" << WebAppPathKind::Refused;
    QTest::newRow("property list") << "/home/me/app/info.plist" << WebAppPathKind::Refused;
    QTest::newRow("zip") << "/home/me/app.zip" << WebAppPathKind::Refused;
    QTest::newRow("empty") << "" << WebAppPathKind::Refused;
}

void tst_WebAppPath::kind()
{
    QFETCH(QString, path);
    QFETCH(WebAppPathKind, expected);
    QCOMPARE(webAppPathKind(path), expected);
}

QTEST_GUILESS_MAIN(tst_WebAppPath)
#include "tst_webapppath.moc"
