#include "core/StorageManager.h"

#include "core/Constants.h"
#include "core/DialogService.h"
#include "core/FileBackup.h"
#include "core/Log.h"
#include "core/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstring>

namespace {

const char *const kTag = "StorageManager";
bool gErrorShown = false;
// Backups of files that could not be used, as the other stores keep them.
const int kMaxBackups = 3;

// The store's named connection, not opened by the look-up.
QSqlDatabase connection()
{
    return QSqlDatabase::database(StorageManager::connectionName(), false);
}

// Why an open database cannot be used; null when it can. SQLite opens any
// file: one that is not a database, or is cut short, fails only at the
// statements that read it, so the whole file is checked. This program
// leaves the user version at 0: another one was set by a newer version.
const char *unusableReason(const QSqlDatabase &db, QString *error)
{
    QSqlQuery check(db);
    if (!check.exec(gIntegrityCheckSql) || !check.next()) {
        *error = check.lastError().text();
        return QT_TRANSLATE_NOOP("StorageManager", "it is damaged");
    }
    if (check.value(0).toString() != QLatin1String("ok")) {
        *error = check.value(0).toString();
        return QT_TRANSLATE_NOOP("StorageManager", "it is damaged");
    }
    if (!check.exec(gGetUserVersionSql) || !check.next()) {
        *error = check.lastError().text();
        return QT_TRANSLATE_NOOP("StorageManager", "it is damaged");
    }
    if (check.value(0).toInt() != 0) {
        *error = QStringLiteral("user version %1").arg(check.value(0).toInt());
        return QT_TRANSLATE_NOOP("StorageManager", "a newer version of Kordane wrote it");
    }
    return nullptr;
}

// A change the store could not make: its caller is told by the return, the log says why.
bool failed(const QString &what, const QSqlError &error)
{
    WriteLog(1, kTag, "cannot %s: %s\n", what, error.text());
    return false;
}

} // namespace

StorageManager *StorageManager::instance()
{
    static StorageManager *store = nullptr;
    if (store)
        return store;
    auto *candidate = new StorageManager;
    if (!candidate->openDatabase()) {
        delete candidate;
        return nullptr;
    }
    store = candidate;
    return store;
}

QString StorageManager::connectionName()
{
    return QStringLiteral("Torvaline");
}

QString StorageManager::tableName(const QString &name)
{
    QByteArray bytes = name.toLatin1();
    for (char &byte : bytes) {
        if (byte == '\0' || !std::strchr(gTableNameAlphabet.latin1(), byte))
            byte = '_';
    }
    return QStringLiteral("widget") + QString::fromLatin1(bytes);
}

bool StorageManager::openDatabase()
{
    QDir().mkpath(Platform::dataFolder());
    const QString path = QDir::toNativeSeparators(dbFilePath());
    QSqlDatabase db = connection();
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName());
        db.setHostName(connectionName());
        db.setDatabaseName(path);
    }
    if (db.isOpen())
        return true;
    QString error;
    if (db.open()) {
        const char *reason = unusableReason(db, &error);
        if (!reason)
            return true;
        db.close();
        // The settings are the user's: the file is kept beside a new one
        // that starts from the defaults, never deleted or written over.
        const QString backup = moveToNumberedBackup(path, kMaxBackups);
        if (!backup.isEmpty()) {
            WriteLog(1, kTag, "%s (%s) moved to %s\n", path, error, backup);
            const QString text = QCoreApplication::translate("StorageManager",
                                                             "The settings file could not be used (%1). It was moved "
                                                             "to %2, and the settings start from their defaults.")
                                     .arg(QCoreApplication::translate("StorageManager", reason),
                                          QDir::toNativeSeparators(backup));
            // The store opens on first use, which may be inside the engine's
            // page loading: the user is told from the event loop instead.
            QMetaObject::invokeMethod(
                qApp,
                [text] {
                    DialogService::warning(nullptr, QCoreApplication::translate("StorageManager", "Settings"), text);
                },
                Qt::QueuedConnection);
            if (db.open())
                return true;
            error = db.lastError().text();
        } else {
            WriteLog(1, kTag, "cannot move %s (%s) aside\n", path, error);
        }
    } else {
        error = db.lastError().text();
    }
    // Shown once per run: every caller of instance() would repeat it.
    if (!gErrorShown) {
        gErrorShown = true;
        DialogService::warning(nullptr, QCoreApplication::translate("StorageManager", "DB ERROR"),
                               QCoreApplication::translate("StorageManager", "Kordane might not work due to error: ") +
                                   error,
                               QMessageBox::Ok);
    }
    return false;
}

bool StorageManager::set(const QVariant &TableName, const QVariant &Key, const QVariant &Value)
{
    const QString key = Key.toString();
    const QString name = TableName.toString();
    if (key.isEmpty() || name.isEmpty())
        return false;
    QSqlDatabase db = connection();
    if (!db.isOpen())
        return false;
    const QString table = tableName(name);
    const QString value = Value.toString();

    // Every page load stores the phone's state again: a value this store
    // wrote last costs no query. Table names hold no line end.
    const QString stored = table + QLatin1Char('\n') + key;
    if (!value.isEmpty() && m_written.value(stored) == value)
        return true;
    const bool written = write(table, key, value);
    if (written && !value.isEmpty())
        m_written.insert(stored, value);
    else
        m_written.remove(stored);
    return written;
}

