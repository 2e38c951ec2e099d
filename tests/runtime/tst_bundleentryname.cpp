/*
 * Checks bundleEntryTarget(), which turns an archive entry's name into a path under a folder, or
 * into an empty string when it refuses the name. target_data() pairs names with the relative paths
 * they should give, and target() puts the folder's absolute path in front before comparing. An
 * empty expectation stands for a refusal.
 */
#include "runtime/BundleEntryName.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_BundleEntryName : public QObject
{
    Q_OBJECT

private slots:
    void target_data();
    void target();
};

void tst_BundleEntryName::target_data()
{
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<QString>("expected"); // relative to the folder; empty when refused

    QTest::newRow("top-level file") << "index.html" << "index.html";
    QTest::newRow("nested file") << "js/lib/app.js" << "js/lib/app.js";
    QTest::newRow("folder entry keeps its slash") << "images/" << "images/";
    QTest::newRow("dot segment") << "./css/./site.css" << "css/site.css";
    QTest::newRow("dots inside a name") << "a..b/..c" << "a..b/..c";
    QTest::newRow("name of 300 bytes") << QString(300, QLatin1Char('n')) << QString(300, QLatin1Char('n'));
    QTest::newRow("non-ASCII name") << QStringLiteral("caf\u00e9/men\u00fc.html")
                                    << QStringLiteral("caf\u00e9/men\u00fc.html");

    QTest::newRow("absolute") << "/etc/passwd" << "";
    QTest::newRow("parent first") << "../evil.js" << "";
    QTest::newRow("parent escaping deeper") << "a/b/../../../evil.js" << "";
    // Refused although a/../b.js would resolve to b.js inside the folder: a parent segment is
    // enough, wherever it leads.
    QTest::newRow("parent staying inside") << "a/../b.js" << "";
    QTest::newRow("parent as last segment") << "a/.." << "";
    QTest::newRow("drive letter with slash") << "C:/Windows/evil.dll" << "";
    QTest::newRow("drive letter without slash") << "c:evil.dll" << "";
    QTest::newRow("backslash parent") << "..\\evil.js" << "";
    QTest::newRow("backslash separator") << "js\\app.js" << "";
    // QChar(0) is appended rather than written in a literal, so the NUL is a real character of the
    // QString and .html follows it.
    QTest::newRow("embedded NUL") << QStringLiteral("a.js") + QChar(0) + QStringLiteral(".html") << "";
    QTest::newRow("empty name") << "" << "";
    QTest::newRow("the folder itself") << "." << "";
}

void tst_BundleEntryName::target()
{
    QFETCH(QString, entryName);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QDir(dir.path()).absolutePath();
    const QString result = bundleEntryTarget(dir.path(), entryName);
    // On failure the message shows the path that a name due for refusal was given.
    if (expected.isEmpty())
        QVERIFY2(result.isEmpty(), qPrintable(result));
    else
        QCOMPARE(result, root + QLatin1Char('/') + expected);
}

QTEST_GUILESS_MAIN(tst_BundleEntryName)
#include "tst_bundleentryname.moc"
