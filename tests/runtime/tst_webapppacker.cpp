/*
 * Exercises the packing of a web app, given either as a folder's config.xml or as a .wgt bundle,
 * into a fresh archive for one language. Data rows hold a source tree and the tree expected after
 * packing, both as maps from relative path to content, so entry order never matters in a
 * comparison. The tests write the source below a temporary folder, run the packer with "temp" as
 * its scratch folder, then read the result back through the zip fixture or by unpacking it.
 * Failure cases check that no archive is left behind and that files outside the scratch folder
 * survive.
 */
#include "runtime/BundleUnzip.h"
#include "runtime/WebAppPacker.h"
#include "ZipFixture.h"
#include "runtime/ZipWriter.h"

#include <QTemporaryDir>
#include <QtTest>

using FileMap = QMap<QByteArray, QByteArray>;

class tst_WebAppPacker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void packsFolderForLanguage_data();
    void packsFolderForLanguage();
    void packsUnpackedCopyOfBundle_data();
    void packsUnpackedCopyOfBundle();
    void packedBundleUnpacksToSameTree();
    void refusesBundlesItCannotUnpack();
    void failedPackLeavesNoArchive_data();
    void failedPackLeavesNoArchive();
    void scratchFolderThatCannotBeEmptiedFailsPacking();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void writeFiles(const QString &folder, const FileMap &files) const;

    // Owns the folder behind every path(), so path() may only be called once init() has run.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_WebAppPacker::init()
{
    // Qt Test runs init() before each data row too, so no row sees another's output; replacing the
    // pointer deletes the previous folder and its contents.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_WebAppPacker::writeFiles(const QString &folder, const FileMap &files) const
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString name = QDir(path(folder)).filePath(QString::fromUtf8(it.key()));
        // Keys may hold sub-folders, as in "js/x.js", and opening a file for writing doesn't
        // create its parent folders.
        QVERIFY(QDir().mkpath(QFileInfo(name).absolutePath()));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
}

void tst_WebAppPacker::packsFolderForLanguage_data()
{
    QTest::addColumn<FileMap>("source");
    QTest::addColumn<QString>("language");
    QTest::addColumn<FileMap>("packed");

    const FileMap app{{"config.xml", "<widget/>"}, {"index.html", "hello"}, {"js/x.js", "x"},
                      {"locales/fr/index.html", "bonjour"}, {"locales/de/index.html", "hallo"}};

    // "FR" has to find locales/fr, so index.html becomes "bonjour", while the German page and the
    // locales folder itself are dropped.
    QTest::newRow("language in capitals takes the localized start page")
        << app << "FR" << FileMap{{"config.xml", "<widget/>"}, {"index.html", "bonjour"}, {"js/x.js", "x"}};
    QTest::newRow("language without a sub-folder keeps the default files")
        << app << "en-US" << FileMap{{"config.xml", "<widget/>"}, {"index.html", "hello"}, {"js/x.js", "x"}};
    // Matching is by path ending, not by whole file name: "abx.js" ends with "x.js", so its
    // content "suffix" is packed under the name x.js.
    QTest::newRow("a localized path that merely ends with the name replaces it")
        << FileMap{{"config.xml", "c"}, {"x.js", "plain"}, {"locales/fr/abx.js", "suffix"}}
        << "fr" << FileMap{{"config.xml", "c"}, {"x.js", "suffix"}};
    // The plain file a/locales.txt is dropped along with the a/locales folder, so the exclusion
    // isn't limited to folders or to the top level.
    QTest::newRow("locales at any depth and hidden entries are left out")
        << FileMap{{"config.xml", "c"}, {".hidden", "h"}, {".git/HEAD", "h"}, {"a/locales.txt", "l"},
                   {"a/locales/y.js", "l"}, {"a/kept.js", "k"}}
        << "en-US" << FileMap{{"config.xml", "c"}, {"a/kept.js", "k"}};
    QTest::newRow("locale folder named with a suffix after a dot")
        << FileMap{{"config.xml", "c"}, {"index.html", "hello"}, {"locales/fr.lproj/index.html", "salut"}}
        << "fr" << FileMap{{"config.xml", "c"}, {"index.html", "salut"}};
}

void tst_WebAppPacker::packsFolderForLanguage()
{
    QFETCH(FileMap, source);
    QFETCH(QString, language);
    QFETCH(FileMap, packed);
    writeFiles("app", source);

    const QString bundle = WebAppPacker(path("temp")).scanWebAppFolder(path("app/config.xml"), language);
    // The archive name is fixed and doesn't depend on the source folder or language. Nothing here
    // creates "temp" beforehand.
    QCOMPARE(bundle, QDir(path("temp")).filePath("temp.wgt"));

    const ZipContents contents = readZipFixture(bundle);
    QVERIFY(contents.readable);
    QCOMPARE(contents.files, packed);
    QCOMPARE(contents.comment, QByteArray("Closing"));
    // Method 0 is "stored" in the zip format, so entries have to be written uncompressed.
    QVERIFY(std::all_of(contents.methods.cbegin(), contents.methods.cend(), [](int m) { return m == 0; }));
}

