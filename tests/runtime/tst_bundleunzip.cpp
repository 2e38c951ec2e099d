/*
 * Runs unzipBundle() on small archives made by writeZipFixture() and checks both its result, 0 or
 * -1, and what lies on disk afterwards. init() makes a new temporary folder before each test
 * function and each data row, so the archive, the out folder and a file that escaped from it all
 * lie under m_dir. Several refusal tests compare allFiles() with the archive's name alone, which
 * shows that no file was unpacked, neither into out nor beside it.
 */
#include "runtime/BundleUnzip.h"
#include "runtime/ZipDirectory.h"
#include "tests/runtime/ZipFixture.h"

#include <QTemporaryDir>
#include <QtTest>

// QtTest keeps the values of a data column by meta type, so the vector has to be declared before
// addColumn() and QFETCH can use it.
Q_DECLARE_METATYPE(QVector<ZipFixtureEntry>)

class tst_BundleUnzip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void unpacksTree();
    void keepsLongAndNonAsciiNames();
    void refusesHostileEntries_data();
    void refusesHostileEntries();
    void refusesDamagedData_data();
    void refusesDamagedData();
    void refusesEncryptedEntries_data();
    void refusesEncryptedEntries();
    void refusesUnreadableArchives_data();
    void refusesUnreadableArchives();
    void capsUnpackedSize_data();
    void capsUnpackedSize();
    void neverWritesThroughLinks();

private:
    QString file(const QString &name) const { return m_dir->filePath(name); }
    // Gives "<missing>" when the file cannot be opened, so that comparing with empty content, as
    // for out/empty.txt, fails if the file was not written at all.
    static QByteArray contentOf(const QString &path);
    // Every file under the test folder, relative to it.
    QStringList allFiles() const;

    // Replaced by init(); the former QTemporaryDir is destroyed then and removes its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QByteArray tst_BundleUnzip::contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList tst_BundleUnzip::allFiles() const
{
    QStringList files;
    // Hidden files are listed too, but folders are not: an out folder that was created and left
    // empty does not show in the result.
    QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(m_dir->path()).relativeFilePath(it.next()));
    // QDirIterator promises no order, so the list is sorted to make comparisons stable.
    files.sort();
    return files;
}

void tst_BundleUnzip::initTestCase()
{
    // A refused archive is told in the runtime's debug output, off by default.
    QLoggingCategory::setFilterRules(QStringLiteral("kordane.runtime.debug=true"));
}

void tst_BundleUnzip::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_BundleUnzip::unpacksTree()
{
    ZipFixtureEntry deflated = zipEntry("js/app.js", QByteArray(70000, 'j'));
    deflated.deflate = true;
    QVERIFY(writeZipFixture(file("app.wgt"), {zipEntry("images/"), zipEntry("images/logo.png", "PNG"),
                                               zipEntry("config.xml", "<widget/>"), deflated,
                                               zipEntry("empty.txt"), zipEntry("twice.txt", "first"),
                                               zipEntry("twice.txt", "second")}));

    QCOMPARE(unzipBundle(file("app.wgt"), file("out")), 0);
    // A name given twice keeps the content written last, as in archive order.
    QCOMPARE(contentOf(file("out/twice.txt")), QByteArray("second"));
    QCOMPARE(contentOf(file("out/images/logo.png")), QByteArray("PNG"));
    QCOMPARE(contentOf(file("out/config.xml")), QByteArray("<widget/>"));
    QCOMPARE(contentOf(file("out/js/app.js")), QByteArray(70000, 'j'));
    QCOMPARE(contentOf(file("out/empty.txt")), QByteArray());
}

void tst_BundleUnzip::keepsLongAndNonAsciiNames()
{
    // The two segments are 200 and 205 bytes long, within the usual limit of 255 for one file
    // name, while the whole entry name comes to 406 bytes.
    const QByteArray longName = QByteArray(200, 'd') + '/' + QByteArray(200, 'f') + ".html";
    const QByteArray accented = QStringLiteral("caf\u00e9/men\u00fc.html").toUtf8();
    QVERIFY(writeZipFixture(file("app.wgt"), {zipEntry(longName, "long"), zipEntry(accented, "accented")}));

    QCOMPARE(unzipBundle(file("app.wgt"), file("out")), 0);
    QCOMPARE(contentOf(file("out/") + QString::fromUtf8(longName)), QByteArray("long"));
    QCOMPARE(contentOf(file("out/") + QString::fromUtf8(accented)), QByteArray("accented"));
}

void tst_BundleUnzip::refusesHostileEntries_data()
{
    QTest::addColumn<QByteArray>("hostileName");

    // Taken from the out folder, both parent names lead to the test folder itself:
    // out/js/../../escaped.js climbs past js and past out. A file written there would appear in
    // allFiles().
    QTest::newRow("parent segment") << QByteArray("../escaped.js");
    QTest::newRow("parent segments deeper") << QByteArray("js/../../escaped.js");
    // The test replaces <dir> with the temporary folder, whose path is known only at run time. An
    // absolute name that got through would thus also land where allFiles() looks.
    QTest::newRow("absolute") << QByteArray("<dir>/escaped.js");
    QTest::newRow("drive letter") << QByteArray("C:/escaped.js");
    QTest::newRow("backslash parent") << QByteArray("..\\escaped.js");
}

