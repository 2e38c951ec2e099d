/*
 * Checks the file helpers on real files: size texts, the choice of the download folder, the stored
 * upload path, recursive deletion, the temporary upload folder and the backup of a database.
 * Several of them keep their state in the StorageManager settings and in the home folder's
 * Downloads, so init() resets both before every test function and data row. Tests with files of
 * their own work in a QTemporaryDir, which is deleted at the end of its scope.
 */
#include "core/FileHelpers.h"

#include "core/Constants.h"
#include "core/FileBackup.h"
#include "core/StorageManager.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// True only if the whole content was accepted. The file is closed on return, so its bytes are on
// disk for the next step. Missing parent folders are not created; the result is then false.
bool writeFile(const QString &path, const QByteArray &content = QByteArrayLiteral("x"))
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Reads the setting directly from the store, so a test can tell what was saved from what a helper
// merely returned.
QString storedSetting(const QString &key)
{
    return StorageManager::instance()->get(QString(gSettingsGroup), key).toString();
}

} // namespace

class tst_FileHelpers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fileSize_data();
    void fileSize();
    void downloadDirectory_data();
    void downloadDirectory();
    void uploadPathRoundTrip();
    void removeDirRecursively_data();
    void removeDirRecursively();
    void removeDirFollowsNoLink();
    void prepareTempUploadDir();
    void prepareTempUploadDirReportsFailure();
    void aDatabaseBackupKeepsItsWrites();

private:
    QString defaultDownloadFolder() const;
};

void tst_FileHelpers::init()
{
    QVERIFY(StorageManager::instance());
    StorageManager::instance()->set(QString(gSettingsGroup), QStringLiteral("downloadDirectoryPath"), QString());
    StorageManager::instance()->set(QString(gSettingsGroup), QStringLiteral("fileUploadPath"), QString());
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QStringLiteral("/Downloads");
    // Deletes the entire Downloads folder of the home directory the process sees, so run this with
    // a home that holds nothing worth keeping. The QFile::remove() after it handles the rows that
    // put a plain file under that name.
    QDir(downloads).removeRecursively();
    QFile::remove(downloads);
}

QString tst_FileHelpers::defaultDownloadFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QStringLiteral("/Downloads/Kordane_Downloads");
}

void tst_FileHelpers::fileSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0.00" << "0.00bytes";
    QTest::newRow("bytes") << qint64(512) << "512.00" << "512.00bytes";
    QTest::newRow("just below a kilobyte") << qint64(1023) << "1023.00" << "1023.00bytes";
    QTest::newRow("one kilobyte") << qint64(1024) << "1.00" << "1.00KB";
    QTest::newRow("one and a half kilobytes") << qint64(1536) << "1.50" << "1.50KB";
    // The unit is chosen from the byte count before rounding: 1048575 / 1024 = 1023.999, which
    // rounds to 1024.00 but remains KB, as the count is below 1048576.
    QTest::newRow("just below a megabyte") << qint64(1048575) << "1024.00" << "1024.00KB";
    QTest::newRow("one megabyte") << qint64(1048576) << "1.00" << "1.00MB";
    QTest::newRow("one and a half megabytes") << qint64(1572864) << "1.50" << "1.50MB";
    QTest::newRow("upload limit") << qint64(5242880) << "5.00" << "5.00MB";
}

void tst_FileHelpers::fileSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, value);
    QFETCH(QString, text);
    // The value is the bare number with two decimals, even for bytes; the text is the same number
    // with the unit directly behind it.
    QCOMPARE(fileSizeValue(bytes), value);
    QCOMPARE(fileSizeText(bytes), text);
}

void tst_FileHelpers::downloadDirectory_data()
{
    // "stored" and "expected" hold labels, not paths, because the temporary folder has no name
    // until the test runs. Any non-empty "stored" saves the custom folder; "expected" selects the
    // branch of checks below.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("storedExists");
    QTest::addColumn<bool>("defaultBlocked");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing stored") << "" << false << false << "default";
    QTest::newRow("stored folder exists") << "custom" << true << false << "custom";
    QTest::newRow("stored folder gone") << "custom" << false << false << "default";
    // With the default out of reach, the stored path is returned although its folder does not
    // exist.
    QTest::newRow("default cannot be made") << "custom" << false << true << "custom";
    QTest::newRow("nothing stored, default cannot be made") << "" << false << true << "";
}