void tst_WebAppPacker::packsUnpackedCopyOfBundle_data()
{
    QTest::addColumn<QString>("bundleName");
    QTest::newRow("lower-case suffix") << "app.wgt";
    QTest::newRow("capital suffix") << "APP.WGT";
}

void tst_WebAppPacker::packsUnpackedCopyOfBundle()
{
    QFETCH(QString, bundleName);
    QVERIFY(writeZipFixture(path(bundleName), {zipEntry("config.xml", "<widget/>"), zipEntry("index.html", "hello"),
                                               zipEntry("locales/fr/index.html", "bonjour")}));

    const QString bundle = WebAppPacker(path("temp")).scanWebAppFolder(path(bundleName), "fr");
    QVERIFY(!bundle.isEmpty());
    QCOMPARE(readZipFixture(bundle).files, (FileMap{{"config.xml", "<widget/>"}, {"index.html", "bonjour"}}));
    // Both the copied bundle and its unpacked tree are expected to stay in the scratch folder
    // after packing.
    QVERIFY(QFile::exists(path("temp/tempunzip.zip")));
    QVERIFY(QFile::exists(path("temp/tempunzip/config.xml")));
}

void tst_WebAppPacker::packedBundleUnpacksToSameTree()
{
    QByteArray big(300000, Qt::Uninitialized);
    // Since 7 is odd, the pattern runs through all 256 byte values before repeating; i = 37 gives
    // 259, stored as 3. Zero bytes are included, so treating the content as text would show up.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    const FileMap app{{"config.xml", "<widget/>"}, {"index.html", "hello"}, {"img/a/b/big.bin", big},
                      {"empty.txt", ""}};
    writeFiles("app", app);

    const QString bundle = WebAppPacker(path("temp")).scanWebAppFolder(path("app/config.xml"), "en-US");
    QCOMPARE(unzipBundle(bundle, path("installed")), 0);
    QDirIterator it(path("installed"), QDir::Files, QDirIterator::Subdirectories);
    FileMap installed;
    while (it.hasNext()) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The path is made relative to the install folder so that it matches the keys of the
        // source map, such as "img/a/b/big.bin".
        installed.insert(QDir(path("installed")).relativeFilePath(f.fileName()).toUtf8(), f.readAll());
    }
    QCOMPARE(installed, app);
}

void tst_WebAppPacker::refusesBundlesItCannotUnpack()
{
    QFile text(path("plain.wgt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a zip");
    text.close();

    // Must come before the call that logs it; the test also fails if this message never appears.
    QTest::ignoreMessage(QtDebugMsg, "cannot unzip");
    QVERIFY(WebAppPacker(path("temp")).scanWebAppFolder(path("plain.wgt"), "en-US").isEmpty());
    QVERIFY(!QFile::exists(path("temp/temp.wgt")));
}

void tst_WebAppPacker::failedPackLeavesNoArchive_data()
{
    QTest::addColumn<QStringList>("relative");
    QTest::addColumn<QString>("archive");

    // The missing file sits between two existing ones, so the failure has to undo an archive that
    // may already have been started.
    QTest::newRow("a listed file is missing")
        << QStringList{"index.html", "missing.js", "config.xml"} << "temp.wgt";
    QTest::newRow("archive folder does not exist")
        << QStringList{"index.html"} << "no/such/folder/temp.wgt";
}

void tst_WebAppPacker::failedPackLeavesNoArchive()
{
    QFETCH(QStringList, relative);
    QFETCH(QString, archive);
    writeFiles("app", FileMap{{"config.xml", "c"}, {"index.html", "i"}});

    ZipWriter writer;
    // Calls the writer directly, because the file list has to name a file that isn't on disk.
    QVERIFY(!writer.zipFolder(path("app"), relative, QStringList(), path(archive)));
    QVERIFY(!QFile::exists(path(archive)));
}

void tst_WebAppPacker::scratchFolderThatCannotBeEmptiedFailsPacking()
{
    writeFiles("elsewhere", FileMap{{"keep.txt", "keep"}});
    QVERIFY(QDir().mkpath(path("temp")));
    // The unpack folder is made a link to a folder outside "temp". Packing has to fail without
    // emptying the link's target, which would lose keep.txt, or unpacking config.xml into it.
    QVERIFY(QFile::link(path("elsewhere"), path("temp/tempunzip")));
    QVERIFY(writeZipFixture(path("app.wgt"), {zipEntry("config.xml", "<widget/>")}));

    QVERIFY(WebAppPacker(path("temp")).scanWebAppFolder(path("app.wgt"), "en-US").isEmpty());
    QVERIFY(QFile::exists(path("elsewhere/keep.txt")));
    QVERIFY(!QFile::exists(path("elsewhere/config.xml")));
}

QTEST_GUILESS_MAIN(tst_WebAppPacker)
#include "tst_webapppacker.moc"