void tst_BundleUnzip::refusesHostileEntries()
{
    QFETCH(QByteArray, hostileName);
    hostileName.replace("<dir>", QFile::encodeName(m_dir->path()));
    QVERIFY(writeZipFixture(file("evil.wgt"), {zipEntry("config.xml", "<widget/>"),
                                               zipEntry(hostileName, "pwned")}));

    QCOMPARE(unzipBundle(file("evil.wgt"), file("out")), -1);
    // Names are checked before anything is written, so not even the honest entry lands.
    QCOMPARE(allFiles(), QStringList{"evil.wgt"});
}

void tst_BundleUnzip::refusesDamagedData_data()
{
    QTest::addColumn<QVector<ZipFixtureEntry>>("entries");

    ZipFixtureEntry badCrc = zipEntry("index.html", "<html>hello</html>");
    badCrc.crc = 0x12345678;
    QTest::newRow("wrong check value") << QVector<ZipFixtureEntry>{badCrc};

    ZipFixtureEntry shortData = zipEntry("index.html", "tiny");
    // Four bytes of data stand against a declared 50 MiB; the next row is the reverse, 4096 bytes
    // against a declared 10.
    shortData.declaredSize = 50 * 1024 * 1024;
    QTest::newRow("declared size far above the data") << QVector<ZipFixtureEntry>{shortData};

    ZipFixtureEntry longData = zipEntry("index.html", QByteArray(4096, 'x'));
    longData.declaredSize = 10;
    QTest::newRow("declared size below the data") << QVector<ZipFixtureEntry>{longData};
}

void tst_BundleUnzip::refusesDamagedData()
{
    QFETCH(QVector<ZipFixtureEntry>, entries);
    // A sound entry comes first, so an unpacker that wrote entries as it read them would leave
    // config.xml behind and fail the last check.
    entries.prepend(zipEntry("config.xml", "<widget/>"));
    QVERIFY(writeZipFixture(file("bad.wgt"), entries));
    QCOMPARE(unzipBundle(file("bad.wgt"), file("out")), -1);
    // Damaged data is found before anything is written.
    QCOMPARE(allFiles(), QStringList{"bad.wgt"});
}

void tst_BundleUnzip::refusesEncryptedEntries_data()
{
    QTest::addColumn<bool>("deflate");
    QTest::addColumn<QByteArray>("password"); // empty: only the entry's flag says it is encrypted

    QTest::newRow("stored, encrypted") << false << QByteArray("secret");
    QTest::newRow("deflated, encrypted") << true << QByteArray("secret");
    QTest::newRow("plain bytes under the flag") << false << QByteArray();
}