bool StorageManager::write(const QString &table, const QString &key, const QString &value)
{
    QSqlDatabase db = connection();
    QSqlQuery select(db);
    select.prepare(QStringLiteral("SELECT value FROM ") + table + QStringLiteral(" WHERE key = :key"));
    select.bindValue(QStringLiteral(":key"), key);
    if (select.exec() && select.next()) {
        // Rewriting the same value would only cost a synced write.
        if (!value.isEmpty() && select.value(0).toString() == value)
            return true;
        QSqlQuery change(db);
        if (!value.isEmpty()) {
            change.prepare(QStringLiteral("update ") + table + QStringLiteral(" set value = :Val where key = :Key"));
            change.bindValue(QStringLiteral(":Val"), value);
        } else {
            change.prepare(QStringLiteral("delete from ") + table + QStringLiteral(" where key = :Key"));
        }
        change.bindValue(QStringLiteral(":Key"), key);
        return change.exec() || failed(QStringLiteral("write %1 in %2").arg(key, table), change.lastError());
    }
    if (value.isEmpty())
        return false;

    const QString insertSql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (key,value) ") +
                              QStringLiteral("VALUES (:key , :value)");
    QSqlQuery insert(db);
    auto tryInsert = [&]() {
        insert.prepare(insertSql);
        insert.bindValue(QStringLiteral(":key"), key);
        insert.bindValue(QStringLiteral(":value"), value);
        return insert.exec();
    };
    if (tryInsert())
        return true;
    // The first value of a table makes the table. One that is there already
    // is left as it is, and the second insert meets what failed the first.
    QSqlQuery create(db);
    if (!create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table +
                     QStringLiteral(" (key VARCHAR(1024) NOT NULL, value VARCHAR(1024) NOT NULL)")))
        return failed(QStringLiteral("create %1").arg(table), create.lastError());
    return tryInsert() || failed(QStringLiteral("write %1 in %2").arg(key, table), insert.lastError());
}

QVariant StorageManager::get(const QVariant &TableName, const QVariant &Key)
{
    const QString key = Key.toString();
    const QString name = TableName.toString();
    if (key.isEmpty() || name.isEmpty())
        return QVariant();
    QSqlDatabase db = connection();
    if (!db.isOpen())
        return QVariant();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT value FROM ") + tableName(name) + QStringLiteral(" WHERE key = :key"));
    query.bindValue(QStringLiteral(":key"), key);
    if (query.exec() && query.next())
        return query.value(0);
    return QVariant();
}

bool StorageManager::clearAllEntries(const QVariant &aTableName)
{
    m_written.clear();
    QSqlDatabase db = connection();
    if (!db.isOpen())
        return false;
    const QString table = tableName(aTableName.toString());
    QSqlQuery query(db);
    return query.exec(QStringLiteral("DELETE FROM ") + table)
           || failed(QStringLiteral("clear %1").arg(table), query.lastError());
}

QVariantMap StorageManager::getAll(const QVariant &TableName)
{
    QVariantMap values;
    if (!openDatabase())
        return values;
    QSqlQuery query(connection());
    if (!query.exec(QStringLiteral("select * from ") + tableName(TableName.toString())))
        return values;
    while (query.next())
        values.insert(query.value(0).toString(), query.value(1).toString());
    return values;
}

StorageBatch::StorageBatch(StorageManager *storage)
    : m_storage(storage)
{
    QSqlDatabase db = connection();
    m_open = storage && db.isOpen() && db.transaction();
}

StorageBatch::~StorageBatch()
{
    if (!m_open)
        return;
    QSqlDatabase db = connection();
    if (db.commit())
        return;
    WriteLog(1, "StorageManager", "cannot write the batched changes: %s\n", db.lastError().text());
    // The writes it gathered are gone.
    m_storage->m_written.clear();
}

QString StorageManager::dbFilePath()
{
    return Platform::dataFolder() + QStringLiteral("kordane.db");
}

void StorageManager::clearDB()
{
    m_written.clear();
    QSqlDatabase db = connection();
    if (!db.isOpen())
        return;
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("SELECT * FROM SQLITE_MASTER WHERE type='table' ORDER BY name")))
        return;
    while (tables.next()) {
        const QString table = tables.value(1).toString();
        QSqlQuery clear(db);
        if (!clear.exec(QStringLiteral("DELETE FROM ") + table))
            failed(QStringLiteral("clear %1").arg(table), clear.lastError());
    }
}

bool StorageManager::isSettingsPresent(const QVariant &TableName)
{
    const QString name = TableName.toString();
    if (name.isEmpty())
        return false;
    QSqlDatabase db = connection();
    if (!db.isOpen())
        return false;
    const QString table = tableName(name);
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("SELECT * FROM SQLITE_MASTER WHERE type='table' ORDER BY name")))
        return false;
    while (tables.next()) {
        if (tables.value(1).toString() == table)
            return true;
    }
    return false;
}
