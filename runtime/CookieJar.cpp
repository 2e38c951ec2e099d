#include "runtime/CookieJar.h"

#include "core/Diagnostics.h"
#include "core/FileBackup.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Platform.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaType>
#include <QSettings>
#include <QUrl>
#include <QtDebug>

namespace {

const char *const LogTag = "CookieJar";
const qint32 CookieFileVersion = 1;
const char *const CookiesKey = "cookies";
const char *const CookieListTypeName = "QList<QNetworkCookie>";

// Backups of unreadable files: "cookies.ini.bak" is the newest, then
// ".bak.1" and so on; the oldest goes when all are taken.
const int MaxBackups = 3;

// Whether the last cookie list read from a stream was read whole: version 1,
// every entry there and each one a cookie, and how many lists were read.
// QSettings gives the reader no other way to tell a damaged value from an
// empty one.
bool gLastReadComplete = false;
quint64 gListsRead = 0;
// QSettings parses a file once and serves it from its cache while it stays
// unchanged, so what a parse found is remembered per file.
QHash<QString, bool> gFileReadComplete;

// QSettings turns every stored "@Variant(" into whatever type it names, and
// Qt's readers of some types allocate what a count in the file asks for. So
// only a file of the jar's own shape is handed to QSettings: "[General]" and
// one "cookies" line whose single value is a cookie list.
const QByteArray CookiesLine = "cookies=";
const QByteArray CookieListPrefix = "@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x16QList<QNetworkCookie>\\0";
// The most a cookie file may hold: far more than the per-host cap allows
// for the hosts a developer visits.
const qint64 MaxFileBytes = 16 * 1024 * 1024;

// A value of one piece: quoted with no bare quote inside (a comma after the
// quote would start a list), or unquoted without a comma; not continued on
// the next line.
bool isSingleCookieList(const QByteArray &value)
{
    QByteArray inner = value;
    const bool quoted = value.startsWith('"');
    if (quoted) {
        if (value.size() < 2 || !value.endsWith('"'))
            return false;
        inner = value.mid(1, value.size() - 2);
    }
    bool escaped = false;
    for (const char c : inner) {
        if ((!escaped && c == '"') || (!quoted && (c == ',' || c == ';')))
            return false;
        escaped = !escaped && c == '\\';
    }
    return !escaped && inner.startsWith(CookieListPrefix);
}

bool hasCookieFileShape(const QByteArray &text)
{
    int cookieLines = 0;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line == "[General]")
            continue;
        if (!line.startsWith(CookiesLine) || !isSingleCookieList(line.mid(CookiesLine.size())))
            return false;
        ++cookieLines;
    }
    return cookieLines <= 1;
}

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
    ++gListsRead;
    gLastReadComplete = false;
    qint32 version = 0;
    stream >> version;
    if (version != CookieFileVersion)
        return stream;
    qint32 count = 0;
    stream >> count;
    bool allParsed = true;
    qint32 read = 0;
    for (; read < count && !stream.atEnd(); ++read) {
        QByteArray value;
        stream >> value;
        const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(value);
        if (parsed.isEmpty() && !value.isEmpty()) {
            qCWarning(lcRuntime) << "CookieJar: Unable to parse saved cookie:" << value;
            allParsed = false;
        }
        cookies += parsed;
    }
    gLastReadComplete = allParsed && count >= 0 && read == count && stream.status() == QDataStream::Ok;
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
    m_loaded = true;
    registerCookieListType();
    // A file this program cannot read whole (damaged, or written by another
    // version) is kept aside rather than overwritten by the next save.
    if (!readFile())
        moveFileAside();
}

