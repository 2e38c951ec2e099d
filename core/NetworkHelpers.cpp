/*
 * Derives the values that network code needs from the settings, the clock, the default locale and
 * Qt's error codes. The functions keep no state between calls, so a changed setting or clock
 * offset shows at the next call. timeZoneText() only fetches the current offset and leaves the
 * wording to timeZoneTextForOffset(), while errorPageHtml() gets the error's name from
 * networkErrorName().
 */
#include "core/NetworkHelpers.h"

#include "core/Constants.h"
#include "core/SettingsValue.h"
#include "core/TextEscape.h"

#include <QDateTime>
#include <QLocale>

namespace {

const int gSecondsPerHour = 3600;
const int gSecondsPerMinute = 60;

} // namespace

QNetworkProxy proxyFromSettings()
{
    // The system choice comes first: while it is on, a stored host and port have no effect.
    // DefaultProxy makes Qt use the application-wide proxy.
    if (settingsValue(gSystemProxyKey).toBool())
        return QNetworkProxy(QNetworkProxy::DefaultProxy);
    const QString host = settingsValue(gNetworkProxyKey).toString();
    // A port without a host counts as no proxy. NoProxy asks for a direct connection, where
    // DefaultProxy would still follow the application-wide proxy.
    if (host.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    QString port = settingsValue(gNetworkPortKey).toString();
    if (port.isEmpty())
        port = gDefaultProxyPort;
    // The default port replaces only an empty text. One that is no number, or is above 65535,
    // converts to 0: "70000" gives port 0.
    return QNetworkProxy(QNetworkProxy::HttpProxy, host, port.toUShort(nullptr, 10));
}

QString timeZoneText()
{
    // The offset is the one in force at this moment, daylight saving included, so the text can
    // change while the program runs.
    return timeZoneTextForOffset(QDateTime::currentDateTime().offsetFromUtc());
}

QString timeZoneTextForOffset(int offsetSeconds)
{
    // Hours and minutes are taken from the magnitude, so a zone west of UTC
    // with half hours reads "GMT-03:30" and not "GMT-0-3:-30".
    const QChar sign = offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int magnitude = qAbs(offsetSeconds);
    const int hours = magnitude / gSecondsPerHour;
    // The two operators run left to right: 20700 seconds give 5 hours, a rest of 2700 and so 45
    // minutes, "GMT+05:45". Seconds beyond a full minute are dropped.
    const int minutes = magnitude % gSecondsPerHour / gSecondsPerMinute;
    const QString hourText = hours >= 10 ? QString::number(hours) : QLatin1Char('0') + QString::number(hours);
    if (minutes == 0)
        return QStringLiteral("GMT%1%2:00").arg(sign).arg(hourText);
    return QStringLiteral("GMT%1%2:%3").arg(sign).arg(hourText).arg(minutes);
}

QString networkCodeText()
{
    // The number is Qt's own QLocale::Country value, not a telephone prefix. "01" is passed as a
    // text because the number 1 would lose its leading zero.
    return QStringLiteral("%1%2").arg(int(QLocale().country())).arg(QStringLiteral("01"));
}

bool isNonHtmlContentType(const QString &contentType)
{
    // A substring search, so "text/htm" also covers "text/html", and a suffix such as ";
    // charset=utf-8" does not matter. An empty content type contains neither and counts as not
    // HTML.
    return !contentType.contains(QLatin1String("text/htm"), Qt::CaseInsensitive)
        && !contentType.contains(QLatin1String("application/xhtml+xml"), Qt::CaseInsensitive);
}

QString networkErrorName(int code)
{
    switch (code) {
    case QNetworkReply::NoError:
        return QStringLiteral("NoError");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("ConnectionRefusedError");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("RemoteHostClosedError");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("HostNotFoundError");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("TimeoutError");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("OperationCanceledError");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("SslHandshakeFailedError");
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("TemporaryNetworkFailureError");
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("UnknownNetworkError");
    case QNetworkReply::ProxyConnectionRefusedError:
        return QStringLiteral("ProxyConnectionRefusedError");
    case QNetworkReply::ProxyConnectionClosedError:
        return QStringLiteral("ProxyConnectionClosedError");
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("ProxyNotFoundError");
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("ProxyTimeoutError");
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("ProxyAuthenticationRequiredError");
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("UnknownProxyError");
    case QNetworkReply::ContentAccessDenied:
        return QStringLiteral("ContentAccessDenied");
    case QNetworkReply::ContentOperationNotPermittedError:
        return QStringLiteral("ContentOperationNotPermittedError");
    case QNetworkReply::ContentNotFoundError:
        return QStringLiteral("ContentNotFoundError");
    case QNetworkReply::AuthenticationRequiredError:
        return QStringLiteral("AuthenticationRequiredError");
    case QNetworkReply::ContentReSendError:
        return QStringLiteral("ContentReSendError");
    case QNetworkReply::UnknownContentError:
        return QStringLiteral("UnknownContentError");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("ProtocolUnknownError");
    case QNetworkReply::ProtocolInvalidOperationError:
        return QStringLiteral("ProtocolInvalidOperationError");
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("ProtocolFailure");
    // Reached by codes without a case above, TooManyRedirectsError for example, and by integers
    // outside the enumeration.
    default:
        return QString();
    }
}

QString errorPageHtml(const QString &detail, QNetworkReply::NetworkError error)
{
    // The detail is escaped because it may hold any text; the name needs no escaping, being one of
    // the fixed words above or empty. It stands where a status number might be expected: "HTTP
    // HostNotFoundError".
    return QStringLiteral("<table width='100%' height='100%'><tr><td align='center'>")
        + QStringLiteral("<div style='width:220px; height:250px; padding:10px 0 0 0; color:#090707; border-radius: 18px;")
        + QStringLiteral("<body link=#FF0000' vlink=#4e4e4e'>")
        + QStringLiteral("<b>Unable to display page")
        + QStringLiteral("</b>")
        + QStringLiteral("<br><hr>No response from web server.<br><br><i>HTTP ")
        + networkErrorName(error)
        + QStringLiteral("<br><br>")
        + escapeHtml(detail)
        + QStringLiteral("</i></body> ")
        + QStringLiteral("</h3></div>")
        + QStringLiteral("</td></tr></table>");
}
