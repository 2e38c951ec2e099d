/*
 * Opens WebAppSettingsDatabase on files in temporary folders and compares what it reports with
 * what the sqlite3 tool finds in the file. The first tests cover opening: a new file, one from
 * another version or damaged, and one that cannot be replaced. The rest cover logins, preferences,
 * awkward names and large tables. Each test that opens a database has its own QTemporaryDir, so no
 * rows pass between tests. Inner blocks close a database before its file is examined or opened
 * again, and ScriptedDialogs records the warnings shown.
 */
#include "runtime/WebAppSettingsDatabase.h"

#include "tests/common/OutsideProcess.h"
#include "widgets/ScriptedDialogs.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The database is checked from outside with the sqlite3 tool, so the tests
// see what is really in the file.
class tst_WebAppSettingsDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstStartCreatesPrivateFileWithSchema();
    void movesUnusableFileAside_data();
    void movesUnusableFileAside();
    void earlierBackupsAreKept();
    void keepsCurrentFile();
    void unmovableFileIsReportedAndLeftAlone();
    void savedLogins();
    void preferenceRowsAndLookups();
    void preferenceListingOrderAndIndex();
    void namesAreDataNotSql_data();
    void namesAreDataNotSql();
    void listingLeavesNoFilterBehind();
    void lookupsSeeEveryRow();

private:
    QString sqlite(const QString &file, const QString &sql);

    // Full path of the sqlite3 tool, found in initTestCase() and needed by each call of sqlite().
    QString m_sqlite3;
};