void tst_FileHelpers::downloadDirectory()
{
    QFETCH(QString, stored);
    QFETCH(bool, storedExists);
    QFETCH(bool, defaultBlocked);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString custom = dir.filePath(QStringLiteral("mine"));
    if (storedExists)
        QVERIFY(QDir().mkpath(custom));
    if (!stored.isEmpty())
        setDownloadDirectoryPath(custom);
    // A plain file named Downloads stops the default folder from being created below it.
    if (defaultBlocked)
        QVERIFY(writeFile(QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QStringLiteral("/Downloads")));

    const QString path = downloadDirectoryPath();
    if (expected == QLatin1String("default")) {
        QCOMPARE(path, defaultDownloadFolder());
        QVERIFY(QFileInfo(path).isDir());
        // Falling back also saves the choice: in the row "stored folder gone" the default replaces
        // the custom path in the settings.
        QCOMPARE(storedSetting(QStringLiteral("downloadDirectoryPath")), path);
    } else if (expected == QLatin1String("custom")) {
        QCOMPARE(path, custom);
        QCOMPARE(storedSetting(QStringLiteral("downloadDirectoryPath")), custom);
    } else {
        QVERIFY(path.isEmpty());
    }
    QCOMPARE(downloadsFolderName(), QStringLiteral("Kordane_Downloads"));
}

void tst_FileHelpers::uploadPathRoundTrip()
{
    // Empty because init() has cleared the setting.
    QCOMPARE(fileUploadPath(), QString());
    setFileUploadPath(QStringLiteral("/tmp/somewhere"));
    QCOMPARE(fileUploadPath(), QStringLiteral("/tmp/somewhere"));
}

void tst_FileHelpers::removeDirRecursively_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("empty folder") << QStringList() << QStringList();
    QTest::newRow("files and folders") << QStringList{"a.txt", "sub/b.txt", "sub/deeper/c.txt"}
                                       << QStringList{"sub/deeper", "empty"};
    // QDir leaves hidden entries out of a listing unless asked for them, and a folder that still
    // holds one cannot be removed.
    QTest::newRow("hidden entries") << QStringList{".hidden", "sub/.also-hidden", ".dotfolder/x"}
                                    << QStringList{".dotfolder", "sub"};
}

void tst_FileHelpers::removeDirRecursively()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("root"));
    QVERIFY(QDir().mkpath(root));
    // The folders come first, since writeFile() creates none. "sub/deeper" also makes "sub".
    for (const QString &folder : folders)
        QVERIFY(QDir(root).mkpath(folder));
    for (const QString &file : files)
        QVERIFY(writeFile(root + QLatin1Char('/') + file));
    // The "::" is needed: inside the class the plain name means the test function.
    QVERIFY(::removeDirRecursively(root));
    QVERIFY(!QFileInfo::exists(root));
    // The folder is gone by now, and a missing folder counts as failure.
    QVERIFY(!::removeDirRecursively(root));
}

// Deletes a tree that contains links to a folder, to a file and to nothing. Each link must go
// while keep.txt, which two of them lead to, survives; a removal that descended into "to-folder"
// would delete it.
void tst_FileHelpers::removeDirFollowsNoLink()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(writeFile(outside + QStringLiteral("/keep.txt")));
    const QString root = dir.filePath(QStringLiteral("root"));
    QVERIFY(QDir().mkpath(root));
    QVERIFY(QFile::link(outside, root + QStringLiteral("/to-folder")));
    QVERIFY(QFile::link(outside + QStringLiteral("/keep.txt"), root + QStringLiteral("/to-file")));
    // A dangling link is easily missed: exists() follows it and says false, yet the entry keeps
    // its folder from being removed.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), root + QStringLiteral("/.dangling")));

    QVERIFY(::removeDirRecursively(root));
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));

    // A link given as the folder itself is unlinked, its target stays.
    const QString link = dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(outside, link));
    QVERIFY(::removeDirRecursively(link));
    // isSymLink() asks about the link itself, whereas exists() would judge its target.
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));

    // A plain file is no folder.
    QVERIFY(!::removeDirRecursively(outside + QStringLiteral("/keep.txt")));
}

