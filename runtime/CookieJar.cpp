#include "CookieJar.h"

#include "core/Log.h"
#include "core/Platform.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QSettings>
#include <QUrl>
#include <QtDebug>

namespace {

const char *const LogTag = "CookieJar";
const qint32 CookieFileVersion = 1;
const char *const CookiesKey = "cookies";
const char *const CookieListTypeName = "QList<QNetworkCookie>";

// The version the last cookie list read from a stream carried; QSettings
// gives the reader no other way to tell an unreadable value from an empty one.
qint32 gLastReadVersion = 0;

void registerCookieListType()
{
    qRegisterMetaType<QList<QNetworkCookie>>(CookieListTypeName);
    qRegisterMetaTypeStreamOperators<QList<QNetworkCookie>>(CookieListTypeName);
}

bool isExpired(const QNetworkCookie &cookie, const QDateTime &now)
{
    return cookie.expirationDate().isValid() && cookie.expirationDate() < now;
}

bool isSameCookie(const QNetworkCookie &a, const QNetworkCookie &b)
{
    return a.domain() == b.domain() && a.name() == b.name() && a.path() == b.path();
}

} // namespace

QDataStream &operator<<(QDataStream &stream, const QList<QNetworkCookie> &cookies)
{
    stream << CookieFileVersion;
    stream << qint32(cookies.size());
    for (const QNetworkCookie &cookie : cookies)
        stream << cookie.toRawForm(QNetworkCookie::Full);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, QList<QNetworkCookie> &cookies)
{
    cookies.clear();
    qint32 version = 0;
    stream >> version;
    gLastReadVersion = version;
    if (version != CookieFileVersion)
        return stream;
    qint32 count = 0;
    stream >> count;
    for (qint32 i = 0; i < count && !stream.atEnd(); ++i) {
        QByteArray value;
        stream >> value;
        const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(value);
        if (parsed.isEmpty() && !value.isEmpty())
            qWarning() << "CookieJar: Unable to parse saved cookie:" << value;
        cookies += parsed;
    }
    return stream;
}

CookieJar::CookieJar(QObject *parent)
    : CookieJar(Platform::dataFolder(), parent)
{
}

CookieJar::CookieJar(const QString &dataDirectory, QObject *parent)
    : QNetworkCookieJar(parent)
    , m_dataDirectory(dataDirectory)
{
    m_cookieFilePath = m_dataDirectory;
    if (!m_cookieFilePath.endsWith(QLatin1Char('/')) && !m_cookieFilePath.endsWith(QDir::separator()))
        m_cookieFilePath += QDir::separator();
    m_cookieFilePath += QStringLiteral("cookies.ini");
    WriteLog(4, LogTag, "Constructing..\n");
}

CookieJar::~CookieJar()
{
    WriteLog(4, LogTag, "Destructing...\n");
    save();
}

QString CookieJar::cookieFilePath() const
{
    return m_cookieFilePath;
}

void CookieJar::load()
{
    if (m_loaded)
        return;
    registerCookieListType();
    gLastReadVersion = 0;
    bool unreadable = false;
    {
        QSettings cookieSettings(m_cookieFilePath, QSettings::IniFormat);
        const QVariant value = cookieSettings.value(QLatin1String(CookiesKey));
        setAllCookies(value.value<QList<QNetworkCookie>>());
        unreadable = cookieSettings.status() != QSettings::NoError
                || (value.isValid() && (value.userType() != qMetaTypeId<QList<QNetworkCookie>>()
                                        || gLastReadVersion != CookieFileVersion));
    }
    m_loaded = true;
    // A file this program cannot read (damaged, or written by another
    // version) is kept aside rather than overwritten by the next save.
    if (unreadable)
        moveFileAside();
}

void CookieJar::moveFileAside()
{
    const QString aside = m_cookieFilePath + QStringLiteral(".bak");
    QFile::remove(aside);
    if (QFile::rename(m_cookieFilePath, aside))
        WriteLog(1, LogTag, "load: unreadable %s moved to %s\n", m_cookieFilePath, aside);
    else
        WriteLog(1, LogTag, "load: cannot move the unreadable %s aside\n", m_cookieFilePath);
}

QList<QNetworkCookie> CookieJar::cookiesForUrl(const QUrl &url) const
{
    const_cast<CookieJar *>(this)->load();
    QList<QNetworkCookie> cookies = QNetworkCookieJar::cookiesForUrl(url);
    if (url.scheme() != QLatin1String("https")) {
        cookies.erase(std::remove_if(cookies.begin(), cookies.end(),
                                     [](const QNetworkCookie &cookie) { return cookie.isSecure(); }),
                      cookies.end());
    }
    return cookies;
}

