#pragma once

#include <QObject>
#include <QString>

// The "objWebAppPref" object of web-app pages: per-app key/value
// preferences, kept by the saved-logins controller. Whatever app a page
// names, it reaches only the preferences of the open web app. Empty names
// and keys, and an open app without a name, are refused with false or a null
// text.
class WebAppPreference : public QObject
{
    Q_OBJECT

public:
    static WebAppPreference *instance();

public slots:
    bool setWgtPreference(const QString &webappname, const QString &key, const QString &value);
    QString getWgtPreference(const QString &webappname, const QString &key);
    bool removeWgtPreference(const QString &webappname, const QString &key);
    bool clearWgtPreference(const QString &webappname);
    QString getWgtPreferenceKey(const QString &webappname, int index);

private:
    WebAppPreference();

    // The app whose preferences a call naming webappname may touch: the
    // open one when it is the one named, or none.
    static QString boundWebApp(const QString &webappname);
};
