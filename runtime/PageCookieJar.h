#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class CookieJar;

// A jar in memory under the persistent jar's rules and caps: 20 cookies per
// host, each of at most 4,096 bytes. It remembers the cookies it lost (a page
// or server expired them, or the cap dropped them), so that the files that
// keep its cookies lose them too.
class CappedCookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    using QNetworkCookieJar::QNetworkCookieJar;

    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url) override;
    bool deleteCookie(const QNetworkCookie &cookie) override;
    // The cookies removed since the last call and not set again since.
    QList<QNetworkCookie> takeRemovedCookies();

private:
    void rememberRemoved(const QNetworkCookie &cookie);

    QList<QNetworkCookie> m_removed;
};

// The cookie jar of the pages shown in the phone screen. It keeps what the
// pages are sent under the same rules and caps as the persistent jar, so a
// flood of cookies stays at 20 per host of at most 4,096 bytes each.
// Every local app is shown from the same install folder, so "file:" cookies
// would reach every app: they are kept per app instead, for the run and, the
// persistent ones, in a file of the app's own under the data folder, read
// when the app's page first asks and written by saveAppCookies().
class PageCookieJar : public CappedCookieJar
{
    Q_OBJECT

public:
    // appIdentity names the local app that is shown ("" when none is);
    // appFolder is the data folder under which each app's cookies are kept.
    PageCookieJar(std::function<QString()> appIdentity, const QString &appFolder, QObject *parent = nullptr);
    ~PageCookieJar() override;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url) override;

    // Writes the apps' persistent "file:" cookies to their files.
    void saveAppCookies();
    // The folder that keeps the cookies of the app of this identity.
    QString appCookieFolder(const QString &identity) const;
    // The "file:" cookies an earlier version kept for every local app alike,
    // in the sites' file: the next local app shown takes them in.
    void setEarlierAppCookies(const QList<QNetworkCookie> &cookies);

signals:
    // A page set or removed cookies: what is kept should follow soon.
    void cookiesChanged();
    // The app shown now took the earlier version's "file:" cookies.
    void earlierAppCookiesTaken(const QList<QNetworkCookie> &cookies);

private:
    // The jar of the app shown now, made (and read) when it first asks.
    CappedCookieJar *appJar();

    struct AppCookies
    {
        std::unique_ptr<CappedCookieJar> session;
        // Null for the start page, whose cookies are not kept.
        std::unique_ptr<CookieJar> store;
    };
    // Gives a newly shown app the earlier version's "file:" cookies, if any wait.
    void takeEarlierAppCookies(AppCookies &app);

    std::function<QString()> m_appIdentity;
    QString m_appFolder;
    std::map<QString, AppCookies> m_apps;
    QList<QNetworkCookie> m_earlierAppCookies;
};
