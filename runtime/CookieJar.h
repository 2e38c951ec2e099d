#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QString>

class QDataStream;

// The persistent cookies of the pages shown in the phone screen. Loads
// "cookies.ini" from the data folder on first use, keeps cookies under the
// phone browser's acceptance rules, and writes the persistent ones back when
// saved or destroyed.
class CookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    static constexpr int MaxCookieBytes = 4096;
    static constexpr int MaxCookiesPerHost = 20;

    explicit CookieJar(QObject *parent = nullptr);
    // The same with an explicit data folder; the file is that folder's "cookies.ini".
    explicit CookieJar(const QString &dataDirectory, QObject *parent = nullptr);
    ~CookieJar() override;

    QString cookieFilePath() const;

    void load();
    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url) override;
    // Removes the cookie from the jar and, at the next save, from the file.
    bool deleteCookie(const QNetworkCookie &cookie) override;
    void purgeOldCookies();
    // Empties the jar and deletes the file; true when a file was deleted.
    bool clear();
    // Takes in the cookies of another jar, reading the file first when needed;
    // one cookie per (domain, name, path).
    void mergeFrom(const QNetworkCookieJar *other);
    // Every cookie the jar keeps, for every site, reading the file first
    // when needed.
    QList<QNetworkCookie> storedCookies();

    // True when a cookie of this domain belongs to the host: the domain,
    // without its leading dot, is the host or one of its parents, matched on
    // whole labels. An empty domain belongs to every host.
    static bool domainMatchesHost(const QString &domain, const QString &host);
    // The phone's rules for one cookie that a page at url sends: its domain
    // and path completed, cut to MaxCookieBytes; false when it is dropped.
    static bool acceptCookie(QNetworkCookie &cookie, const QUrl &url);
    // Removes the cookies of host beyond the MaxCookiesPerHost-th and the
    // expired ones; true when any was removed.
    static bool capCookiesOfHost(QList<QNetworkCookie> &cookies, const QString &host);

public slots:
    void save();

private:
    // QNetworkCookieJar keeps its list protected; the merge reads another jar's.
    static QList<QNetworkCookie> cookiesOf(const QNetworkCookieJar *jar);
    // Reads the file into the jar; false when it exists but cannot be read
    // whole and as a cookie list.
    bool readFile();
    // Renames the file to the newest backup, shifting the older ones.
    void moveFileAside();

    bool m_loaded = false;
    // Cookies changed since the file was last written.
    bool m_dirty = false;
    // Set when an unreadable file could not be moved aside: it is never overwritten.
    bool m_fileKept = false;
    QString m_cookieFilePath;
    QString m_dataDirectory;
};

// The value of "cookies" in the file: version 1, the count, then each cookie
// in its full Set-Cookie form.
QDataStream &operator<<(QDataStream &stream, const QList<QNetworkCookie> &cookies);
QDataStream &operator>>(QDataStream &stream, QList<QNetworkCookie> &cookies);
