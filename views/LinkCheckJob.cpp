/*
 * Asks about one link over a chain of requests, one reply at a time in m_reply, until an answer
 * settles the outcome. start() sends a HEAD; answered() either repeats it as a GET or goes on to
 * decide(), which finishes or sends the next redirect target. A GET can also reach decide() from
 * getHeadersArrived(), before its body is in. Handlers are disconnected before a reply is aborted,
 * so that the finished signal of an abort does not come back into answered().
 */
#include "views/LinkCheckJob.h"

#include "core/Log.h"
#include "core/NetworkHelpers.h"
#include "core/TextHelpers.h"

#include <QFileInfo>
#include <QNetworkAccessManager>

namespace {

const char *const LogTag = "LinkCheckJob";

QString decodedHeader(const QNetworkReply *reply, const QByteArray &name)
{
    bool ok = false;
    return unescapeText(reply->rawHeader(name), &ok);
}

// The name a "Content-Disposition" header gives, kept to a plain file name:
// a name never chooses the folder it is written to.
QString dispositionFileName(const QString &header)
{
    const QLatin1String key("filename=");
    // From attachment; filename="x/a.pdf"; size=5 the steps leave "x/a.pdf" in its quotes, then
    // x/a.pdf, then a.pdf.
    QString name = header.mid(header.indexOf(key) + key.size()).trimmed();
    const int end = name.indexOf(QLatin1Char(';'));
    if (end >= 0)
        name.truncate(end);
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(name).fileName();
}

} // namespace

LinkCheckJob::LinkCheckJob(QNetworkAccessManager *manager, const QUrl &url, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_url(url)
{
}

LinkCheckJob::~LinkCheckJob()
{
    dropReply();
}

void LinkCheckJob::start()
{
    send(m_url);
}

QNetworkReply::NetworkError LinkCheckJob::error() const
{
    return m_error;
}

void LinkCheckJob::send(const QUrl &url)
{
    m_url = url;
    // Each redirect target is tried with HEAD again, even if the server before it needed a GET.
    m_askedWithGet = false;
    m_reply = m_manager->head(QNetworkRequest(url));
    connect(m_reply, &QNetworkReply::finished, this, &LinkCheckJob::answered);
}

void LinkCheckJob::sendGet()
{
    WriteLog(3, LogTag, "%s refuses HEAD, asking with GET\n", m_url.toString());
    dropReply();
    m_askedWithGet = true;
    m_reply = m_manager->get(QNetworkRequest(m_url));
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &LinkCheckJob::getHeadersArrived);
    connect(m_reply, &QNetworkReply::finished, this, &LinkCheckJob::answered);
}

void LinkCheckJob::dropReply()
{
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
}

void LinkCheckJob::answered()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!m_askedWithGet && (status == 405 || status == 501)) {
        sendGet();
        return;
    }
    decide();
}

void LinkCheckJob::getHeadersArrived()
{
    // An error's answer is read to its end, so the failure is the reply's
    // own; any other answer is decided on its headers, without its body.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP status came; such a reply, like an error answer, is left to
    // answered() when it finishes.
    if (status == 0 || status >= 400)
        return;
    disconnect(m_reply, &QNetworkReply::metaDataChanged, this, &LinkCheckJob::getHeadersArrived);
    decide();
}

void LinkCheckJob::decide()
{
    const QNetworkReply *reply = m_reply;
    const bool download = reply->hasRawHeader("Content-Type")
                          && isNonHtmlContentType(decodedHeader(reply, "Content-Type"));
    // The order of the tests matters: an error outweighs the headers, and a disposition outweighs
    // a redirect.
    if (reply->error() != QNetworkReply::NoError) {
        finish(Failed);
    } else if (reply->hasRawHeader("Content-Disposition")) {
        const QString disposition = decodedHeader(reply, "Content-Disposition");
        const bool named = disposition.contains(QLatin1String("filename="));
        if (named)
            m_fileName = dispositionFileName(disposition);
        // A name makes even an HTML answer a download; without one the content type has to be
        // non-HTML.
        finish(named || download ? Download : NoAction);
    } else if (reply->hasRawHeader("Location")) {
        const QUrl target = m_url.resolved(QUrl(decodedHeader(reply, "Location")));
        // Redirects 1 to 20 are followed and the 21st ends the job, with m_url still at the
        // address that sent it.
        if (++m_redirects > MaxRedirects) {
            WriteLog(1, LogTag, "more than %i redirects, %s not followed\n", MaxRedirects, target.toString());
            finish(NoAction);
            return;
        }
        dropReply();
        send(target);
    } else {
        finish(download ? Download : ShowPage);
    }
}

void LinkCheckJob::finish(Outcome outcome)
{
    m_outcome = outcome;
    // The error is saved before the abort below, which would replace it with a cancellation error.
    m_error = m_reply->error();
    m_reply->disconnect(this);
    // The body of a GET that was asked only for its headers is not fetched
    // while the user is asked what to do with it.
    if (m_askedWithGet && !m_reply->isFinished())
        m_reply->abort();
    emit finished();
}