namespace {

// SQLite keeps the text of a CREATE TABLE statement in sqlite_master, so spaces count when
// firstStartCreatesPrivateFileWithSchema() compares it. The same text builds the files of other
// versions.
const char *const kLoginDdl = "CREATE TABLE webapp_login_info ( webappname TEXT PRIMARY KEY, username TEXT, "
                              "password TEXT, isblacklisted INTEGER)";
// There is no primary key here, so the table itself would accept the same app and key twice.
// Keeping one row for each pair is up to setPreference(), and several tests count rows for that
// reason.
const char *const kPreferenceDdl = "CREATE TABLE webapp_preference_info ( webappname TEXT, key TEXT, value TEXT)";

// The file's permission bits, as the operating system reports them.
int fileMode(const QString &file)
{
    struct stat status;
    // -1 cannot equal a permission value, so a missing file fails the comparison.
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return -1;
    // The mask drops the file type bits: a regular file with mode 0100600 gives 0600.
    return int(status.st_mode & 0777);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // The marker text keeps a file that cannot be opened from looking the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

void tst_WebAppSettingsDatabase::initTestCase()
{
    m_sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    QVERIFY2(!m_sqlite3.isEmpty(), "the sqlite3 tool is needed (Debian package sqlite3)");
}

// Errors come back as text instead of failing here, so the caller's QCOMPARE shows them.
// Statements that print nothing give an empty string, which is why set-up calls are compared with
// QString(). Trimming removes the newline that ends the tool's output.
QString tst_WebAppSettingsDatabase::sqlite(const QString &file, const QString &sql)
{
    QProcess process;
    // The statement is passed as one argument without a shell, so its quotes and semicolons need
    // no escaping.
    process.start(m_sqlite3, {file, sql});
    if (!process.waitForFinished(kOutsideProcessWaitMs) || process.exitCode() != 0)
        return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void tst_WebAppSettingsDatabase::firstStartCreatesPrivateFileWithSchema()
{
    QTemporaryDir dir;
    // Neither of the two folder levels exists yet; opening the database has to create both.
    const QString folder = dir.filePath(QStringLiteral("Orvel/Kordane"));
    ScriptedDialogs dialogs;
    {
        WebAppSettingsDatabase database(folder);
        QCOMPARE(database.filePath(), folder + QStringLiteral("/webappsettings.db"));
    }
    const QString file = folder + QStringLiteral("/webappsettings.db");
    QVERIFY(QFile::exists(file));
    // Readable and writable by the owner alone, since the file holds passwords as plain text
    // columns.
    QCOMPARE(fileMode(file), 0600);
    // 101 is the version the class writes and accepts; the tests below use numbers on either side
    // of it.
    QCOMPARE(sqlite(file, QStringLiteral("PRAGMA user_version;")), QStringLiteral("101"));
    QCOMPARE(sqlite(file, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'webapp_login_info';")),
             QLatin1String(kLoginDdl));
    QCOMPARE(sqlite(file, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'webapp_preference_info';")),
             QLatin1String(kPreferenceDdl));
    // Creating the file for the first time is normal and must not bring up a warning.
    QVERIFY(dialogs.requests().isEmpty());
}

void tst_WebAppSettingsDatabase::movesUnusableFileAside_data()
{
    QTest::addColumn<QByteArray>("garbage");
    QTest::addColumn<QString>("setUpSql");
    QTest::addColumn<QString>("reason");

    // These are the current tables with a login for app 'a'. Only the version number makes such a
    // file unusable, and that login would give away old rows that leaked into the new file.
    const QString tables = QStringLiteral("%1; %2; INSERT INTO webapp_login_info VALUES ('a', 'u', 'p', 0);")
                               .arg(QLatin1String(kLoginDdl), QLatin1String(kPreferenceDdl));
    QTest::newRow("older: user version 100") << QByteArray() << QStringLiteral("PRAGMA user_version = 100; ") + tables
                                             << QStringLiteral("an older version of Kordane wrote it");
    // A file that never set user_version reports 0, which is below 101 and so counts as older.
    QTest::newRow("older: no user version, foreign table")
        << QByteArray() << QStringLiteral("CREATE TABLE other (x); INSERT INTO other VALUES (1);")
        << QStringLiteral("an older version of Kordane wrote it");
    QTest::newRow("newer: user version 102") << QByteArray() << QStringLiteral("PRAGMA user_version = 102; ") + tables
                                             << QStringLiteral("a newer version of Kordane wrote it");
    // 30 bytes repeated 200 times give 6000 bytes, enough to fill a database header, but with the
    // wrong content.
    QTest::newRow("damaged: not a database") << QByteArray("this is no SQLite file at all\n").repeated(200)
                                             << QString() << QStringLiteral("it is damaged");
}

void tst_WebAppSettingsDatabase::movesUnusableFileAside()
{
    QFETCH(QByteArray, garbage);
    QFETCH(QString, setUpSql);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("webappsettings.db"));
    const QString backup = file + QStringLiteral(".bak");
    // A row fills either garbage or setUpSql. Without SQL the bytes are written as they are,
    // because the sqlite3 tool could not produce a file that is not a database.
    if (setUpSql.isEmpty()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(garbage);
    } else {
        QCOMPARE(sqlite(file, setUpSql), QString());
    }
    // Taken after the set-up and before the class sees the file, so the backup can be checked byte
    // for byte.
    const QByteArray original = fileBytes(file);

    ScriptedDialogs dialogs;
    {
        WebAppSettingsDatabase database(dir.path());
        // App 'a' has a login in the older and newer files, so this fails if their rows are still
        // in use. The write after it shows that the replacement works at once, in the same object.
        QVERIFY(!database.hasLoginInfo(QStringLiteral("a")));
        QVERIFY(database.setPreference(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("v")));
    }
    // The user is told once, from the event loop, with the reason and where the file went.
    QVERIFY(dialogs.requests().isEmpty());
    // The database object is gone by now, so the pending notice must not depend on it.
    QTRY_COMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().first().icon, QMessageBox::Warning);
    QCOMPARE(dialogs.requests().first().title, QStringLiteral("Saved logins and preferences"));
    QVERIFY2(dialogs.requests().first().text.contains(reason), qPrintable(dialogs.requests().first().text));
    QVERIFY2(dialogs.requests().first().text.contains(backup), qPrintable(dialogs.requests().first().text));
    QCOMPARE(fileBytes(backup), original);

    QCOMPARE(fileMode(file), 0600);
    QCOMPARE(sqlite(file, QStringLiteral("PRAGMA user_version;")), QStringLiteral("101"));
    // The autoindex belongs to the text primary key of the login table. A foreign table such as
    // other would appear in this list if the old file had been emptied instead of replaced.
    QCOMPARE(sqlite(file, QStringLiteral("SELECT name FROM sqlite_master ORDER BY name;")),
             QStringLiteral("sqlite_autoindex_webapp_login_info_1\nwebapp_login_info\nwebapp_preference_info"));
    QCOMPARE(sqlite(file, QStringLiteral("SELECT count(*) FROM webapp_login_info;")), QStringLiteral("0"));
    // The tool separates columns with a bar, so this is app a, key k and value v, written before
    // the user was told.
    QCOMPARE(sqlite(file, QStringLiteral("SELECT * FROM webapp_preference_info;")), QStringLiteral("a|k|v"));

    // The new file is used from then on, without a word.
    {
        WebAppSettingsDatabase database(dir.path());
        QCOMPARE(database.preference(QStringLiteral("a"), QStringLiteral("k")), QStringLiteral("v"));
    }
    // Gives a second notice the chance to appear before the requests are counted again.
    QCoreApplication::processEvents();
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(fileBytes(backup), original);
}

// Two unusable files in a row must leave two backups. The first run marks its file 102, which
// moves to .bak. The second run marks the replacement 103; that one takes .bak, and the earlier
// backup ends up as .bak.1.
void tst_WebAppSettingsDatabase::earlierBackupsAreKept()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("webappsettings.db"));
    ScriptedDialogs dialogs;
    for (int run = 1; run <= 2; ++run) {
        // In the second run the file is the one the class has just created, so this only changes
        // its version and adds a table. The database of the first run was closed at the end of its
        // loop pass.
        QCOMPARE(sqlite(file, QStringLiteral("PRAGMA user_version = %1; CREATE TABLE t (x);").arg(101 + run)),
                 QString());
        WebAppSettingsDatabase database(dir.path());
    }
    QTRY_COMPARE(dialogs.requests().size(), 2);
    QCOMPARE(sqlite(file + QStringLiteral(".bak"), QStringLiteral("PRAGMA user_version;")), QStringLiteral("103"));
    QCOMPARE(sqlite(file + QStringLiteral(".bak.1"), QStringLiteral("PRAGMA user_version;")), QStringLiteral("102"));
    QCOMPARE(sqlite(file, QStringLiteral("PRAGMA user_version;")), QStringLiteral("101"));
}

void tst_WebAppSettingsDatabase::keepsCurrentFile()
{
    QTemporaryDir dir;
    {
        WebAppSettingsDatabase database(dir.path());
        QVERIFY(database.saveLoginInfo(QStringLiteral("App"), QStringLiteral("u"), QStringLiteral("p"), 0));
    }
    // The second opening finds version 101 and has to keep the file with its rows.
    WebAppSettingsDatabase database(dir.path());
    QCOMPARE(database.loginInfo(QStringLiteral("App")).password, QStringLiteral("p"));
}

void tst_WebAppSettingsDatabase::unmovableFileIsReportedAndLeftAlone()
{
    // A folder in the file's place can be neither opened nor deleted.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("webappsettings.db")));
    ScriptedDialogs dialogs;
    {
        WebAppSettingsDatabase database(dir.path());
        // This warning has already appeared when the constructor returns, unlike the notice about
        // a moved file, which waits for the event loop.
        QCOMPARE(dialogs.requests().size(), 1);
        QCOMPARE(dialogs.requests().first().icon, QMessageBox::Warning);
        QCOMPARE(dialogs.requests().first().title, QStringLiteral("Cannot delete database"));
        QCOMPARE(dialogs.requests().first().text, QStringLiteral("Kordane might not work due to file error"));
        QCOMPARE(dialogs.requests().first().buttons, QMessageBox::Ok);

        // Reads come back empty and writes fail for the rest of the run.
        QVERIFY(!database.saveLoginInfo(QStringLiteral("App"), QStringLiteral("u"), QStringLiteral("p"), 0));
        QVERIFY(!database.hasLoginInfo(QStringLiteral("App")));
        QVERIFY(!database.setPreference(QStringLiteral("App"), QStringLiteral("k"), QStringLiteral("v")));
        QVERIFY(database.preferences(QStringLiteral("App")).isEmpty());
    }
    // The folder must still be there: failing to replace it may not damage it.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("webappsettings.db"))).isDir());
}

void tst_WebAppSettingsDatabase::savedLogins()
{
    QTemporaryDir dir;
    WebAppSettingsDatabase database(dir.path());
    const QString file = database.filePath();

    // A missing login gives an empty record, so an empty webappname is the sign that there is no
    // row.
    const LoginInfo none = database.loginInfo(QStringLiteral("App"));
    QVERIFY(none.webappname.isEmpty() && none.username.isEmpty() && none.password.isEmpty());
    QVERIFY(!none.isblacklisted);
    QVERIFY(!database.hasLoginInfo(QStringLiteral("App")));
    // Deleting reports whether a row was there, not merely that the statement ran.
    QVERIFY(!database.deleteLoginInfo(QStringLiteral("App")));

    QVERIFY(database.saveLoginInfo(QStringLiteral("App"), QStringLiteral("ann"), QStringLiteral("one"), 0));
    // Saving again under the same name replaces the row: the listing below shows password two and
    // no second line for App.
    QVERIFY(database.saveLoginInfo(QStringLiteral("App"), QStringLiteral("ann"), QStringLiteral("two"), 0));
    // Differs from App only in case and has to become a row of its own.
    QVERIFY(database.saveLoginInfo(QStringLiteral("app"), QStringLiteral("bob"), QStringLiteral("x"), 1));
    // The database is still open here. Another process sees only committed changes, so each save
    // must have reached the file by the time it returned.
    QCOMPARE(sqlite(file, QStringLiteral("SELECT * FROM webapp_login_info ORDER BY webappname;")),
             QStringLiteral("App|ann|two|0\napp|bob|x|1"));

    const LoginInfo saved = database.loginInfo(QStringLiteral("App"));
    QCOMPARE(saved.webappname, QStringLiteral("App"));
    QCOMPARE(saved.username, QStringLiteral("ann"));
    QCOMPARE(saved.password, QStringLiteral("two"));
    QVERIFY(!saved.isblacklisted);
    QVERIFY(database.loginInfo(QStringLiteral("app")).isblacklisted);
    QVERIFY(!database.hasLoginInfo(QStringLiteral("APP")));

    // A login read before is read again after a change.
    QVERIFY(database.saveLoginInfo(QStringLiteral("App"), QStringLiteral("ann"), QStringLiteral("three"), 1));
    QCOMPARE(database.loginInfo(QStringLiteral("App")).password, QStringLiteral("three"));
    QVERIFY(database.loginInfo(QStringLiteral("App")).isblacklisted);

    QVERIFY(database.deleteLoginInfo(QStringLiteral("App")));
    QVERIFY(!database.hasLoginInfo(QStringLiteral("App")));
    // Deleting App must match case as well, which leaves app as the one remaining row.
    QVERIFY(database.hasLoginInfo(QStringLiteral("app")));
    QCOMPARE(sqlite(file, QStringLiteral("SELECT count(*) FROM webapp_login_info;")), QStringLiteral("1"));
}

void tst_WebAppSettingsDatabase::preferenceRowsAndLookups()
{
    QTemporaryDir dir;
    WebAppSettingsDatabase database(dir.path());
    const QString file = database.filePath();
    const QString app = QStringLiteral("App");

    QVERIFY(database.preference(app, QStringLiteral("colour")).isNull());
    QVERIFY(!database.removePreference(app, QStringLiteral("colour")));

    QVERIFY(database.setPreference(app, QStringLiteral("colour"), QStringLiteral("red")));
    // The second value has to update the row; the listing below would show two colour lines if it
    // were added instead.
    QVERIFY(database.setPreference(app, QStringLiteral("colour"), QStringLiteral("blue")));
    QVERIFY(database.setPreference(app, QStringLiteral("empty"), QString()));
    QVERIFY(database.setPreference(QStringLiteral("Other"), QStringLiteral("colour"), QStringLiteral("green")));
    QCOMPARE(sqlite(file, QStringLiteral("SELECT * FROM webapp_preference_info WHERE webappname = 'App';")),
             QStringLiteral("App|colour|blue\nApp|empty|"));

    QCOMPARE(database.preference(app, QStringLiteral("colour")), QStringLiteral("blue"));
    // Saved from a null string, yet read back as empty and not null. Null is kept for a key that
    // has no row, as with Colour, whose case does not match.
    const QString empty = database.preference(app, QStringLiteral("empty"));
    QVERIFY(empty.isEmpty() && !empty.isNull());
    QVERIFY(database.preference(app, QStringLiteral("Colour")).isNull());

    QVERIFY(database.removePreference(app, QStringLiteral("colour")));
    QVERIFY(database.preference(app, QStringLiteral("colour")).isNull());
    // The row for empty is still there, so clearing has something to delete. The same key under
    // Other must survive.
    QVERIFY(database.clearPreferences(app));
    QVERIFY(database.preferences(app).isEmpty());
    QCOMPARE(database.preference(QStringLiteral("Other"), QStringLiteral("colour")), QStringLiteral("green"));
}

void tst_WebAppSettingsDatabase::preferenceListingOrderAndIndex()
{
    QTemporaryDir dir;
    WebAppSettingsDatabase database(dir.path());
    const QString app = QStringLiteral("App");
    // The order of the writes is the test: zeta, a row of another app, alpha, then zeta again.
    // Index 0 stays zeta because an overwrite keeps its place, and index 1 is alpha because the
    // row of Other is not counted.
    QVERIFY(database.setPreference(app, QStringLiteral("zeta"), QStringLiteral("1")));
    QVERIFY(database.setPreference(QStringLiteral("Other"), QStringLiteral("x"), QStringLiteral("9")));
    QVERIFY(database.setPreference(app, QStringLiteral("alpha"), QStringLiteral("2")));
    QVERIFY(database.setPreference(app, QStringLiteral("zeta"), QStringLiteral("3")));

    // A QMap sorts its keys, so this comparison says nothing about order; the preferenceKey()
    // calls check that.
    const QMap<QString, QString> expected{{QStringLiteral("zeta"), QStringLiteral("3")},
                                          {QStringLiteral("alpha"), QStringLiteral("2")}};
    QCOMPARE(database.preferences(app), expected);
    QCOMPARE(database.preferenceKey(app, 0), QStringLiteral("zeta"));
    QCOMPARE(database.preferenceKey(app, 1), QStringLiteral("alpha"));
    QVERIFY(database.preferenceKey(app, 2).isNull());
    QVERIFY(database.preferenceKey(app, 5).isNull());
    QVERIFY(database.preferenceKey(QStringLiteral("Nobody"), 0).isNull());
    // A negative index gives an empty string that is not null, while an index past the end gives
    // null.
    const QString negative = database.preferenceKey(app, -1);
    QVERIFY(negative.isEmpty() && !negative.isNull());
}

void tst_WebAppSettingsDatabase::namesAreDataNotSql_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("key");

