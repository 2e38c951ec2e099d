#pragma once

#include "runtime/LoginInfo.h"

#include <QHash>
#include <QMap>
#include <QString>

class QSqlDatabase;

// The SQLite file "webappsettings.db": one saved login per web app and any
// number of key/value preferences per web app. Opens the file through the
// connection "WebAppSettings". A file written by another version, or one that
// fails its integrity check, is moved aside to a numbered backup (the user is
// told) and created anew.
//
// Every lookup and write is a prepared statement with bound values, so names
// and keys coming from page script never become part of the SQL text, and
// every row of the table is seen.
class WebAppSettingsDatabase
{
public:
    // folder: where "webappsettings.db" lives; created when missing.
    explicit WebAppSettingsDatabase(const QString &folder);
    ~WebAppSettingsDatabase();

    WebAppSettingsDatabase(const WebAppSettingsDatabase &) = delete;
    WebAppSettingsDatabase &operator=(const WebAppSettingsDatabase &) = delete;

    QString filePath() const;

    bool saveLoginInfo(const QString &webappname, const QString &username,
                       const QString &password, int isblacklisted);
    bool deleteLoginInfo(const QString &webappname);
    LoginInfo loginInfo(const QString &webappname) const;
    bool hasLoginInfo(const QString &webappname) const;

    bool setPreference(const QString &webappname, const QString &key, const QString &value);
    QString preference(const QString &webappname, const QString &key) const;
    bool removePreference(const QString &webappname, const QString &key);
    bool clearPreferences(const QString &webappname);
    // The key of the index-th preference of the web app in the order they
    // were stored; a null text when there is no such row.
    QString preferenceKey(const QString &webappname, int index) const;
    QMap<QString, QString> preferences(const QString &webappname) const;

    // Moves the login and the preferences kept under from to to, where to
    // has none of its own; true when a row moved.
    bool adoptRows(const QString &from, const QString &to);

private:
    bool hasConnection() const;
    void addConnection();
    enum Unusable { Usable, Damaged, Older, Newer };

    // The file's user version; -1 when it cannot be read.
    int userVersion() const;
    bool isIntact() const;
    Unusable unusableReason() const;
    void createDatabase();
    void createSchema(const QSqlDatabase &db);
    // Moves the file to its newest backup and tells the user why; false
    // (after a warning) when it stays where it is.
    bool moveAside(Unusable reason);

    QString m_filePath;
    // Logins as the file holds them, read once per app: every page load of
    // an app asks for its login. Only this class writes the table.
    mutable QHash<QString, LoginInfo> m_logins;
};
