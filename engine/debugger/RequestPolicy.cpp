#include "engine/debugger/RequestPolicy.h"

#include "engine/debugger/HttpHeader.h"
#include "engine/debugger/LoopbackGuard.h"

#include <QTextCodec>
#include <QUrl>

#include <cctype>

namespace {
// A query item as the inspector interface decodes it: "+" is a space and
// %-escapes are UTF-8; where the escapes are not that, the item stays as
// written, "+" included.
QString interfaceDecoded(const QByteArray &text)
{
    const QByteArray spaced = QByteArray(text).replace('+', ' ');
    for (int at = spaced.indexOf('%'); at >= 0; at = spaced.indexOf('%', at + 1)) {
        if (at + 2 >= spaced.size() || !isxdigit(uchar(spaced.at(at + 1))) || !isxdigit(uchar(spaced.at(at + 2))))
            return QString::fromUtf8(text);
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(spaced);
    // A byte order mark is a character of the name, not a header.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString decoded = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars > 0 || state.remainingChars > 0 ? QString::fromUtf8(text) : decoded;
}
} // namespace

RequestPolicy::RequestPolicy(quint16 port, const QHostAddress &remoteAddress)
    : m_port(port)
    , m_remoteAddress(remoteAddress)
{
}

bool RequestPolicy::acceptsHost(const QByteArray &host) const
{
    if (LoopbackGuard::isLoopbackHost(host, m_port))
        return true;
    if (m_remoteAddress.isNull())
        return false;
    const QByteArray suffix = ':' + QByteArray::number(m_port);
    if (!host.endsWith(suffix))
        return false;
    QByteArray name = host.left(host.size() - suffix.size());
    const bool bracketed = name.startsWith('[') && name.endsWith(']');
    if (bracketed)
        name = name.mid(1, name.size() - 2);
    // An IPv6 address is written in brackets, an IPv4 one without.
    const QHostAddress address(QString::fromLatin1(name));
    return !address.isNull() && address.isEqual(m_remoteAddress, QHostAddress::StrictConversion)
        && bracketed == (address.protocol() == QAbstractSocket::IPv6Protocol);
}

bool RequestPolicy::acceptsOrigin(const QByteArray &origin) const
{
    return origin.startsWith("http://") && acceptsHost(origin.mid(7));
}

bool RequestPolicy::acceptsReferer(const QByteArray &referer) const
{
    const QUrl url(QString::fromLatin1(referer));
    if (url.scheme() != QLatin1String("http") || url.host().isEmpty())
        return false;
    const QString host = url.host().contains(QLatin1Char(':')) ? QLatin1Char('[') + url.host() + QLatin1Char(']')
                                                              : url.host();
    return acceptsHost(host.toLatin1() + ':' + QByteArray::number(url.port(80)));
}

bool RequestPolicy::admits(const HttpHeader &header) const
{
    if (header.hasKey("Host") && !acceptsHost(header.value("Host")))
        return false;
    if (header.hasKey("Origin") && !acceptsOrigin(header.value("Origin")))
        return false;
    if (header.hasKey("Referer") && !acceptsReferer(header.value("Referer")))
        return false;
    if (!header.hasKey("Sec-Fetch-Site"))
        return true;
    // A browser's pages of another port of this machine are of the same
    // site: only the server's own pages and the user's own navigation (a
    // typed address, a bookmark) are answered.
    const QByteArray site = header.value("Sec-Fetch-Site").trimmed().toLower();
    return site == "same-origin" || site == "none";
}

bool RequestPolicy::acceptsInterfaceQuery(const QByteArray &query) const
{
    for (const QByteArray &item : query.split('&')) {
        const QList<QByteArray> pair = item.split('=');
        const QString name = interfaceDecoded(pair.first());
        if (name != QLatin1String("ws") && name != QLatin1String("host"))
            continue;
        // An item without "=" gives the interface the text "undefined",
        // which it takes for a host name.
        const QByteArray value = pair.size() < 2 ? QByteArray() : interfaceDecoded(pair.at(1)).toUtf8();
        const int pathStart = value.indexOf('/');
        if (!acceptsHost(name == QLatin1String("ws") && pathStart >= 0 ? value.left(pathStart) : value))
            return false;
    }
    return true;
}

bool RequestPolicy::admitsOwnPage(const HttpHeader &header) const
{
    if (!admits(header))
        return false;
    if (header.hasKey("Origin"))
        return acceptsOrigin(header.value("Origin"));
    return !header.hasKey("Host");
}

bool RequestPolicy::admitsDebugger(const HttpHeader &header) const
{
    for (const QByteArray &name : header.names()) {
        const QByteArray lower = name.toLower();
        if (lower == "origin" || lower.startsWith("sec-fetch-"))
            return false;
    }
    return !header.hasKey("Host") || acceptsHost(header.value("Host"));
}

bool RequestPolicy::isPhonePage(const HttpHeader &header)
{
    return header.hasKey("Simulator-InnerWidth");
}
