/*
 * Exercises the settings store, which keeps each group of keys in its own table of one SQLite
 * file. The tests share the single object that StorageManager::instance() returns, and both that
 * object and its tables outlast each test, so the order of the tests matters. Most checks write
 * through the store and read back through it; some run the sqlite3 program on the same file to see
 * what has really been committed. Failures are checked by return values, by the recorded message
 * boxes and by the log.
 */
#include "core/Constants.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "tests/common/OutsideProcess.h"
#include "widgets/ScriptedDialogs.h"
#include "core/StorageManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Runs sqlite3 as a separate process, which sees only what the store has committed. A failure
// comes back as text instead of ending the test, so a comparison that fails shows the reason.
QByteArray sqlite(const QString &database, const QString &statement)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {database, statement});
    if (!process.waitForFinished(kOutsideProcessWaitMs) || process.exitCode() != 0)
        return "sqlite3 failed: " + process.readAllStandardError();
    return process.readAllStandardOutput();
}

// A file that cannot be opened reads as empty, so a log that does not exist yet counts as 0 bytes.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed on return, so its bytes are written out before the caller lets the store or
// the log open it.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

class tst_StorageManager : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: the store is a process-wide object that stays once opened.
    void unopenedAndUnusableFilesAreTold();
    void tableName_data();
    void tableName();
    void setAndGet();
    void emptyValues();
    void emptyKeyOrTable();
    void missingTable();
    void namesThatShareATable();
    void clearing();
    void sqlSeenFromOutside();
    void batchedWritesReachTheFileTogether();
    void failedWritesAreToldAndLogged_data();
    void failedWritesAreToldAndLogged();
};

void tst_StorageManager::unopenedAndUnusableFilesAreTold()
{
    ScriptedDialogs dialogs;
    const QString data = Platform::dataFolder();
    // The data folder's path ends in a separator, so adding ".." and cleaning gives its parent:
    // "/a/b/" becomes "/a/b/.." and then "/a".
    const QString orvel = QDir::cleanPath(data + QStringLiteral(".."));

    // A data folder that cannot be made: a file stands where it belongs.
    QVERIFY(QDir().mkpath(QFileInfo(orvel).path()));
    // This needs a data location where the folder does not exist yet, since a directory of that
    // name could not be opened for writing.
    writeFile(orvel, "not a folder");
    QVERIFY(!StorageManager::instance());
    // The second failure must again return null but not tell the user again: the count below stays
    // at 1.
    QVERIFY(!StorageManager::instance());
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).icon, QMessageBox::Warning);
    QCOMPARE(dialogs.requests().at(0).title, QStringLiteral("DB ERROR"));
    QVERIFY(dialogs.requests().at(0).text.startsWith(QStringLiteral("Kordane might not work due to error: ")));
    QCOMPARE(readAll(orvel), QByteArray("not a folder"));
    QVERIFY(QFile::remove(orvel));

    // A "kordane.db" that is no database is set aside, the user is told
    // where, and a store starts afresh; its neighbours are not touched.
    QVERIFY(QDir().mkpath(data));
    // An SQLite file starts with a fixed header, which a run of 'x' bytes does not have, so SQLite
    // cannot take this for a database.
    const QByteArray garbage(4096, 'x');
    writeFile(data + QStringLiteral("kordane.db"), garbage);
    writeFile(data + QStringLiteral("cookies.ini"), "keep me");
    // The earlier failures must not stick: once the obstacle is gone, the same call opens a store,
    // and from then on it returns that same object.
    StorageManager *store = StorageManager::instance();
    QVERIFY(store);
    QCOMPARE(StorageManager::instance(), store);
    QCOMPARE(store->dbFilePath(), data + QStringLiteral("kordane.db"));
    // This message may appear only after instance() has returned, so the check keeps the event
    // loop running until it arrives or the wait runs out.
    QTRY_COMPARE(dialogs.requests().size(), 2);
    QCOMPARE(dialogs.requests().at(1).icon, QMessageBox::Warning);
    QCOMPARE(dialogs.requests().at(1).title, QStringLiteral("Settings"));
    QCOMPARE(dialogs.requests().at(1).text,
             QStringLiteral("The settings file could not be used (it is damaged). It was moved to %1, and the "
                            "settings start from their defaults.")
                 .arg(QDir::toNativeSeparators(data + QStringLiteral("kordane.db.bak"))));
    QCOMPARE(readAll(data + QStringLiteral("kordane.db.bak")), garbage);
    QCOMPARE(readAll(data + QStringLiteral("cookies.ini")), QByteArray("keep me"));
    QVERIFY(store->set(QStringLiteral("afresh"), QStringLiteral("k"), QStringLiteral("kept")));
    QCOMPARE(store->get(QStringLiteral("afresh"), QStringLiteral("k")).toString(), QStringLiteral("kept"));
    QCOMPARE(dialogs.requests().size(), 2);
}