void tst_FileHelpers::prepareTempUploadDir()
{
    const QString folder = tempUploadFolder();
    QCOMPARE(folder, gTempFolder() + QStringLiteral("/TempFileUpload"));
    QVERIFY(::prepareTempUploadDir());
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(fileUploadPath(), folder);

    QVERIFY(writeFile(folder + QStringLiteral("/upload.png")));
    QVERIFY(writeFile(folder + QStringLiteral("/.partial")));
    // A second call must empty the folder it finds, so leftovers of an earlier upload do not stay.
    QVERIFY(::prepareTempUploadDir());
    QVERIFY(QFileInfo(folder).isDir());
    // Without QDir::Hidden a remaining ".partial" would go unseen.
    QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

void tst_FileHelpers::prepareTempUploadDirReportsFailure()
{
    const QString folder = tempUploadFolder();
    // removeDirRecursively() returns false for a missing folder, so the second condition accepts
    // that case.
    QVERIFY(::removeDirRecursively(folder) || !QFileInfo::exists(folder));
    // A plain file now occupies the folder's name, so the folder cannot be made. Once it is
    // removed, the last call has to succeed again.
    QVERIFY(writeFile(folder));
    QVERIFY(!::prepareTempUploadDir());
    QVERIFY(QFile::remove(folder));
    QVERIFY(::prepareTempUploadDir());
}

// Builds the files of a crashed SQLite database, moves them to a backup and opens both names
// again. Every connection lives in a block of its own, because QSqlDatabase::removeDatabase()
// expects that no database or query object still uses the connection.
void tst_FileHelpers::aDatabaseBackupKeepsItsWrites()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString live = folder.filePath(QStringLiteral("live.db"));
    const QString crashed = folder.filePath(QStringLiteral("kordane.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("live"));
        db.setDatabaseName(live);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        // With automatic checkpoints off, the table and its row stay in the "-wal" file and are
        // not moved into live.db.
        QVERIFY(query.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE kept (value TEXT)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO kept VALUES ('written')")));
        // The files as a crash leaves them: the writes are still in the log beside the database.
        QVERIFY(QFile::copy(live, crashed));
        QVERIFY(QFile::copy(live + QStringLiteral("-wal"), crashed + QStringLiteral("-wal")));
        // Must follow the copies: when the last connection closes, SQLite writes the log into the
        // database and deletes it.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("live"));

    // SQLite finds the log by the database's name, so kordane.db-wal has to move along with
    // kordane.db. Otherwise the backup lacks its writes and the old log lies beside the new
    // database.
    const QString backup = moveToNumberedBackup(crashed, 3);
    QCOMPARE(backup, crashed + QStringLiteral(".bak"));
    // A new database of the old name, as the store makes it, starts empty
    // and leaves the backup whole.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fresh"));
        db.setDatabaseName(crashed);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && query.next());
        // sqlite_master lists the tables, so 0 means that nothing of the old database came
        // through.
        QCOMPARE(query.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fresh"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backup"));
        db.setDatabaseName(backup);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The CREATE TABLE was only in the log too. A backup without it fails already at this
        // query, and the message shows SQLite's reason.
        QVERIFY2(query.exec(QStringLiteral("SELECT value FROM kept")) && query.next(),
                 qPrintable(query.lastError().text()));
        QCOMPARE(query.value(0).toString(), QStringLiteral("written"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("backup"));
}

QTEST_GUILESS_MAIN(tst_FileHelpers)
#include "tst_filehelpers.moc"
