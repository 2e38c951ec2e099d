#include "core/BoundedDownload.h"

#include "core/FileHelpers.h"
#include "core/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTemporaryFile>

namespace {

const char *const kTag = "BoundedDownload";
// What the network stack may hold of a body before it is written out.
const qint64 kReadBufferBytes = 64 * 1024;

} // namespace

BoundedDownload::BoundedDownload(QNetworkAccessManager *manager, const QNetworkRequest &request,
                                 const QString &target, qint64 maxBytes, int timeoutMs)
    : QObject(manager)
    , m_target(target)
    , m_maxBytes(maxBytes)
    , m_timeoutMs(timeoutMs)
{
    if (target.isEmpty()) {
        m_file.reset(new QTemporaryFile(QDir::tempPath() + QStringLiteral("/kordane-download-XXXXXX")));
    } else {
        // The folder is not created before something is stored in it.
        QDir().mkpath(QFileInfo(target).absolutePath());
        m_file.reset(new QSaveFile(target));
    }
    if (!m_file->open(QIODevice::WriteOnly)) {
        WriteLog(1, kTag, "cannot open a file for %s\n", request.url().toString());
        QMetaObject::invokeMethod(
            this, [this] { finish(Outcome::WriteFailed, tr("%1 cannot be written.").arg(m_target)); },
            Qt::QueuedConnection);
        return;
    }
    // Asking for an encoding also stops the network stack from inflating one
    // it did not ask for: the bytes counted are the bytes that came.
    QNetworkRequest asSent(request);
    asSent.setRawHeader("Accept-Encoding", "identity");
    m_reply = manager->get(asSent);
    m_reply->setReadBufferSize(kReadBufferBytes);
    connect(m_reply.data(), &QNetworkReply::metaDataChanged, this, &BoundedDownload::checkHeaders);
    connect(m_reply.data(), &QNetworkReply::readyRead, this, &BoundedDownload::readBody);
    connect(m_reply.data(), &QNetworkReply::finished, this, &BoundedDownload::replyFinished);
    // A whole-request bound: a server sending a byte now and then never
    // trips an idle time-out.
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        stop(Outcome::TimedOut, tr("No complete answer within %1 seconds.").arg(m_timeoutMs / 1000.0));
    });
    m_deadline.start(timeoutMs);
}

BoundedDownload::~BoundedDownload()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void BoundedDownload::cancel()
{
    stop(Outcome::Cancelled, QString());
}

void BoundedDownload::setAnswerCheck(AnswerCheck check)
{
    m_check = std::move(check);
}

void BoundedDownload::checkHeaders()
{
    const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && declared.toLongLong() > m_maxBytes) {
        stop(Outcome::TooLarge, tr("The answer is larger than %1.").arg(fileSizeText(m_maxBytes)));
        return;
    }
    // Sent compressed although not asked to: the bytes are not the body.
    const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed();
    if (!encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0)
        stop(Outcome::Refused, tr("The answer is compressed (%1), which is not accepted.")
                                   .arg(QString::fromLatin1(encoding.left(40))));
}

void BoundedDownload::readBody()
{
    while (m_outcome == Outcome::Running && m_reply && m_reply->bytesAvailable() > 0) {
        const QByteArray chunk = m_reply->read(kReadBufferBytes);
        if (m_received + chunk.size() > m_maxBytes) {
            stop(Outcome::TooLarge, tr("The answer is larger than %1.").arg(fileSizeText(m_maxBytes)));
            return;
        }
        if (m_file->write(chunk) != chunk.size()) {
            stop(Outcome::WriteFailed, tr("%1 cannot be written.").arg(m_file->fileName()));
            return;
        }
        if (m_check)
            m_checkedBody += chunk;
        m_received += chunk.size();
    }
}

void BoundedDownload::stop(Outcome outcome, const QString &reason)
{
    if (m_outcome != Outcome::Running)
        return;
    m_outcome = outcome;
    m_reasonText = reason;
    WriteLog(2, kTag, "%s stopped: %s\n", m_reply ? m_reply->url().toString() : QString(), reason);
    // Aborting finishes the reply, which ends the job with this outcome.
    if (m_reply && !m_reply->isFinished())
        m_reply->abort();
    else
        finish(outcome, reason);
}

void BoundedDownload::replyFinished()
{
    if (m_outcome == Outcome::Running) {
        if (m_reply->error() != QNetworkReply::NoError) {
            finish(Outcome::NetworkError, m_reply->errorString());
            return;
        }
        readBody();
    }
    if (m_outcome != Outcome::Running) {
        finish(m_outcome, m_reasonText);
        return;
    }
    const QString refusal = m_check ? m_check(*m_reply, m_checkedBody) : QString();
    if (!refusal.isEmpty()) {
        WriteLog(1, kTag, "%s refused: %s\n", m_reply->url().toString(), refusal);
        finish(Outcome::Refused, refusal);
        return;
    }
    auto *saveFile = qobject_cast<QSaveFile *>(m_file.get());
    if (saveFile && !saveFile->commit()) {
        WriteLog(1, kTag, "cannot write %s\n", m_target);
        finish(Outcome::WriteFailed, tr("%1 cannot be written.").arg(m_target));
        return;
    }
    finish(Outcome::Complete, QString());
}

void BoundedDownload::finish(Outcome outcome, const QString &reason)
{
    if (m_done)
        return;
    m_done = true;
    m_deadline.stop();
    m_outcome = outcome;
    m_reasonText = reason;
    if (auto *saveFile = qobject_cast<QSaveFile *>(m_file.get()); saveFile && outcome != Outcome::Complete)
        saveFile->cancelWriting();
    // A scratch file goes in every case, a target's temporary file unless committed.
    m_file.reset();
    if (m_reply) {
        m_networkError = m_reply->error();
        // The user knows why; the network's own words say it the usual way.
        if (outcome == Outcome::Cancelled)
            m_reasonText = m_reply->errorString();
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply = nullptr;
    } else if (outcome != Outcome::Complete) {
        m_networkError = QNetworkReply::UnknownContentError;
    }
    emit finished();
    deleteLater();
}