void tst_StorageManager::tableName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");

    // A table name is "widget" followed by the given name, with an underscore for each character
    // that is not an ASCII letter or digit. Case is kept.
    QTest::newRow("settings group") << QString(gSettingsGroup) << QStringLiteral("widgetcom_orvel_torvaline_settings");
    QTest::newRow("path") << QStringLiteral("/home/u/app/config.xmlLocal")
                          << QStringLiteral("widget_home_u_app_config_xmlLocal");
    QTest::newRow("Latin-1 letter") << QStringLiteral("caf\u00e9") << QStringLiteral("widgetcaf_");
    // Replacement goes by UTF-16 unit: the first character outside Latin-1 is one unit and the
    // emoji is a surrogate pair, which makes three underscores.
    QTest::newRow("outside Latin-1") << QStringLiteral("a\u4e2d\U0001F600b") << QStringLiteral("widgeta___b");
    // No quote, blank or semicolon survives, so the result can stand in an SQL statement as a
    // plain identifier.
    QTest::newRow("quote and blank") << QStringLiteral("x' OR 1=1; --") << QStringLiteral("widgetx__OR_1_1____");
    QTest::newRow("empty") << QString() << QStringLiteral("widget");
}

void tst_StorageManager::tableName()
{
    QFETCH(QString, name);
    QFETCH(QString, table);
    QCOMPARE(StorageManager::tableName(name), table);
}

void tst_StorageManager::setAndGet()
{
    StorageManager *store = StorageManager::instance();
    QVERIFY(store);
    QVERIFY(!store->isSettingsPresent(QStringLiteral("first")));
    QVERIFY(store->set(QStringLiteral("first"), QStringLiteral("platform"), QStringLiteral("Veskline Local")));
    QVERIFY(store->isSettingsPresent(QStringLiteral("first")));
    QCOMPARE(store->get(QStringLiteral("first"), QStringLiteral("platform")).toString(),
             QStringLiteral("Veskline Local"));
    QVERIFY(store->set(QStringLiteral("first"), QStringLiteral("platform"), QStringLiteral("Other")));
    // The number comes back as the text "1", as the getAll comparison below shows, because values
    // are kept in a text column.
    QVERIFY(store->set(QStringLiteral("first"), QStringLiteral("touch"), 1));
    QCOMPARE(store->get(QStringLiteral("first"), QStringLiteral("platform")).toString(), QStringLiteral("Other"));
    // The value it already holds: nothing is written.
    const QDateTime written = QFileInfo(store->dbFilePath()).lastModified();
    QVERIFY(store->set(QStringLiteral("first"), QStringLiteral("platform"), QStringLiteral("Other")));
    QCOMPARE(QFileInfo(store->dbFilePath()).lastModified(), written);
    const QVariantMap all = store->getAll(QStringLiteral("first"));
    QCOMPARE(all, (QVariantMap{{QStringLiteral("platform"), QStringLiteral("Other")},
                               {QStringLiteral("touch"), QStringLiteral("1")}}));
}

void tst_StorageManager::emptyValues()
{
    StorageManager *store = StorageManager::instance();
    // An empty value means removal. With nothing to remove the call returns false, and it must not
    // create the table as a side effect.
    QVERIFY(!store->set(QStringLiteral("empties"), QStringLiteral("k"), QString()));
    QVERIFY(!store->isSettingsPresent(QStringLiteral("empties")));

    QVERIFY(store->set(QStringLiteral("empties"), QStringLiteral("k"), QStringLiteral("v")));
    // Here the key exists, so the same call succeeds and takes the row away. A later get returns
    // an invalid QVariant, not an empty string.
    QVERIFY(store->set(QStringLiteral("empties"), QStringLiteral("k"), QString()));
    QVERIFY(!store->get(QStringLiteral("empties"), QStringLiteral("k")).isValid());
    QVERIFY(store->getAll(QStringLiteral("empties")).isEmpty());
}

