/*
 * Keeps saved logins and preferences in one SQLite file, reached through a single named Qt
 * connection. The constructor decides whether the file is created, used as it stands or moved
 * aside and replaced; after that the public calls turn into statements that go through run(),
 * whose returned query is active only if the statement ran. Login lookups are answered from
 * m_logins where possible, so a method that changes the login table drops the affected names from
 * it first. The connection name is shared by the whole process and the destructor unregisters it,
 * so the lifetimes of two instances must not overlap.
 */
#include "runtime/WebAppSettingsDatabase.h"

#include "core/Constants.h"
#include "core/DialogService.h"
#include "core/FileBackup.h"
#include "core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const char *const kTag = "WebAppSettingsDatabase";
// Must equal the version that gSetUserVersionSql writes: if the two differ, a file created in one
// run counts as older or newer in the next and is moved aside.
const int kUserVersion = 101;
// Backups of files that could not be used, as "cookies.ini" keeps them.
const int kMaxBackups = 3;

// The primary key is what lets INSERT OR REPLACE in saveLoginInfo overwrite an app's row instead
// of adding a second one.
const char *const kCreateLoginTableSql =
    "CREATE TABLE webapp_login_info ( webappname TEXT PRIMARY KEY, username TEXT, "
    "password TEXT, isblacklisted INTEGER)";
// Nothing here forbids two rows with the same app and key; setPreference keeps them single by
// updating before it inserts.
const char *const kCreatePreferenceTableSql =
    "CREATE TABLE webapp_preference_info ( webappname TEXT, key TEXT, value TEXT)";

// The context has to match the one in the QT_TRANSLATE_NOOP marks of moveAside, or those texts are
// not found in the translations.
QString translate(const char *text)
{
    return QCoreApplication::translate("WebAppSettingsDatabase", text);
}

// The title is translated here, while the text must arrive already translated.
void showWarning(const char *title, const QString &text)
{
    DialogService::warning(nullptr, translate(title), text);
}

QString errorText(const QSqlError &error)
{
    return translate("Kordane might not work due to error: ") + error.text();
}

// Fetching the connection by name also opens it when it is closed, so the first call after
// addConnection() is what opens the file.
QSqlDatabase connection()
{
    return QSqlDatabase::database(gWebAppSettingsConnection);
}

// Runs a prepared statement with its values bound in order.
QSqlQuery run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(connection());
    // After a failed prepare the query is returned inactive, so callers see the same sign as for a
    // failed execution.
    if (!query.prepare(sql)) {
        WriteLog(1, kTag, "cannot prepare %s: %s\n", sql, query.lastError().text());
        return query;
    }
    // Binding goes by position: the list must follow the question marks in the SQL, as in
    // setPreference, where the new value comes before the app and the key.
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        WriteLog(1, kTag, "cannot run %s: %s\n", sql, query.lastError().text());
    return query;
}

// Texts bound as null would be stored as SQL NULL; an empty text stays a text.
QVariant textValue(const QString &text)
{
    // This matters for lookups too: in SQL a comparison with NULL is never true, so a null name
    // bound as such would miss the row stored under the empty text.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

WebAppSettingsDatabase::WebAppSettingsDatabase(const QString &folder)
{
    WriteLog(4, kTag, "Constructing..\n");
    QDir().mkpath(folder);
    m_filePath = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("webappsettings.db")));

    if (!QFile::exists(m_filePath)) {
        createDatabase();
    } else {
        // A registered connection is kept only if it points to this very file; otherwise
        // addConnection() replaces the one of that name.
        if (!hasConnection())
            addConnection();
        const Unusable reason = unusableReason();
        // When the move fails, the old file is still in place and createDatabase() must not run on
        // it.
        if (reason != Usable && moveAside(reason))
            createDatabase();
    }
    connection();
}

WebAppSettingsDatabase::~WebAppSettingsDatabase()
{
    WriteLog(4, kTag, "Destructing...\n");
    {
        // The block ends the life of this handle before removeDatabase, which expects that no copy
        // of the connection is still in use. Passing false fetches the connection without opening
        // it.
        QSqlDatabase db = QSqlDatabase::database(gWebAppSettingsConnection, false);
        if (db.open())
            db.close();
    }
    // The connection belongs to this file: a later instance registers its own.
    if (QSqlDatabase::contains(gWebAppSettingsConnection))
        QSqlDatabase::removeDatabase(gWebAppSettingsConnection);
}

