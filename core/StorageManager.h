#ifndef KORDANE_CORE_STORAGEMANAGER_H
#define KORDANE_CORE_STORAGEMANAGER_H

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// String values under string keys in named tables of "kordane.db" in the
// data folder: the settings store and each web app's device settings. A
// logical table name maps to "widget" + the name with every character other
// than letters, digits and "_" turned into "_". GUI thread only.
class StorageManager : public QObject
{
    Q_OBJECT

public:
    // The store, created on first use; null (after one "DB ERROR" box) when
    // the database cannot be opened. A later call tries again.
    static StorageManager *instance();

    static QString connectionName();
    // The SQL table that holds the logical table `name`.
    static QString tableName(const QString &name);

    // True when the store's connection is open afterwards.
    bool openDatabase();

public slots:
    bool set(const QVariant &TableName, const QVariant &Key, const QVariant &Value);
    QVariant get(const QVariant &TableName, const QVariant &Key);
    bool clearAllEntries(const QVariant &aTableName);
    QVariantMap getAll(const QVariant &TableName);
    QString dbFilePath();
    void clearDB();
    bool isSettingsPresent(const QVariant &TableName);

private:
    friend class StorageBatch;

    StorageManager() = default;
    bool write(const QString &table, const QString &key, const QString &value);

    // What this store last wrote under "table\nkey".
    QHash<QString, QString> m_written;
};

// Gathers the store's writes made during its lifetime into one transaction,
// so that the file is synced once at its end rather than after every write
// (the first start writes every default). Without a store it does nothing.
class StorageBatch
{
public:
    explicit StorageBatch(StorageManager *storage);
    ~StorageBatch();
    StorageBatch(const StorageBatch &) = delete;
    StorageBatch &operator=(const StorageBatch &) = delete;

private:
    StorageManager *m_storage;
    bool m_open = false;
};

#endif
