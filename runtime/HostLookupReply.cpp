/*
 * Stands in for a network reply whose request may only be made after a host lookup. The
 * constructor starts the lookup, and lookedUp() either ends this reply with an error or calls
 * m_issue and hands the result to pass(). From then on the inner reply's signals, headers and
 * errors are forwarded, and reads go straight to it. m_lookupId is negative when no lookup is
 * pending, and m_reply is null until the request is made.
 */
#include "runtime/HostLookupReply.h"

#include "core/OwnServers.h"

#include <QHostInfo>
#ifndef QT_NO_SSL
#include <QSslConfiguration>
#endif

HostLookupReply::HostLookupReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                                 Issue issue, QObject *parent)
    : QNetworkReply(parent)
    , m_issue(std::move(issue))
{
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    // Unbuffered, so that unread bytes stay in the inner reply and its read buffer limit keeps its
    // effect.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_lookupId = QHostInfo::lookupHost(request.url().host(), this, &HostLookupReply::lookedUp);
}

HostLookupReply::~HostLookupReply()
{
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    if (m_reply) {
        // Disconnected first, because abort() can emit signals at once, and they would run the
        // forwarding lambdas on an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
}

void HostLookupReply::lookedUp(const QHostInfo &info)
{
    m_lookupId = -1;
    if (OwnServers::reachesOwnMachine(info.addresses())) {
        // The query is left out of the message, as it may carry private values.
        end(ContentAccessDenied, tr("Access to %1 is refused").arg(url().toString(QUrl::RemoveQuery)));
        return;
    }
    // The request looks the name up again and finds it in the lookup cache,
    // with the same addresses.
    pass(m_issue());
}

void HostLookupReply::pass(QNetworkReply *reply)
{
    m_reply = reply;
    reply->setParent(this);
    // Settings made while the lookup ran had no reply to go to, so they are applied now.
    if (m_readBufferSize > 0)
        reply->setReadBufferSize(m_readBufferSize);
    if (m_ignoreSslErrors)
        reply->ignoreSslErrors();
    // The headers are copied before the signal goes out, so that a slot already finds them on this
    // reply.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        takeMetaData();
        emit metaDataChanged();
    });
    connect(reply, &QNetworkReply::readyRead, this, &QNetworkReply::readyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &QNetworkReply::downloadProgress);
    connect(reply, &QNetworkReply::uploadProgress, this, &QNetworkReply::uploadProgress);
    connect(reply, &QNetworkReply::redirected, this, &QNetworkReply::redirected);
#ifndef QT_NO_SSL
    connect(reply, &QNetworkReply::encrypted, this, &QNetworkReply::encrypted);
    connect(reply, &QNetworkReply::sslErrors, this, &QNetworkReply::sslErrors);
#endif
    connect(reply, &QNetworkReply::errorOccurred, this, [this](NetworkError code) {
        setError(code, m_reply->errorString());
        emit errorOccurred(code);
    });
    connect(reply, &QNetworkReply::finished, this, [this] {
        takeMetaData();
        setFinished(true);
        emit finished();
    });
}

void HostLookupReply::takeMetaData()
{
    for (const RawHeaderPair &header : m_reply->rawHeaderPairs())
        setRawHeader(header.first, header.second);
    // Qt numbers its own attributes below User; the ones the inner reply has not set come back
    // invalid and are skipped.
    for (int code = QNetworkRequest::HttpStatusCodeAttribute; code < QNetworkRequest::User; ++code) {
        const auto attribute = QNetworkRequest::Attribute(code);
        const QVariant value = m_reply->attribute(attribute);
        if (value.isValid())
            setAttribute(attribute, value);
    }
    setUrl(m_reply->url());
}

void HostLookupReply::end(NetworkError code, const QString &text)
{
    // The error and the finished state are set before the signals, so a slot that checks them sees
    // the final state.
    setError(code, text);
    setFinished(true);
    emit errorOccurred(code);
    emit finished();
}

void HostLookupReply::abort()
{
    // Once the request is made, the inner reply reports the cancellation through the forwarded
    // signals; calling end() too would finish this reply twice.
    if (m_reply) {
        m_reply->abort();
        return;
    }
    if (m_lookupId < 0)
        return;
    QHostInfo::abortHostLookup(m_lookupId);
    m_lookupId = -1;
    end(OperationCanceledError, tr("Operation canceled"));
}

qint64 HostLookupReply::bytesAvailable() const
{
    return QNetworkReply::bytesAvailable() + (m_reply ? m_reply->bytesAvailable() : 0);
}

bool HostLookupReply::isSequential() const
{
    return true;
}

void HostLookupReply::setReadBufferSize(qint64 size)
{
    QNetworkReply::setReadBufferSize(size);
    m_readBufferSize = size;
    if (m_reply)
        m_reply->setReadBufferSize(size);
}

void HostLookupReply::ignoreSslErrors()
{
    m_ignoreSslErrors = true;
    if (m_reply)
        m_reply->ignoreSslErrors();
}

qint64 HostLookupReply::readData(char *data, qint64 maxSize)
{
    // To QIODevice 0 means nothing yet and -1 the end, so a read during the lookup gives 0.
    if (!m_reply)
        return isFinished() ? -1 : 0;
    const qint64 read = m_reply->read(data, maxSize);
    // With 10 bytes left and room for 16, the first read gives 10; the next gets 0, which becomes
    // -1 if the inner reply has finished.
    return read == 0 && m_reply->isFinished() ? -1 : read;
}

#ifndef QT_NO_SSL
void HostLookupReply::sslConfigurationImplementation(QSslConfiguration &configuration) const
{
    if (m_reply)
        configuration = m_reply->sslConfiguration();
}

void HostLookupReply::ignoreSslErrorsImplementation(const QList<QSslError> &errors)
{
    if (m_reply)
        m_reply->ignoreSslErrors(errors);
}
#endif
