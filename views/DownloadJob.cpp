#include "views/DownloadJob.h"

#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/PathInside.h"
#include "views/DownloadPath.h"

#include <QNetworkAccessManager>

namespace {

const char *const LogTag = "DownloadJob";

// Destinations of the downloads running now: their files appear only when
// they finish, so the folder alone does not show that the names are taken.
QSet<QString> &reservedDestinations()
{
    static QSet<QString> reserved;
    return reserved;
}

} // namespace

DownloadJob::DownloadJob(const QString &fullFilePath, QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_fullFilePath(fullFilePath)
    , m_manager(manager)
{
}

DownloadJob::~DownloadJob()
{
    releaseReply();
    releaseDestination();
}

QNetworkRequest DownloadJob::withRedirectLimit(QNetworkRequest request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    return request;
}

QNetworkRequest DownloadJob::request(const QUrl &url)
{
    return withRedirectLimit(QNetworkRequest(url));
}

void DownloadJob::start(QNetworkReply *reply)
{
    if (!reply)
        return;
    m_reply = reply;
    m_reply->setParent(this);
    m_url = reply->url();
    m_error = QNetworkReply::NoError;
    m_errorString.clear();
    m_bytesReceived = 0;
    m_bytesTotal = -1;
    m_fileFailed = false;
    connect(m_reply, &QNetworkReply::readyRead, this, &DownloadJob::readData);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &DownloadJob::replyError);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // A reply that is being aborted reports once more on its way out:
        // the download has ended, and what it shows stays.
        if (m_state != Downloading || m_fileFailed)
            return;
        m_bytesTotal = total;
        emit progress(received, total);
    });
    connect(m_reply, &QNetworkReply::finished, this, &DownloadJob::replyFinished);
    chooseDestination();
    setState(Downloading);
    emit started();
    // A reply that failed before it reached the job has sent its signals
    // already; report its end once the caller has connected to the job.
    if (m_reply->error() != QNetworkReply::NoError) {
        QMetaObject::invokeMethod(
            this,
            [this, reply] {
                if (m_reply == reply)
                    replyFinished();
            },
            Qt::QueuedConnection);
    }
}

void DownloadJob::chooseDestination()
{
    const QString folder = downloadFolder();
    const QString urlPath = folder + downloadFileNameFromUrl(m_url);
    QString destination = m_fullFilePath.isEmpty() ? urlPath : m_fullFilePath;
    // The chosen name may come from a server's header: it must stay in a
    // download folder. Without a folder there is nowhere to write.
    if (!isPathInsideFolder(destination, folder) && !isPathInsideFolder(destination, downloadDirectoryPath())) {
        WriteLog(1, LogTag, "chooseDestination: %s is outside the download folder\n", destination);
        destination = isPathInsideFolder(urlPath, folder) ? urlPath : QString();
    }
    releaseDestination();
    if (!destination.isEmpty()) {
        const QString unused = unusedDownloadPath(destination, reservedDestinations());
        if (unused != destination)
            WriteLog(3, LogTag, "chooseDestination: %s is taken, downloading to %s\n", destination, unused);
        destination = unused;
        reservedDestinations().insert(destination);
        m_reserved = true;
    }
    m_destPath = destination;
    m_file = std::make_unique<QSaveFile>(m_destPath);
}

void DownloadJob::releaseDestination()
{
    if (m_reserved)
        reservedDestinations().remove(m_destPath);
    m_reserved = false;
}

void DownloadJob::readData()
{
    if (!m_reply || m_fileFailed)
        return;
    // Unbuffered, so a write that fails (a full disk) fails here, with its
    // cause, not later in a flush that nobody reads.
    if (!m_file->isOpen()
        && (m_destPath.isEmpty() || !m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))) {
        WriteLog(1, LogTag, "cannot open %s: %s\n", m_destPath, m_file->errorString());
        failOnFile(true);
        return;
    }
    const QByteArray data = m_reply->readAll();
    // A short write is tried again for the rest, which then fails with its cause.
    for (qint64 written = 0; written < data.size();) {
        const qint64 count = m_file->write(data.constData() + written, data.size() - written);
        if (count <= 0) {
            WriteLog(1, LogTag, "cannot write %s: %s\n", m_destPath, m_file->errorString());
            failOnFile(false);
            return;
        }
        written += count;
        m_bytesReceived += count;
    }
}

void DownloadJob::failOnFile(bool whileOpening)
{
    m_fileFailed = true;
    m_errorString = m_file->errorString();
    emit fileError(whileOpening);
    if (m_reply)
        m_reply->abort();
}

void DownloadJob::replyError(QNetworkReply::NetworkError error)
{
    if (m_fileFailed)
        return;
    m_error = error;
    if (m_reply)
        m_errorString = m_reply->errorString();
}

void DownloadJob::replyFinished()
{
    if (!m_reply)
        return;
    m_error = m_reply->error();
    if (m_error == QNetworkReply::NoError && m_reply->bytesAvailable() > 0)
        readData();
    // A file that could not be written ends the download with the file's
    // reason; the reply was only cancelled for it.
    if (m_fileFailed)
        m_error = QNetworkReply::NoError;
    else if (m_error != QNetworkReply::NoError)
        m_errorString = m_reply->errorString();
    releaseReply();
    // Nothing runs between here and the commit below.
    releaseDestination();

    if (m_fileFailed) {
        m_file.reset();
        setState(Failed);
        emit finished();
        return;
    }
    if (m_state == Stopped || m_error != QNetworkReply::NoError) {
        m_file.reset();
        setState(m_state == Stopped || m_error == QNetworkReply::OperationCanceledError ? Stopped : Failed);
        emit finished();
        return;
    }
    m_bytesTotal = m_bytesReceived;
    if (m_file->isOpen() && !m_file->commit()) {
        WriteLog(1, LogTag, "cannot save %s: %s\n", m_destPath, m_file->errorString());
        m_errorString = m_file->errorString();
        emit fileError(false);
        setState(Failed);
        emit finished();
        return;
    }
    setState(Finished);
    emit finished();
}

void DownloadJob::restore(const QUrl &url, const QString &path, int storedError)
{
    m_url = url;
    m_destPath = path;
    m_error = storedError;
    if (storedError == QNetworkReply::OperationCanceledError)
        m_state = Stopped;
    else if ((storedError >= 1 && storedError <= 99) || (storedError >= 201 && storedError <= 299))
        m_state = Failed;
    else
        m_state = Finished;
}

void DownloadJob::stop()
{
    if (m_state != Downloading)
        return;
    setState(Stopped);
    if (m_reply)
        m_reply->abort();
}

bool DownloadJob::retry()
{
    if (m_state != Stopped || !m_manager)
        return false;
    releaseReply();
    start(m_manager->get(request(m_url)));
    return true;
}

void DownloadJob::releaseReply()
{
    if (!m_reply)
        return;
    disconnect(m_reply, nullptr, this, nullptr);
    m_reply->deleteLater();
    m_reply = nullptr;
}

void DownloadJob::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}
