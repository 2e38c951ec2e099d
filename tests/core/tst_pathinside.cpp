/*
 * Checks isPathInsideFolder() against real files and symbolic links, because the answer depends on
 * where a path leads on disk and not on its text alone. initTestCase() builds the tree once, the
 * rows name places in it with a leading ~, and inside() fills in the real folder and compares the
 * answer. Rows under /no/such cover paths of which nothing exists.
 */
#include "core/PathInside.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// "Inside the folder" on a real tree in a temporary folder ("~" below):
//   ~/app/a.txt, ~/app/sub/b.txt, ~/apple/a.txt, ~/outside/secret.txt,
//   ~/app/out -> ~/outside, ~/app/in -> ~/app/sub, ~/link-to-app -> ~/app,
//   ~/app/dangling -> ~/outside/new (which does not exist).
class tst_PathInside : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void inside_data();
    void inside();

private:
    QString expand(const QString &text) const;

    QTemporaryDir m_root;
};

void tst_PathInside::initTestCase()
{
    // If a check in this slot fails, Qt Test runs none of the rows, which would otherwise report
    // wrong answers for a tree that is only half there.
    QVERIFY(m_root.isValid());
    const QDir root(m_root.path());
    for (const char *folder : {"app/sub", "apple", "outside"})
        QVERIFY(root.mkpath(QLatin1String(folder)));
    for (const char *file : {"app/a.txt", "app/sub/b.txt", "apple/a.txt", "outside/secret.txt"}) {
        QFile out(root.filePath(QLatin1String(file)));
        QVERIFY(out.open(QIODevice::WriteOnly));
    }
    // The first argument is what the link points to, the second is the link's own name.
    QVERIFY(QFile::link(root.filePath(QStringLiteral("outside")), root.filePath(QStringLiteral("app/out"))));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("app/sub")), root.filePath(QStringLiteral("app/in"))));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("app")), root.filePath(QStringLiteral("link-to-app"))));
    // The target is never made; a symbolic link can be created without one.
    QVERIFY(QFile::link(root.filePath(QStringLiteral("outside/new")), root.filePath(QStringLiteral("app/dangling"))));
}

QString tst_PathInside::expand(const QString &text) const
{
    // Only a leading ~ is replaced, so /no/such/b, / and the empty text pass through unchanged.
    return text.startsWith(QLatin1Char('~')) ? m_root.path() + text.mid(1) : text;
}

void tst_PathInside::inside_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("inside");

    QTest::newRow("file in the folder") << "~/app/a.txt" << "~/app" << true;
    QTest::newRow("file in a subfolder") << "~/app/sub/b.txt" << "~/app" << true;
    QTest::newRow("file not written yet") << "~/app/new.txt" << "~/app" << true;
    QTest::newRow("in subfolders not made yet") << "~/app/x/y/z.txt" << "~/app" << true;

    QTest::newRow("folder with a trailing slash") << "~/app/a.txt" << "~/app/" << true;
    QTest::newRow("subfolder with a trailing slash") << "~/app/sub/" << "~/app" << true;
    QTest::newRow("doubled slashes") << "~/app//sub//b.txt" << "~/app" << true;
    // A folder does not count as inside itself, however it is written.
    QTest::newRow("the folder itself") << "~/app" << "~/app" << false;
    QTest::newRow("the folder itself, trailing slash") << "~/app/" << "~/app" << false;
    QTest::newRow("the folder itself, dot") << "~/app/." << "~/app" << false;

    QTest::newRow("dot-dot out to a sibling") << "~/app/../outside/secret.txt" << "~/app" << false;
    QTest::newRow("dot-dot staying inside") << "~/app/sub/../a.txt" << "~/app" << true;
    QTest::newRow("dot-dot as the name") << "~/app/.." << "~/app" << false;
    // The dots climb from x to app, then to ~, then to its parent, although x does not exist.
    QTest::newRow("dot-dot through folders not made yet") << "~/app/x/../../../etc/passwd" << "~/app" << false;
    QTest::newRow("dot-dot, nothing exists") << "/no/such/dl/x/../../../etc/passwd" << "/no/such/dl" << false;

    // ~/apple starts with the letters of ~/app, so a plain prefix test without the separating
    // slash would answer true.
    QTest::newRow("prefix but not a child") << "~/apple/a.txt" << "~/app" << false;
    QTest::newRow("prefix but not a child, nothing exists") << "/no/such/bc" << "/no/such/b" << false;
    QTest::newRow("child, nothing exists") << "/no/such/b/c" << "/no/such/b" << true;
    QTest::newRow("case differs") << "~/APP/a.txt" << "~/app" << false;
    QTest::newRow("case differs, nothing exists") << "/no/such/B/c" << "/no/such/b" << false;

    QTest::newRow("link leading out") << "~/app/out/secret.txt" << "~/app" << false;
    QTest::newRow("new file behind a link leading out") << "~/app/out/new.txt" << "~/app" << false;
    QTest::newRow("dot-dot after a link leading out") << "~/app/out/../app/a.txt" << "~/app" << true;
    // out leads to ~/outside, whose parent is ~, so this path is ~/a.txt. Removing out/.. from the
    // text first would give ~/app/a.txt and the wrong answer.
    QTest::newRow("dot-dot after a link, to the link's parent") << "~/app/out/../a.txt" << "~/app" << false;
    QTest::newRow("link staying inside") << "~/app/in/b.txt" << "~/app" << true;
    QTest::newRow("path through a link to the folder") << "~/link-to-app/a.txt" << "~/app" << true;
    QTest::newRow("folder given as a link") << "~/app/a.txt" << "~/link-to-app" << true;
    // Judged by its target ~/outside/new, even though that does not exist.
    QTest::newRow("dangling link") << "~/app/dangling" << "~/app" << false;
    QTest::newRow("behind a dangling link") << "~/app/dangling/x.txt" << "~/app" << false;

    // The root already ends in a slash; adding another before comparing would give a doubled slash
    // that no path starts with.
    QTest::newRow("anything is inside the root") << "/etc/passwd" << "/" << true;
    QTest::newRow("empty path") << "" << "~/app" << false;
    QTest::newRow("empty folder") << "~/app/a.txt" << "" << false;
}

void tst_PathInside::inside()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, inside);
    QCOMPARE(isPathInsideFolder(expand(path), expand(folder)), inside);
}

QTEST_GUILESS_MAIN(tst_PathInside)
#include "tst_pathinside.moc"