    QTest::newRow("quote in the app name") << QStringLiteral("Ann's app") << QStringLiteral("k");
    QTest::newRow("quote in the key") << QStringLiteral("App") << QStringLiteral("it's");
    // Pasted between quotes into a WHERE clause, this name would read webappname = 'x' OR '1'='1'
    // and match the rows of all apps.
    QTest::newRow("always-true filter") << QStringLiteral("x' OR '1'='1") << QStringLiteral("k");
    // Pasted into a statement, this name would close the string early and drop the login table.
    QTest::newRow("statement in the name") << QStringLiteral("a'); DROP TABLE webapp_login_info; --")
                                           << QStringLiteral("k");
}

void tst_WebAppSettingsDatabase::namesAreDataNotSql()
{
    QFETCH(QString, app);
    QFETCH(QString, key);

    QTemporaryDir dir;
    WebAppSettingsDatabase database(dir.path());
    // These rows belong to no tested name. They show whether a read, a clear or a delete reached
    // beyond its own app.
    QVERIFY(database.setPreference(QStringLiteral("Bystander"), QStringLiteral("k"), QStringLiteral("kept")));
    QVERIFY(database.saveLoginInfo(QStringLiteral("Bystander"), QStringLiteral("u"), QStringLiteral("p"), 0));

    // Nothing is stored under this name yet, so a hit could only be a row of Bystander.
    QVERIFY(database.preferences(app).isEmpty());
    QVERIFY(!database.hasLoginInfo(app));

    // The value and the login fields hold quotes too, so writing them is tested along with the
    // lookups.
    QVERIFY(database.setPreference(app, key, QStringLiteral("v'1")));
    QVERIFY(database.saveLoginInfo(app, QStringLiteral("u'"), QStringLiteral("p'"), 0));
    QCOMPARE(database.preference(app, key), QStringLiteral("v'1"));
    QCOMPARE(database.preferences(app), (QMap<QString, QString>{{key, QStringLiteral("v'1")}}));
    QCOMPARE(database.preferenceKey(app, 0), key);
    QCOMPARE(database.loginInfo(app).password, QStringLiteral("p'"));

    // Clearing and deleting are the calls where a filter that matches too much would destroy data;
    // both rows of Bystander must remain.
    QVERIFY(database.clearPreferences(app));
    QVERIFY(database.deleteLoginInfo(app));
    QCOMPARE(database.preference(QStringLiteral("Bystander"), QStringLiteral("k")), QStringLiteral("kept"));
    QVERIFY(database.hasLoginInfo(QStringLiteral("Bystander")));
}

