/*
 * Looks up one path per row in two ways: the type for a file fetched from elsewhere, and the type
 * for one of the program's own resources. An empty fetched type means that none is known, while
 * the resource lookup then falls back to application/octet-stream.
 */
#include "engine/debugger/ContentTypes.h"

#include <QtTest>

// The types the debug HTTP server names for fetched files and for the
// program's resources.
class tst_ContentTypes : public QObject
{
    Q_OBJECT

private slots:
    void byExtension_data();
    void byExtension();
};

void tst_ContentTypes::byExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("fetched");
    QTest::addColumn<QByteArray>("resource");

    QTest::newRow("script") << "/a/b.js" << QByteArray("text/javascript") << QByteArray("text/javascript; charset=utf-8");
    QTest::newRow("short page name") << "b.htm" << QByteArray("text/html") << QByteArray("text/html; charset=utf-8");
    QTest::newRow("image") << "/i/c.jpeg" << QByteArray("image/jpeg") << QByteArray("image/jpeg");
    QTest::newRow("case matters") << "/a/A.JS" << QByteArray() << QByteArray("application/octet-stream");
    QTest::newRow("last dot counts") << "/a/b.min.css" << QByteArray("text/css") << QByteArray("text/css; charset=utf-8");
    // The extension comes from the last path segment: the dot in "/a.js/b" belongs to the folder,
    // so "b" has none.
    QTest::newRow("dot in a folder only") << "/a.js/b" << QByteArray() << QByteArray("application/octet-stream");
    // The lookups do not know the same extensions: svg, json and ui get a type from forResource()
    // only.
    QTest::newRow("vector image") << "/i/d.svg" << QByteArray() << QByteArray("image/svg+xml");
    QTest::newRow("data") << "/d/e.json" << QByteArray() << QByteArray("application/json; charset=utf-8");
    QTest::newRow("form") << "/f/g.ui" << QByteArray() << QByteArray("application/xml");
    QTest::newRow("unknown") << "/f/h.woff" << QByteArray() << QByteArray("application/octet-stream");
}

void tst_ContentTypes::byExtension()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, fetched);
    QFETCH(QByteArray, resource);
    QCOMPARE(ContentTypes::forFetchedPath(path), fetched);
    QCOMPARE(ContentTypes::forResource(path), resource);
}

QTEST_GUILESS_MAIN(tst_ContentTypes)
#include "tst_contenttypes.moc"