// There is no password to read an encrypted entry with: its bytes are never
// unpacked as the app's, and the user is told which entry it is.
void tst_BundleUnzip::refusesEncryptedEntries()
{
    QFETCH(bool, deflate);
    QFETCH(QByteArray, password);
    ZipFixtureEntry locked = zipEntry("locked.js", QByteArray(3000, 'p'));
    locked.deflate = deflate;
    locked.password = password;
    QVERIFY(writeZipFixture(file("app.wgt"), {zipEntry("config.xml", "<widget/>"), locked}));
    // Without a password the data is plain, and the archive is patched afterwards so that just its
    // flags call the entry encrypted.
    if (password.isEmpty()) {
        // The flag in the local header and in the directory entry of the second entry.
        QByteArray zip = contentOf(file("app.wgt"));
        for (const QByteArray &signature : {QByteArray("PK\x03\x04"), QByteArray("PK\x01\x02")}) {
            // The inner search finds the signature belonging to config.xml, and starting one byte
            // further finds the next one, which belongs to locked.js.
            const int at = zip.indexOf(signature, zip.indexOf(signature) + 1);
            QVERIFY(at > 0);
            // In the ZIP format the flags lie 6 bytes into a local header and 8 bytes into a
            // directory entry, which has one more two-byte field ahead of them. Bit 0 of the lower
            // byte marks encryption; the bits already set are kept.
            const int flag = at + (signature.endsWith('\x04') ? 6 : 8);
            zip[flag] = char(zip.at(flag) | 1);
        }
        // Closed at the end of this block, which puts the patched bytes on disk before the archive
        // is read again.
        QFile out(file("app.wgt"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(zip);
    }

    // The refusal is checked at two levels: here in the directory reader, then through
    // unzipBundle(), whose last argument receives the text. Both texts must give the reason and
    // the entry's name.
    const ZipDirectory directory = readZipDirectory(file("app.wgt"), 100);
    QCOMPARE(directory.status, ZipDirectory::Status::Refused);
    QVERIFY2(directory.problem.contains(QLatin1String("encrypted")) && directory.problem.contains(QLatin1String("locked.js")),
             qPrintable(directory.problem));

    QString problem;
    QCOMPARE(unzipBundle(file("app.wgt"), file("out"), gMaxUnpackedBundleBytes, &problem), -1);
    QVERIFY2(problem.contains(QLatin1String("encrypted")) && problem.contains(QLatin1String("locked.js")),
             qPrintable(problem));
    QCOMPARE(allFiles(), QStringList{"app.wgt"});
}

void tst_BundleUnzip::refusesUnreadableArchives_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all

    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("not a zip") << QByteArray("<widget>this is plain text</widget>\n");
    // The words cut and garble are not file content but markers: the test builds a sound archive
    // for them and damages it.
    QTest::newRow("half-written zip") << QByteArray("cut");
    QTest::newRow("damaged deflate stream") << QByteArray("garble");
}

void tst_BundleUnzip::refusesUnreadableArchives()
{
    QFETCH(QByteArray, bytes);
    if (!bytes.isEmpty()) {
        // The garbling below counts on the 10 bytes of the name index.html. It starts 2 bytes into
        // the deflated data and changes 10 bytes, so the headers stay whole and the damage is in
        // the stream itself.
        ZipFixtureEntry entry = zipEntry("index.html", QByteArray(20000, 'a') + QByteArray(20000, 'b'));
        entry.deflate = true;
        QVERIFY(writeZipFixture(file("good.zip"), {entry}));
        QByteArray zip = contentOf(file("good.zip"));
        if (bytes == "cut") {
            // Dropping the last third takes away the closing record of the ZIP format, through
            // which a reader finds the directory.
            zip.chop(zip.size() / 3);
            bytes = zip;
        } else if (bytes == "garble") {
            // The stored data starts after the 30-byte local header and the name.
            for (int i = 30 + 10 + 2; i < 30 + 10 + 12; ++i)
                zip[i] = char(zip[i] ^ 0x5a);
            bytes = zip;
        }
        // Not reached for the missing file row, so app.wgt does not exist there.
        QFile out(file("app.wgt"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // Must come before the call. QtTest fails the test if the announced message does not appear,
    // so this also checks that the refusal is logged, which needs the filter rule set in
    // initTestCase().
    QTest::ignoreMessage(QtDebugMsg, "cannot unzip");
    QCOMPARE(unzipBundle(file("app.wgt"), file("out")), -1);
}

void tst_BundleUnzip::capsUnpackedSize_data()
{
    QTest::addColumn<QVector<ZipFixtureEntry>>("entries");

    // 8 MiB of equal bytes deflate to a small archive but unpack to eight times the 1 MiB limit
    // used for this row.
    ZipFixtureEntry bomb = zipEntry("bomb.bin", QByteArray(8 * 1024 * 1024, '\0'));
    bomb.deflate = true;
    QTest::newRow("one deflated bomb") << QVector<ZipFixtureEntry>{bomb};

    // One part of 600 KiB stays below the 1 MiB limit, but two make 1200 KiB, so the limit has to
    // hold for the sum and not entry by entry.
    QVector<ZipFixtureEntry> many;
    for (int i = 0; i < 3; ++i) {
        ZipFixtureEntry part = zipEntry("part" + QByteArray::number(i), QByteArray(600 * 1024, 'p'));
        part.deflate = true;
        many.append(part);
    }
    QTest::newRow("many entries adding up") << many;

    ZipFixtureEntry huge = zipEntry("huge.bin", "small");
    // This is 3221225472 bytes, more than a signed 32-bit number can hold; the 64-bit constant
    // keeps the shift itself from overflowing.
    huge.declaredSize = Q_INT64_C(3) << 30;
    QTest::newRow("declared size of 3 GiB") << QVector<ZipFixtureEntry>{huge};
}

void tst_BundleUnzip::capsUnpackedSize()
{
    QFETCH(QVector<ZipFixtureEntry>, entries);
    QVERIFY(writeZipFixture(file("bomb.wgt"), entries));

    // A first entry with a declared size is tried against gMaxUnpackedBundleBytes, the others
    // against 1 MiB, which their real content exceeds.
    const qint64 limit = entries.first().declaredSize > 0 ? gMaxUnpackedBundleBytes : 1024 * 1024;
    QCOMPARE(unzipBundle(file("bomb.wgt"), file("out"), limit), -1);
    QCOMPARE(allFiles(), QStringList{"bomb.wgt"});
}

void tst_BundleUnzip::neverWritesThroughLinks()
{
    QVERIFY(QDir().mkpath(file("outside")));
    QVERIFY(QDir().mkpath(file("out")));
    // out/js is a link to the outside folder. The entry name js/app.js has nothing wrong with it,
    // so the refusal has to come from looking at what already exists on disk.
    QVERIFY(QFile::link(file("outside"), file("out/js")));
    QVERIFY(writeZipFixture(file("app.wgt"), {zipEntry("js/app.js", "pwned")}));

    QCOMPARE(unzipBundle(file("app.wgt"), file("out")), -1);
    QVERIFY(!QFile::exists(file("outside/app.js")));
}

QTEST_GUILESS_MAIN(tst_BundleUnzip)
#include "tst_bundleunzip.moc"