void tst_WebAppSettingsDatabase::listingLeavesNoFilterBehind()
{
    QTemporaryDir dir;
    WebAppSettingsDatabase database(dir.path());
    QVERIFY(database.setPreference(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("a")));
    QVERIFY(database.setPreference(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("b")));

    // Listing A narrows the rows to that app. If the narrowing stayed in force, the following
    // calls would not find the row of B.
    QCOMPARE(database.preferences(QStringLiteral("A")).value(QStringLiteral("k")), QStringLiteral("a"));
    QCOMPARE(database.preference(QStringLiteral("B"), QStringLiteral("k")), QStringLiteral("b"));
    // The row count below tells an update from an insert: had the existing row been overlooked, B
    // would now have two.
    QVERIFY(database.setPreference(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("b2")));
    QCOMPARE(sqlite(database.filePath(),
                    QStringLiteral("SELECT count(*) FROM webapp_preference_info WHERE webappname = 'B';")),
             QStringLiteral("1"));
    QVERIFY(database.removePreference(QStringLiteral("B"), QStringLiteral("k")));
}

// Uses enough rows that a lookup stopping at a first batch would miss the last ones, then reads,
// changes and removes number 299.
void tst_WebAppSettingsDatabase::lookupsSeeEveryRow()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("webappsettings.db"));
    { WebAppSettingsDatabase database(dir.path()); }

    // One transaction around the 600 inserts spares SQLite a separate commit for each of them.
    QString insert = QStringLiteral("BEGIN;");
    for (int i = 0; i < 300; ++i) {
        // arg() fills each %1 with the same number, so the last pass writes key299 with value299
        // and App299 with user299.
        insert += QStringLiteral("INSERT INTO webapp_preference_info VALUES ('App', 'key%1', 'value%1');"
                                 "INSERT INTO webapp_login_info VALUES ('App%1', 'user%1', 'pass%1', 0);")
                      .arg(i);
    }
    QCOMPARE(sqlite(file, insert + QStringLiteral("COMMIT;")), QString());

    WebAppSettingsDatabase database(dir.path());
    QCOMPARE(database.preferences(QStringLiteral("App")).size(), 300);
    QCOMPARE(database.preference(QStringLiteral("App"), QStringLiteral("key299")), QStringLiteral("value299"));
    // Numbering starts at 0, so index 299 is the last of the 300 keys in the order they were
    // inserted.
    QCOMPARE(database.preferenceKey(QStringLiteral("App"), 299), QStringLiteral("key299"));
    QCOMPARE(database.loginInfo(QStringLiteral("App299")).username, QStringLiteral("user299"));

    // Both writes hit rows at the far end. The counts have to stay at 300, since an overlooked row
    // would be added again as number 301.
    QVERIFY(database.setPreference(QStringLiteral("App"), QStringLiteral("key299"), QStringLiteral("new")));
    QVERIFY(database.saveLoginInfo(QStringLiteral("App299"), QStringLiteral("user"), QStringLiteral("new"), 0));
    QCOMPARE(sqlite(file, QStringLiteral("SELECT count(*) FROM webapp_preference_info;")), QStringLiteral("300"));
    QCOMPARE(sqlite(file, QStringLiteral("SELECT count(*) FROM webapp_login_info;")), QStringLiteral("300"));
    QVERIFY(database.removePreference(QStringLiteral("App"), QStringLiteral("key299")));
    QVERIFY(database.deleteLoginInfo(QStringLiteral("App299")));
}

QTEST_MAIN(tst_WebAppSettingsDatabase)
#include "tst_webappsettingsdatabase.moc"