void tst_StorageManager::emptyKeyOrTable()
{
    StorageManager *store = StorageManager::instance();
    QVERIFY(!store->set(QStringLiteral("t"), QString(), QStringLiteral("v")));
    QVERIFY(!store->set(QString(), QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY(!store->get(QString(), QStringLiteral("k")).isValid());
    QVERIFY(!store->isSettingsPresent(QString()));
    // The refused write with an empty key must not have left an empty table "t" behind.
    QVERIFY(!store->isSettingsPresent(QStringLiteral("t")));
    QVERIFY(!store->isSettingsPresent(QStringLiteral("")));
}

void tst_StorageManager::missingTable()
{
    StorageManager *store = StorageManager::instance();
    QVERIFY(!store->get(QStringLiteral("never.written"), QStringLiteral("k")).isValid());
    QVERIFY(store->getAll(QStringLiteral("never.written")).isEmpty());
    // Clearing reports false when there is no table, unlike the clearing of an existing one in the
    // test below.
    QVERIFY(!store->clearAllEntries(QStringLiteral("never.written")));
}

void tst_StorageManager::namesThatShareATable()
{
    StorageManager *store = StorageManager::instance();
    QVERIFY(store->set(QStringLiteral("com.orvel.torvaline.settings"), QStringLiteral("NetworkPort"),
                       QStringLiteral("8080")));
    QCOMPARE(store->get(QStringLiteral("com_orvel_torvaline_settings"), QStringLiteral("NetworkPort")).toString(),
             QStringLiteral("8080"));
    // Both "a-b" and "a.b" become the table "widgeta_b", so groups whose names differ only in such
    // characters overwrite each other's keys.
    QVERIFY(store->set(QStringLiteral("a-b"), QStringLiteral("k"), QStringLiteral("1")));
    QCOMPARE(store->get(QStringLiteral("a.b"), QStringLiteral("k")).toString(), QStringLiteral("1"));
}

void tst_StorageManager::clearing()
{
    StorageManager *store = StorageManager::instance();
    QVERIFY(store->set(QStringLiteral("one"), QStringLiteral("k"), QStringLiteral("1")));
    QVERIFY(store->set(QStringLiteral("two"), QStringLiteral("k"), QStringLiteral("2")));
    QVERIFY(store->clearAllEntries(QStringLiteral("one")));
    // Clearing deletes the rows but keeps the table, so a group can be present and yet have no
    // entries.
    QVERIFY(store->isSettingsPresent(QStringLiteral("one")));
    QVERIFY(store->getAll(QStringLiteral("one")).isEmpty());
    QCOMPARE(store->get(QStringLiteral("two"), QStringLiteral("k")).toString(), QStringLiteral("2"));

    store->clearDB();
    QVERIFY(store->isSettingsPresent(QStringLiteral("two")));
    QVERIFY(store->getAll(QStringLiteral("two")).isEmpty());

    // A value written before the clearing is written again.
    for (const QString &table : {QStringLiteral("one"), QStringLiteral("two")}) {
        // Table "two" held this same "2" before clearDB. As set skips a value that is already
        // stored, anything it remembers must be forgotten on clearing, or this write would be
        // skipped and the get would find nothing.
        QVERIFY(store->set(table, QStringLiteral("k"), QStringLiteral("2")));
        QCOMPARE(store->get(table, QStringLiteral("k")).toString(), QStringLiteral("2"));
    }
}

void tst_StorageManager::sqlSeenFromOutside()
{
    StorageManager *store = StorageManager::instance();
    QVERIFY(store->set(QString(gSettingsGroup), QStringLiteral("issystemproxy"), QStringLiteral("true")));
    QVERIFY(store->set(QString(gSettingsGroup), QStringLiteral("issystemproxy"), QStringLiteral("false")));
    QVERIFY(store->set(QString(gSettingsGroup), QStringLiteral("NetworkProxy"), QStringLiteral("proxy.local")));
    const QString db = store->dbFilePath();

    // The table has no primary key or unique constraint, so SQLite would accept a key twice.
    // Keeping one row per key is the work of set, and the two writes of "issystemproxy" above must
    // leave one row.
    QCOMPARE(sqlite(db, QStringLiteral(".schema widgetcom_orvel_torvaline_settings")),
             QByteArray("CREATE TABLE widgetcom_orvel_torvaline_settings "
                        "(key VARCHAR(1024) NOT NULL, value VARCHAR(1024) NOT NULL);\n"));
    // Exactly two rows are expected. namesThatShareATable put "NetworkPort" into this same table,
    // and it is gone only because clearing called clearDB in between, so that order has to stay.
    QCOMPARE(sqlite(db, QStringLiteral("SELECT key, value FROM widgetcom_orvel_torvaline_settings ORDER BY key")),
             QByteArray("NetworkProxy|proxy.local\nissystemproxy|false\n"));

    // A value written by another program is read back as it stands.
    QCOMPARE(sqlite(db, QStringLiteral("INSERT INTO widgetcom_orvel_torvaline_settings VALUES ('outside', 'yes')")),
             QByteArray());
    // The store has already used this table, so get must not answer only from values it wrote
    // itself.
    QCOMPARE(store->get(QString(gSettingsGroup), QStringLiteral("outside")).toString(), QStringLiteral("yes"));
}

void tst_StorageManager::batchedWritesReachTheFileTogether()
{
    StorageManager *store = StorageManager::instance();
    const QString db = store->dbFilePath();
    const QString table = QStringLiteral("batch");
    {
        // The batch holds the writes back until it is destroyed at the closing brace. It needs a
        // name, since an unnamed temporary would end at once and hold back nothing.
        const StorageBatch batch(store);
        QVERIFY(store->set(table, QStringLiteral("first"), QStringLiteral("1")));
        QVERIFY(store->set(table, QStringLiteral("second"), QStringLiteral("2")));
        // Read back at once by the program; not yet in the file.
        QCOMPARE(store->get(table, QStringLiteral("second")).toString(), QStringLiteral("2"));
        // Before the commit, the outside process may see no rows or not even the table. Either way
        // the answer, a smaller count or an error text, does not start with "2".
        QVERIFY(!sqlite(db, QStringLiteral("SELECT count(*) FROM widgetbatch")).startsWith("2"));
    }
    QCOMPARE(sqlite(db, QStringLiteral("SELECT key, value FROM widgetbatch ORDER BY key")),
             QByteArray("first|1\nsecond|2\n"));
    // Without a store a batch does nothing.
    const StorageBatch none(nullptr);
    // The empty batch is alive until the function ends, so this write must reach the file while it
    // still exists.
    QVERIFY(store->set(table, QStringLiteral("third"), QStringLiteral("3")));
    QCOMPARE(sqlite(db, QStringLiteral("SELECT value FROM widgetbatch WHERE key = 'third'")), QByteArray("3\n"));
}

void tst_StorageManager::failedWritesAreToldAndLogged_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("clearing");
    // The rows build on the entry "old" = "1" that the test stores in "ro" first: "new" is then an
    // unknown key, "2" a change, an empty value a removal, and "rofresh" a table still to be
    // created.
    QTest::newRow("a new key") << QStringLiteral("ro") << QStringLiteral("new") << QStringLiteral("1") << false;
    QTest::newRow("a changed value") << QStringLiteral("ro") << QStringLiteral("old") << QStringLiteral("2") << false;
    QTest::newRow("a removed key") << QStringLiteral("ro") << QStringLiteral("old") << QString() << false;
    QTest::newRow("a new table") << QStringLiteral("rofresh") << QStringLiteral("k") << QStringLiteral("1") << false;
    QTest::newRow("a cleared table") << QStringLiteral("ro") << QString() << QString() << true;
}

void tst_StorageManager::failedWritesAreToldAndLogged()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, clearing);
    StorageManager *store = StorageManager::instance();
    writeFile(Platform::dataFolder() + QStringLiteral("Simulator_Log_Setting.xml"),
              "<?xml version=\"1.0\"?>\n<LogSetting><LOGLEVEL>1</LOGLEVEL><FLUSHLOG>1</FLUSHLOG></LogSetting>\n");
    // Called after the settings file is written, so that the file is in place when logging starts.
    initLog();
    QVERIFY(store->set(QStringLiteral("ro"), QStringLiteral("old"), QStringLiteral("1")));
    // The log grows from row to row. Its size now marks where this row's messages begin, and
    // mid(logged) below cuts off the older ones.
    const qint64 logged = readAll(logFilePath()).size();
    // The file refuses every write, as a read-only or full disk does.
    QSqlQuery readOnly(QSqlDatabase::database(StorageManager::connectionName()));
    QVERIFY(readOnly.exec(QStringLiteral("PRAGMA query_only = 1")));
    const bool written = clearing ? store->clearAllEntries(table) : store->set(table, key, value);
    // Writing is allowed again before the result is checked: a failing QVERIFY leaves the function
    // at once, and the store would refuse the writes of the next rows.
    QVERIFY(readOnly.exec(QStringLiteral("PRAGMA query_only = 0")));
    QVERIFY(!written);
    const QByteArray log = readAll(logFilePath()).mid(logged);
    QVERIFY2(log.contains("\tStorageManager\tcannot ") && log.contains("attempt to write a readonly database"),
             log.constData());
    QVERIFY2(log.contains(StorageManager::tableName(table).toUtf8()), log.constData());
    // A failed write must not show up in reads either. In the "a changed value" row, a store that
    // remembered "2" before the file refused it would return "2" here.
    QCOMPARE(store->get(QStringLiteral("ro"), QStringLiteral("old")).toString(), QStringLiteral("1"));
}

QTEST_MAIN(tst_StorageManager)
#include "tst_storagemanager.moc"