QString WebAppSettingsDatabase::filePath() const
{
    return m_filePath;
}

// The name alone proves nothing, since the connection may have been registered for another folder;
// the path has to match as well.
bool WebAppSettingsDatabase::hasConnection() const
{
    if (!QSqlDatabase::contains(gWebAppSettingsConnection))
        return false;
    const QSqlDatabase db = QSqlDatabase::database(gWebAppSettingsConnection, false);
    return db.isValid() && db.databaseName() == m_filePath;
}

// Only registers the connection; the file is opened later, by connection().
void WebAppSettingsDatabase::addConnection()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), gWebAppSettingsConnection);
    db.setDatabaseName(m_filePath);
}

// SQLite reports 0 for a file that was never given a version, so an empty file counts as Older,
// while -1 leads to Damaged.
int WebAppSettingsDatabase::userVersion() const
{
    QSqlQuery query(connection());
    if (query.exec(gGetUserVersionSql) && query.isActive() && query.isSelect() && query.next())
        return query.value(0).toInt();
    return -1;
}

bool WebAppSettingsDatabase::isIntact() const
{
    QSqlQuery query(connection());
    return query.exec(gIntegrityCheckSql) && query.isActive() && query.isSelect() && query.next()
           && query.value(0).toString() == QLatin1String("ok");
}

// Damage is tested before the version is compared, so a damaged file is reported as damaged
// whichever version wrote it. With kUserVersion at 101, an intact file of version 100 is Older and
// one of version 102 is Newer.
WebAppSettingsDatabase::Unusable WebAppSettingsDatabase::unusableReason() const
{
    const int version = userVersion();
    if (version < 0 || !isIntact())
        return Damaged;
    if (version < kUserVersion)
        return Older;
    if (version > kUserVersion)
        return Newer;
    return Usable;
}

void WebAppSettingsDatabase::createDatabase()
{
    // The file holds passwords as plain text: only its owner may read it.
    if (!QFile::exists(m_filePath)) {
        // The empty file is made first so that its permissions are narrowed before SQLite writes
        // anything; SQLite accepts an empty file as a new database.
        QFile file(m_filePath);
        if (file.open(QIODevice::WriteOnly))
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    addConnection();
    QSqlDatabase db = connection();
    if (!db.isOpen()) {
        WriteLog(1, kTag, "cannot open %s: %s\n", m_filePath, db.lastError().text());
        return;
    }

    // The version and the tables reach the file in one write.
    db.transaction();
    createSchema(db);
    db.commit();
}

// Stops at the first statement that fails, so the user sees one warning and not one for each
// statement after it.
void WebAppSettingsDatabase::createSchema(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(gSetUserVersionSql) || !query.isActive()) {
        showWarning("Cannot set database version", errorText(query.lastError()));
        return;
    }
    for (const char *sql : {kCreateLoginTableSql, kCreatePreferenceTableSql}) {
        if (!query.exec(QLatin1String(sql)) || !query.isActive()) {
            showWarning("Cannot create Kordane database tables", errorText(query.lastError()));
            return;
        }
    }
}

