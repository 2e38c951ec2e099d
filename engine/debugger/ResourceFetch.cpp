/*
 * Turns one network request into a single finished signal with a status, a type and a body. The
 * constructor starts the request, progress reports pass through a size bound, and the reply's end
 * runs replyFinished, which sorts the result into 200, 404 or 400. A non-null reply pointer marks
 * a fetch still running.
 */
#include "engine/debugger/ResourceFetch.h"

#include "core/Diagnostics.h"
#include "engine/debugger/ContentTypes.h"
#include "engine/debugger/MessageReader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
QNetworkRequest requestFor(const QUrl &url, bool followRedirects)
{
    QNetworkRequest request(url);
    // Taken as sent: a compressed body would inflate inside the network
    // stack, past the size bound that counts what arrives.
    request.setRawHeader("Accept-Encoding", "identity");
    if (!followRedirects)
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}
} // namespace

ResourceFetch::ResourceFetch(QNetworkAccessManager *nam, const QUrl &url, bool followRedirects, QObject *parent)
    : QObject(parent)
    , m_reply(nam->get(requestFor(url, followRedirects)))
{
    connect(m_reply, &QNetworkReply::finished, this, &ResourceFetch::replyFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this,
            [](QNetworkReply::NetworkError code) { qCDebug(lcDebugger) << "qrcError()" << code; });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // A body of exactly the limit passes. One byte more aborts the reply, which then finishes
        // with an error, so the receiver gets 400 and no part of the body.
        if (received > MessageReader::MaxContentBytes && m_reply)
            m_reply->abort();
        else
            emit progressed(received);
    });
}

ResourceFetch::~ResourceFetch()
{
    if (m_reply) {
        // Disconnected first, since abort makes the reply emit finished, which would run
        // replyFinished on an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void ResourceFetch::replyFinished()
{
    QNetworkReply *reply = m_reply;
    // Cleared before the outcome is reported, so that a receiver deleting this object does not
    // have the destructor abort a finished reply.
    m_reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        emit finished(reply->error() == QNetworkReply::ContentNotFoundError ? 404 : 400, QByteArray(), QByteArray());
        return;
    }
    // A file URL has no HTTP status: the code is then 0, which passes the redirection test below.
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed();
    const bool compressed = !encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0;
    if ((code >= 300 && code < 400) || compressed) {
        emit finished(400, QByteArray(), QByteArray());
        return;
    }
    const QVariant type = reply->header(QNetworkRequest::ContentTypeHeader);
    emit finished(200,
                  type.isValid() ? type.toString().toLatin1() : ContentTypes::forFetchedPath(reply->url().path()),
                  reply->readAll());
}
