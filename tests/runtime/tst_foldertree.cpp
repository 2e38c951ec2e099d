/*
 * Checks folder walking and folder emptying against real files, folders and links built in a
 * temporary directory. A test lays out its tree with touch() and QFile::link(), calls
 * collectFolderFiles(), collectAppFiles() or removeFolderRecursively() on it, then compares the
 * returned list or what is left on disk. QtTest runs init() before each test function and each
 * data row, so no tree carries over.
 */
#include "runtime/FolderTree.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_FolderTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void collectsVisibleFilesDepthFirst();
    void collectKeepsToTheAppFolder();
    void emptiesFolderWithHiddenEntries();
    void emptyingNeverFollowsLinks();
    void emptyingReportsWhatItCannotDo_data();
    void emptyingReportsWhatItCannotDo();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void touch(const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_FolderTree::init()
{
    // Resetting also destroys the previous QTemporaryDir, which deletes its tree from disk.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_FolderTree::touch(const QString &name) const
{
    // A failed QVERIFY returns from touch() alone; the calling test is marked failed but runs on.
    QVERIFY(QDir().mkpath(QFileInfo(path(name)).absolutePath()));
    QFile f(path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(name.toUtf8());
}

void tst_FolderTree::collectsVisibleFilesDepthFirst()
{
    for (const char *name : {"app/index.html", "app/a/b/deep.js", "app/a/c.css", "app/z.txt",
                             "app/.hidden", "app/.git/config", "app/locales/fr/index.html",
                             "app/a/locales.txt", "app/a/locales/x.js", "app/a/mylocales/kept.js"})
        touch(QLatin1String(name));

    QStringList files;
    collectFolderFiles(path("app"), files);

    const QString root = QDir(path("app")).absolutePath() + QLatin1Char('/');
    // Files and folders are sorted together by name, so c.css comes between b/ and mylocales/. Dot
    // entries, the locales folders at both depths and even the file locales.txt are left out,
    // while mylocales stays.
    QCOMPARE(files, (QStringList{root + "a/b/deep.js", root + "a/c.css", root + "a/mylocales/kept.js",
                                 root + "index.html", root + "z.txt"}));
}

void tst_FolderTree::collectKeepsToTheAppFolder()
{
    touch("app/sub/file.js");
    touch("app/img/logo.png");
    touch("outside/secret.txt");
    QVERIFY(QFile::link(path("app"), path("app/sub/loop")));
    // A real folder is walked once, under the first of its names.
    QVERIFY(QFile::link(path("app/img"), path("app/images")));
    QVERIFY(QFile::link(path("outside"), path("app/out")));
    QVERIFY(QFile::link(path("outside/secret.txt"), path("app/secret.txt")));

    QStringList files;
    collectFolderFiles(path("app"), files);
    const QString root = QDir(path("app")).absolutePath() + QLatin1Char('/');
    // "images" sorts before "img", so the link's name is the one reported. The loop back to app
    // adds nothing, and both links to outside are dropped.
    QCOMPARE(files, (QStringList{root + "images/logo.png", root + "sub/file.js"}));

    files.clear();
    // Two files qualify but the limit is 1: the call reports TooManyFiles and leaves one file in
    // the list.
    QCOMPARE(collectAppFiles(path("app"), path("app"), files, 1), FolderCollection::TooManyFiles);
    QCOMPARE(files.size(), 1);
}

void tst_FolderTree::emptiesFolderWithHiddenEntries()
{
    for (const char *name : {"install/index.html", "install/.hidden", "install/.cache/x",
                             "install/a/b/c.js", "install/a/.d/e"})
        touch(QLatin1String(name));

    QVERIFY(removeFolderRecursively(path("install")));
    // Only the contents go; the folder itself must remain.
    QVERIFY(QFileInfo(path("install")).isDir());
    QVERIFY(QDir(path("install")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

void tst_FolderTree::emptyingNeverFollowsLinks()
{
    touch("outside/keep.txt");
    touch("install/index.html");
    QVERIFY(QFile::link(path("outside"), path("install/linked-folder")));
    QVERIFY(QFile::link(path("outside/keep.txt"), path("install/linked-file")));
    QVERIFY(QFile::link(path("nowhere"), path("install/dangling")));

    QVERIFY(removeFolderRecursively(path("install")));
    // Without QDir::System a dangling link would not be listed, and a leftover one would pass as
    // empty.
    QVERIFY(QDir(path("install")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QVERIFY(QFile::exists(path("outside/keep.txt")));
}

void tst_FolderTree::emptyingReportsWhatItCannotDo_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("expected");

    QTest::newRow("missing folder is empty already") << "missing" << true;
    QTest::newRow("a file is not a folder") << "file" << false;
    QTest::newRow("a linked folder is not followed") << "link" << false;
}

void tst_FolderTree::emptyingReportsWhatItCannotDo()
{
    QFETCH(QString, setup);
    QFETCH(bool, expected);

    touch("outside/keep.txt");
    // The "missing" row matches neither branch, so install is never created for it.
    if (setup == QLatin1String("file"))
        touch("install");
    else if (setup == QLatin1String("link"))
        QVERIFY(QFile::link(path("outside"), path("install")));

    QCOMPARE(removeFolderRecursively(path("install")), expected);
    QVERIFY(QFile::exists(path("outside/keep.txt")));
}

QTEST_GUILESS_MAIN(tst_FolderTree)
#include "tst_foldertree.moc"
