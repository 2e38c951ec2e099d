#pragma once

#include "runtime/LoginInfo.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class WebAppSettingsDatabase;

// Stands between the simulator and the saved-logins and preferences
// database: answers what is saved, asks the user in the phone screen whether
// a submitted password is to be saved or a saved one cleared, and forwards
// the per-app preferences.
class WebAppSettingsController : public QObject
{
    Q_OBJECT

public:
    static WebAppSettingsController *instance();
    ~WebAppSettingsController() override;

    // The name an app's login and preferences are kept under: the name it
    // declares and where it comes from (its config.xml, bundle or address),
    // so that another folder or bundle declaring the same name reaches none
    // of them. Empty when the app declares no name.
    static QString appKey(const QString &name, const QString &source);
    // Where the app of `manifestPath` comes from, one text for each: a file
    // by its canonical path (a link or another spelling of the folder is the
    // same app), a web address by its origin (scheme, host and port).
    static QString appSource(const QString &manifestPath);
    // The declared name within a key, as the user knows the app.
    static QString appName(const QString &key);
    // The key of the app open now; empty when there is none or it has no
    // name. Rows kept under the bare name, as earlier versions kept them,
    // go to the first app of that name that asks for its key: nothing tells
    // which folder wrote them, and from then on they are that app's alone.
    QString currentAppKey();

    bool hasLoginInfo(const QString &webappname) const;
    LoginInfo loginInfo(const QString &webappname) const;
    bool saveLoginInfo(const LoginInfo &info);

    // Asks whether a submitted login is to be saved (or is to replace the
    // saved one) and stores the answer; asks nothing for a blacklisted app,
    // an empty user name or password, or a login that is already saved.
    void askSavePassword(const QString &webappname, const QString &username,
                         const QString &password);
    // True only when the user answered Yes and the saved login was deleted.
    bool askClearPassword(const QString &webappname);

    QMap<QString, QString> preferences(const QString &webappname) const;
    bool setPreference(const QString &webappname, const QString &key, const QString &value);
    QString preference(const QString &webappname, const QString &key) const;
    bool removePreference(const QString &webappname, const QString &key);
    bool clearPreferences(const QString &webappname);
    QString preferenceKey(const QString &webappname, int index) const;

private:
    WebAppSettingsController();

    std::unique_ptr<WebAppSettingsDatabase> m_database;
    // Keys whose bare-name rows were looked for in this run.
    QSet<QString> m_adopted;
};