bool CookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url)
{
    if (QSettings().value(QStringLiteral("Cookies")).toInt() == 0)
        return false;
    load();

    QList<QNetworkCookie> accepted;
    for (QNetworkCookie cookie : cookieList) {
        QString domain = cookie.domain();
        if (!domain.isEmpty() && domain != url.host() && !domain.startsWith(QLatin1Char('.'))) {
            domain.prepend(QLatin1Char('.'));
            cookie.setDomain(domain);
        }
        if (domain.lastIndexOf(QLatin1Char('.')) == 0)
            continue; // a bare top-level domain
        if (cookie.path().isEmpty()) {
            const QString path = url.path();
            cookie.setPath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        }
        if (cookie.isSecure() && url.scheme() != QLatin1String("https"))
            continue;
        if (cookie.name().size() > MaxCookieBytes)
            continue;
        if (cookie.name().size() + cookie.value().size() >= MaxCookieBytes)
            cookie.setValue(cookie.value().left(MaxCookieBytes - cookie.name().size()));
        accepted.append(cookie);
    }

    const bool stored = QNetworkCookieJar::setCookiesFromUrl(accepted, url);
    m_dirty |= stored;
    capCookiesOfHost(url.host());
    return stored;
}

void CookieJar::capCookiesOfHost(const QString &host)
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<QNetworkCookie> kept;
    int counted = 0;
    bool removed = false;
    for (const QNetworkCookie &cookie : allCookies()) {
        if (domainMatchesHost(cookie.domain(), host)) {
            if (counted >= MaxCookiesPerHost || isExpired(cookie, now)) {
                removed = true;
                continue;
            }
            ++counted;
        }
        kept.append(cookie);
    }
    if (removed) {
        setAllCookies(kept);
        m_dirty = true;
    }
}

void CookieJar::purgeOldCookies()
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<QNetworkCookie> cookies = allCookies();
    const int before = cookies.size();
    cookies.erase(std::remove_if(cookies.begin(), cookies.end(),
                                 [&now](const QNetworkCookie &cookie) { return isExpired(cookie, now); }),
                  cookies.end());
    if (cookies.size() != before) {
        setAllCookies(cookies);
        m_dirty = true;
    }
}

void CookieJar::save()
{
    if (!m_loaded)
        return;
    purgeOldCookies();
    // The file already holds what the jar holds.
    if (!m_dirty)
        return;
    QList<QNetworkCookie> persistent = allCookies();
    persistent.erase(std::remove_if(persistent.begin(), persistent.end(),
                                    [](const QNetworkCookie &cookie) { return cookie.isSessionCookie(); }),
                     persistent.end());
    if (!QDir().mkpath(m_dataDirectory))
        WriteLog(1, LogTag, "save: cannot create the data folder %s\n", m_dataDirectory);
    QSettings cookieSettings(m_cookieFilePath, QSettings::IniFormat);
    cookieSettings.setValue(QLatin1String(CookiesKey), QVariant::fromValue(persistent));
    cookieSettings.sync();
    if (cookieSettings.status() != QSettings::NoError)
        WriteLog(1, LogTag, "save: cannot write %s\n", m_cookieFilePath);
    else
        m_dirty = false;
}

bool CookieJar::clear()
{
    setAllCookies(QList<QNetworkCookie>());
    m_dirty = true;
    return QFile::exists(m_cookieFilePath) && QFile::remove(m_cookieFilePath);
}

void CookieJar::mergeFrom(const QNetworkCookieJar *other)
{
    // Merged into an unread jar, the cookies would be replaced by the file's
    // on the next load and never saved.
    load();
    const QList<QNetworkCookie> before = allCookies();
    QList<QNetworkCookie> own = before;
    QList<QNetworkCookie> others = cookiesOf(other);
    for (QNetworkCookie &cookie : own) {
        for (auto it = others.begin(); it != others.end();) {
            if (!isSameCookie(cookie, *it)) {
                ++it;
                continue;
            }
            // The other jar holds what the pages were sent last: its value
            // wins; an unchanged value keeps the later of the two expiries.
            if (cookie.value() == it->value()) {
                if (it->expirationDate() > cookie.expirationDate())
                    cookie.setExpirationDate(it->expirationDate());
            } else {
                cookie = *it;
            }
            it = others.erase(it);
        }
    }
    const QList<QNetworkCookie> merged = own + others;
    if (merged != before) {
        setAllCookies(merged);
        m_dirty = true;
    }
}

bool CookieJar::domainMatchesHost(const QString &domain, const QString &host)
{
    if (domain.isEmpty())
        return true;
    const QString bare = domain.startsWith(QLatin1Char('.')) ? domain.mid(1) : domain;
    if (host.compare(bare, Qt::CaseInsensitive) == 0)
        return true;
    return host.endsWith(QLatin1Char('.') + bare, Qt::CaseInsensitive);
}

QList<QNetworkCookie> CookieJar::cookiesOf(const QNetworkCookieJar *jar)
{
    // Naming the protected member through this class yields a pointer that
    // applies to any QNetworkCookieJar.
    const auto allCookiesOf = &CookieJar::allCookies;
    return (jar->*allCookiesOf)();
}
