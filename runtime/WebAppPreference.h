#pragma once

#include <QObject>
#include <QString>

// The "objWebAppPref" object of a web-app page: per-app key/value
// preferences, kept by the saved-logins controller under the key of the app
// the page was given it for. Whatever app a page names, and whichever app is
// open when it calls, it reaches only that app's preferences: the page of a
// replaced app saves as it unloads, after the next app (which may declare
// the same name) opened. Empty names and keys, and an app without a name,
// are refused with false or a null text.
class WebAppPreference : public QObject
{
    Q_OBJECT

public:
    // For the app that declares name, whose preferences are kept under key.
    WebAppPreference(const QString &name, const QString &key, QObject *parent = nullptr);
    ~WebAppPreference() override;

    QString key() const { return m_key; }

public slots:
    bool setWgtPreference(const QString &webappname, const QString &key, const QString &value);
    QString getWgtPreference(const QString &webappname, const QString &key);
    bool removeWgtPreference(const QString &webappname, const QString &key);
    bool clearWgtPreference(const QString &webappname);
    QString getWgtPreferenceKey(const QString &webappname, int index);

private:
    // The key of the preferences a call naming webappname may touch: this
    // app's when it is the one named, else empty.
    QString boundWebApp(const QString &webappname) const;

    const QString m_name;
    const QString m_key;
};