bool CookieJar::readFile()
{
    const QFileInfo file(m_cookieFilePath);
    if (!file.exists() && !file.isSymLink())
        return true;
    // Anything but a regular file (a FIFO would block the read) is not ours.
    QByteArray text;
    if (!readRegularFile(m_cookieFilePath, MaxFileBytes, &text) || !hasCookieFileShape(text))
        return false;
    const quint64 listsBefore = gListsRead;
    QSettings cookieSettings(m_cookieFilePath, QSettings::IniFormat);
    if (cookieSettings.status() != QSettings::NoError)
        return false;
    if (!cookieSettings.contains(QLatin1String(CookiesKey)))
        return file.size() == 0;
    const QVariant value = cookieSettings.value(QLatin1String(CookiesKey));
    if (gListsRead != listsBefore)
        gFileReadComplete.insert(m_cookieFilePath, gLastReadComplete);
    if (value.userType() != qMetaTypeId<QList<QNetworkCookie>>())
        return false;
    // What could be read is kept even from a damaged list; the file holds the rest.
    setAllCookies(value.value<QList<QNetworkCookie>>());
    // Not parsed now and never before: the cached text is what this process wrote.
    return gFileReadComplete.value(m_cookieFilePath, true);
}

void CookieJar::moveFileAside()
{
    const QString backup = moveToNumberedBackup(m_cookieFilePath, MaxBackups);
    if (!backup.isEmpty()) {
        WriteLog(1, LogTag, "load: unreadable %s moved to %s\n", m_cookieFilePath, backup);
        // What could be read of it goes into the new file at the next save.
        m_dirty = true;
        return;
    }
    // Rather no saved cookies than the file overwritten.
    m_fileKept = true;
    WriteLog(1, LogTag, "load: cannot move the unreadable %s aside; the jar will not save\n", m_cookieFilePath);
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
        if (acceptCookie(cookie, url))
            accepted.append(cookie);
    }

    const bool stored = QNetworkCookieJar::setCookiesFromUrl(accepted, url);
    m_dirty |= stored;
    QList<QNetworkCookie> cookies = allCookies();
    if (capCookiesOfHost(cookies, url.host())) {
        setAllCookies(cookies);
        m_dirty = true;
    }
    return stored;
}

bool CookieJar::deleteCookie(const QNetworkCookie &cookie)
{
    load();
    const bool removed = QNetworkCookieJar::deleteCookie(cookie);
    m_dirty |= removed;
    return removed;
}

bool CookieJar::acceptCookie(QNetworkCookie &cookie, const QUrl &url)
{
    QString domain = cookie.domain();
    if (!domain.isEmpty() && domain != url.host() && !domain.startsWith(QLatin1Char('.'))) {
        domain.prepend(QLatin1Char('.'));
        cookie.setDomain(domain);
    }
    if (domain.lastIndexOf(QLatin1Char('.')) == 0)
        return false; // a bare top-level domain
    if (cookie.path().isEmpty()) {
        const QString path = url.path();
        cookie.setPath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    }
    if (cookie.isSecure() && url.scheme() != QLatin1String("https"))
        return false;
    if (cookie.name().size() > MaxCookieBytes)
        return false;
    if (cookie.name().size() + cookie.value().size() >= MaxCookieBytes)
        cookie.setValue(cookie.value().left(MaxCookieBytes - cookie.name().size()));
    return true;
}

bool CookieJar::capCookiesOfHost(QList<QNetworkCookie> &cookies, const QString &host)
{
    const QDateTime now = QDateTime::currentDateTime();
    int counted = 0;
    const int before = cookies.size();
    cookies.erase(std::remove_if(cookies.begin(), cookies.end(),
                                 [&](const QNetworkCookie &cookie) {
                                     if (!domainMatchesHost(cookie.domain(), host))
                                         return false;
                                     if (counted >= MaxCookiesPerHost || isExpired(cookie, now))
                                         return true;
                                     ++counted;
                                     return false;
                                 }),
                  cookies.end());
    return cookies.size() != before;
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
    if (!m_loaded || m_fileKept)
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
    // The file now holds a list QSettings will serve from its cache unparsed.
    gFileReadComplete.remove(m_cookieFilePath);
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

QList<QNetworkCookie> CookieJar::storedCookies()
{
    load();
    return allCookies();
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