bool WebAppSettingsDatabase::moveAside(Unusable reason)
{
    {
        // The file has to be closed before it is renamed, and this handle has to be gone before
        // the connection is removed; hence the inner block.
        QSqlDatabase db = QSqlDatabase::database(gWebAppSettingsConnection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(gWebAppSettingsConnection);

    // Saved logins and preferences are the user's: the file is kept beside
    // the new one, never deleted, whatever version wrote it.
    const QString backup =
        QFileInfo(m_filePath).isFile() ? moveToNumberedBackup(m_filePath, kMaxBackups) : QString();
    // An empty name stands both for a path that is no regular file and for a move that failed. The
    // connection is already unregistered by now.
    if (backup.isEmpty()) {
        WriteLog(1, kTag, "cannot move %s aside\n", m_filePath);
        showWarning("Cannot delete database", translate("Kordane might not work due to file error"));
        return false;
    }
    WriteLog(1, kTag, "%s moved to %s\n", m_filePath, backup);
    // The marks only make the reasons known to the translation tools; the chosen one is translated
    // below, when the message is put together.
    const char *why = reason == Older   ? QT_TRANSLATE_NOOP("WebAppSettingsDatabase", "an older version of Kordane wrote it")
                      : reason == Newer ? QT_TRANSLATE_NOOP("WebAppSettingsDatabase", "a newer version of Kordane wrote it")
                                        : QT_TRANSLATE_NOOP("WebAppSettingsDatabase", "it is damaged");
    // Both values go in through one arg() call, so a percent sign followed by a digit in the
    // backup path is not taken for a placeholder.
    const QString text = translate("The file of saved logins and preferences could not be used (%1). It was moved "
                                   "to %2, and saved logins and preferences start empty.")
                             .arg(translate(why), backup);
    // The database opens on first use, which may be inside the engine's
    // page loading: the user is told from the event loop instead.
    QMetaObject::invokeMethod(qApp, [text] { showWarning("Saved logins and preferences", text); },
                              Qt::QueuedConnection);
    return true;
}

bool WebAppSettingsDatabase::saveLoginInfo(const QString &webappname, const QString &username,
                                           const QString &password, int isblacklisted)
{
    // Dropped before the write and not refilled: the next loginInfo() reads what the file really
    // holds, even if the write failed.
    m_logins.remove(webappname);
    return run(QStringLiteral("INSERT OR REPLACE INTO webapp_login_info "
                              "(webappname, username, password, isblacklisted) VALUES (?, ?, ?, ?)"),
               {textValue(webappname), textValue(username), textValue(password), isblacklisted})
        .isActive();
}

bool WebAppSettingsDatabase::deleteLoginInfo(const QString &webappname)
{
    m_logins.remove(webappname);
    const QSqlQuery query = run(QStringLiteral("DELETE FROM webapp_login_info WHERE webappname = ?"),
                                {textValue(webappname)});
    // A statement that ran but found no row gives false, so true means that a login was really
    // deleted.
    return query.isActive() && query.numRowsAffected() > 0;
}

// An app without a row gets an empty LoginInfo, and that answer is remembered too, so asking again
// costs no query.
LoginInfo WebAppSettingsDatabase::loginInfo(const QString &webappname) const
{
    const auto known = m_logins.constFind(webappname);
    if (known != m_logins.constEnd())
        return *known;
    QSqlQuery query = run(QStringLiteral("SELECT webappname, username, password, isblacklisted "
                                         "FROM webapp_login_info WHERE webappname = ?"),
                          {textValue(webappname)});
    LoginInfo info;
    if (query.next()) {
        info.webappname = query.value(0).toString();
        info.username = query.value(1).toString();
        info.password = query.value(2).toString();
        info.isblacklisted = query.value(3).toBool();
    }
    // The result of a failed statement is not remembered, so a later call tries the file again
    // instead of taking the app as having no login.
    if (query.isActive())
        m_logins.insert(webappname, info);
    return info;
}

// A blacklisted app counts as having a login here, because only the name of the row is looked at.
bool WebAppSettingsDatabase::hasLoginInfo(const QString &webappname) const
{
    return !loginInfo(webappname).webappname.isEmpty();
}

// The update comes first because the table does not refuse duplicates. Setting "color" for the
// first time changes 0 rows and inserts; setting it again changes 1 row and stops there. The
// updated row keeps its rowid, and with it its place in preferenceKey().
bool WebAppSettingsDatabase::setPreference(const QString &webappname, const QString &key,
                                           const QString &value)
{
    const QSqlQuery update = run(QStringLiteral("UPDATE webapp_preference_info SET value = ? "
                                                "WHERE webappname = ? AND key = ?"),
                                 {textValue(value), textValue(webappname), textValue(key)});
    if (!update.isActive())
        return false;
    if (update.numRowsAffected() > 0)
        return true;
    return run(QStringLiteral("INSERT INTO webapp_preference_info (webappname, key, value) "
                              "VALUES (?, ?, ?)"),
               {textValue(webappname), textValue(key), textValue(value)})
        .isActive();
}

QString WebAppSettingsDatabase::preference(const QString &webappname, const QString &key) const
{
    QSqlQuery query = run(QStringLiteral("SELECT value FROM webapp_preference_info "
                                         "WHERE webappname = ? AND key = ? ORDER BY rowid LIMIT 1"),
                          {textValue(webappname), textValue(key)});
    if (!query.next())
        return QString();
    const QString value = query.value(0).toString();
    // A null result means that there is no such row, so a stored NULL is handed out as an empty
    // text to keep the two apart.
    return value.isNull() ? QStringLiteral("") : value;
}

bool WebAppSettingsDatabase::removePreference(const QString &webappname, const QString &key)
{
    const QSqlQuery query = run(QStringLiteral("DELETE FROM webapp_preference_info "
                                               "WHERE webappname = ? AND key = ?"),
                                {textValue(webappname), textValue(key)});
    return query.isActive() && query.numRowsAffected() > 0;
}

// Succeeds even when the app had no preferences, unlike removePreference(), which needs a deleted
// row.
bool WebAppSettingsDatabase::clearPreferences(const QString &webappname)
{
    return run(QStringLiteral("DELETE FROM webapp_preference_info WHERE webappname = ?"),
               {textValue(webappname)})
        .isActive();
}

QString WebAppSettingsDatabase::preferenceKey(const QString &webappname, int index) const
{
    // SQLite treats a negative OFFSET as 0, so without this check index -1 would give the first
    // key.
    if (index < 0)
        return QStringLiteral("");
    // With the keys a, b, c stored in that order, index 1 gives b and index 3 finds no row.
    // Removing a moves the others down by one, so an index does not outlast a removal.
    QSqlQuery query = run(QStringLiteral("SELECT key FROM webapp_preference_info "
                                         "WHERE webappname = ? ORDER BY rowid LIMIT 1 OFFSET ?"),
                          {textValue(webappname), index});
    if (!query.next())
        return QString();
    const QString key = query.value(0).toString();
    return key.isNull() ? QStringLiteral("") : key;
}

QMap<QString, QString> WebAppSettingsDatabase::preferences(const QString &webappname) const
{
    QSqlQuery query = run(QStringLiteral("SELECT key, value FROM webapp_preference_info "
                                         "WHERE webappname = ? ORDER BY rowid"),
                          {textValue(webappname)});
    // The map sorts by key, so the stored order is lost here; preferenceKey() is the way to get
    // it.
    QMap<QString, QString> result;
    while (query.next())
        result.insert(query.value(0).toString(), query.value(1).toString());
    return result;
}

// The login moves only if the target has none, while preferences are decided key by key. If from
// holds color and size and to holds color, only size moves and the old color stays under from.
bool WebAppSettingsDatabase::adoptRows(const QString &from, const QString &to)
{
    // Either name may answer differently afterwards, so both are forgotten.
    m_logins.remove(from);
    m_logins.remove(to);
    QSqlDatabase db = connection();
    db.transaction();
    const QSqlQuery login = run(QStringLiteral("UPDATE webapp_login_info SET webappname = ? WHERE webappname = ? "
                                               "AND NOT EXISTS (SELECT 1 FROM webapp_login_info WHERE webappname = ?)"),
                                {textValue(to), textValue(from), textValue(to)});
    const QSqlQuery preferences =
        run(QStringLiteral("UPDATE webapp_preference_info SET webappname = ? WHERE webappname = ? AND key NOT IN "
                           "(SELECT key FROM webapp_preference_info WHERE webappname = ?)"),
            {textValue(to), textValue(from), textValue(to)});
    // The commit is tried only after both updates have run; if anything fails, the rollback leaves
    // login and preferences together under the old name.
    if (!login.isActive() || !preferences.isActive() || !db.commit()) {
        db.rollback();
        return false;
    }
    return login.numRowsAffected() > 0 || preferences.numRowsAffected() > 0;
}
