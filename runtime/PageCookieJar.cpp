/*
 * Filters, caps and stores the cookies that pages set, and sends "file:" URLs to a separate jar
 * for each app identity while other URLs use this jar itself. Every removal is noted in a list
 * that survives until the next save. That save takes the list, deletes those cookies from the
 * app's store, merges in what the session jar still holds, and writes the file. App jars are made
 * when first asked for and stay in the map until this object goes, so switching apps loses nothing
 * in between.
 */
#include "runtime/PageCookieJar.h"

#include "runtime/CookieJar.h"

#include <QCryptographicHash>
#include <QDir>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// The pages of a local app: file: has no host to tell one app from another.
bool isAppUrl(const QUrl &url)
{
    return url.isLocalFile();
}

} // namespace

bool CappedCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url)
{
    QList<QNetworkCookie> accepted;
    for (QNetworkCookie cookie : cookieList) {
        if (CookieJar::acceptCookie(cookie, url))
            accepted.append(cookie);
    }
    // QNetworkCookieJar calls the virtual deleteCookie() for each cookie it is about to insert, so
    // replaced and expired ones are noted during this call.
    const bool stored = QNetworkCookieJar::setCookiesFromUrl(accepted, url);
    QList<QNetworkCookie> cookies = allCookies();
    if (CookieJar::capCookiesOfHost(cookies, url.host())) {
        // setAllCookies() replaces the list without going through deleteCookie(), so the cookies
        // the cap dropped have to be noted by hand, and before the call, while allCookies() still
        // returns the full list.
        for (const QNetworkCookie &cookie : allCookies()) {
            if (!cookies.contains(cookie))
                rememberRemoved(cookie);
        }
        setAllCookies(cookies);
    }
    return stored;
}

bool CappedCookieJar::deleteCookie(const QNetworkCookie &cookie)
{
    // A cookie set again is deleted first too: takeRemovedCookies() tells the two apart.
    const bool removed = QNetworkCookieJar::deleteCookie(cookie);
    if (removed)
        rememberRemoved(cookie);
    return removed;
}

void CappedCookieJar::rememberRemoved(const QNetworkCookie &cookie)
{
    // Once per cookie, however often it changes before the next take.
    const bool known = std::any_of(m_removed.cbegin(), m_removed.cend(),
                                   [&cookie](const QNetworkCookie &other) { return other.hasSameIdentifier(cookie); });
    if (!known)
        m_removed.append(cookie);
}

QList<QNetworkCookie> CappedCookieJar::takeRemovedCookies()
{
    // Emptying the member here means each removal is handed out once; a caller that ignores the
    // result loses it.
    QList<QNetworkCookie> removed = std::exchange(m_removed, {});
    const QList<QNetworkCookie> kept = allCookies();
    // Cookies match by name, domain and path, not by value. When a=1 is replaced by a=2, the old
    // cookie was noted as removed, but "a" is still in the jar, so it is taken off the list.
    const auto isKept = [&kept](const QNetworkCookie &cookie) {
        return std::any_of(kept.cbegin(), kept.cend(),
                           [&cookie](const QNetworkCookie &other) { return other.hasSameIdentifier(cookie); });
    };
    removed.erase(std::remove_if(removed.begin(), removed.end(), isKept), removed.end());
    return removed;
}

PageCookieJar::PageCookieJar(std::function<QString()> appIdentity, const QString &appFolder, QObject *parent)
    : CappedCookieJar(parent)
    , m_appIdentity(std::move(appIdentity))
    , m_appFolder(appFolder)
{
}

PageCookieJar::~PageCookieJar()
{
    // The members are still alive in the destructor's body, so the session jars can be written one
    // last time.
    saveAppCookies();
}

QList<QNetworkCookie> PageCookieJar::cookiesForUrl(const QUrl &url) const
{
    // Even a read may have to create the app's jar and load its file, which is why const is cast
    // away here.
    if (isAppUrl(url))
        return const_cast<PageCookieJar *>(this)->appJar()->cookiesForUrl(url);
    return QNetworkCookieJar::cookiesForUrl(url);
}

bool PageCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url)
{
    const bool stored = isAppUrl(url) ? appJar()->setCookiesFromUrl(cookieList, url)
                                      : CappedCookieJar::setCookiesFromUrl(cookieList, url);
    // A cookie set to expire removes one and stores nothing: that is a change too.
    if (!cookieList.isEmpty())
        emit cookiesChanged();
    return stored;
}

CappedCookieJar *PageCookieJar::appJar()
{
    // The identity is asked for on every call, so a change of app takes effect with the next
    // cookie request and needs no notice to this jar.
    const QString identity = m_appIdentity ? m_appIdentity() : QString();
    AppCookies &app = m_apps[identity];
    if (!app.session) {
        app.session.reset(new CappedCookieJar);
        if (!identity.isEmpty()) {
            app.store.reset(new CookieJar(appCookieFolder(identity)));
            // insertCookie() does not pass through setCookiesFromUrl(), so neither acceptCookie()
            // nor the cap is applied to cookies loaded from the store.
            for (const QNetworkCookie &cookie : app.store->storedCookies())
                app.session->insertCookie(cookie);
            takeEarlierAppCookies(app);
        }
    }
    return app.session.get();
}

void PageCookieJar::setEarlierAppCookies(const QList<QNetworkCookie> &cookies)
{
    m_earlierAppCookies = cookies;
}

void PageCookieJar::takeEarlierAppCookies(AppCookies &app)
{
    if (m_earlierAppCookies.isEmpty())
        return;
    // The waiting list is emptied as it is taken, so just one app receives these cookies; the next
    // new app finds nothing.
    const QList<QNetworkCookie> earlier = std::exchange(m_earlierAppCookies, {});
    // The app's own cookies of this version win over the earlier ones.
    const QList<QNetworkCookie> own = app.store->storedCookies();
    for (const QNetworkCookie &cookie : earlier) {
        const bool known = std::any_of(own.cbegin(), own.cend(), [&cookie](const QNetworkCookie &other) {
            return other.hasSameIdentifier(cookie);
        });
        if (!known)
            app.session->insertCookie(cookie);
    }
    // The store is saved before the signal goes out, so a listener that discards its own copy does
    // so after save() has run. The signal carries the whole earlier list, including cookies
    // skipped above.
    app.store->mergeFrom(app.session.get());
    app.store->save();
    emit earlierAppCookiesTaken(earlier);
}

void PageCookieJar::saveAppCookies()
{
    for (auto &entry : m_apps) {
        AppCookies &app = entry.second;
        // Taken even for the start page, which has no store: otherwise its list of removals would
        // keep growing through the run.
        const QList<QNetworkCookie> removed = app.session->takeRemovedCookies();
        if (!app.store)
            continue;
        // The session jar no longer holds these cookies, so the merge below cannot tell the store
        // about them; they have to be deleted by name.
        for (const QNetworkCookie &cookie : removed)
            app.store->deleteCookie(cookie);
        app.store->mergeFrom(app.session.get());
        app.store->save();
    }
}

QString PageCookieJar::appCookieFolder(const QString &identity) const
{
    // The hash turns an identity with slashes or colons into 40 hexadecimal digits, which work as
    // one folder name. Another hash or encoding would leave existing folders unread.
    const QByteArray key = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(m_appFolder).filePath(QString::fromLatin1(key));
}
