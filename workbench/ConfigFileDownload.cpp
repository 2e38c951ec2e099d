/*
 * Runs one bounded download of a web app's configuration and turns its outcome into signals. The
 * constructor sets up the download and the check its answer has to pass, and connects its end to
 * downloadFinished, which emits one result, then ended, and schedules the job's deletion.
 */
#include "workbench/ConfigFileDownload.h"

#include "core/BoundedDownload.h"
#include "runtime/WebAppConfigReader.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

ConfigFileDownload::ConfigFileDownload(QNetworkAccessManager *manager, const QUrl &address, const QString &fileName,
                                       int timeoutMs)
    : QObject(manager)
    , m_fileName(fileName)
{
    // A larger file would be refused by the reader anyway.
    auto *download = new BoundedDownload(manager, QNetworkRequest(address), fileName,
                                         WebAppConfigReader::MaxConfigBytes, timeoutMs);
    // As a child of the job, the download is deleted together with it.
    download->setParent(this);
    // Only a configuration replaces the one of before: a redirect, an empty
    // answer or a broken one leaves it and says why.
    download->setAnswerCheck([](const QNetworkReply &reply, const QByteArray &body) {
        const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A reply without an HTTP status, such as one for a local file, goes straight on to the
        // body check; a 204 or 302 is refused here.
        if (status.isValid() && status.toInt() != 200) {
            return tr("The server answered %1 %2 instead of sending the configuration.")
                .arg(status.toInt())
                .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().left(80));
        }
        QString problem;
        return WebAppConfigReader::isWidgetConfig(body, &problem) ? QString() : problem;
    });
    connect(download, &BoundedDownload::finished, this, [this, download] { downloadFinished(download); });
}

void ConfigFileDownload::downloadFinished(BoundedDownload *download)
{
    // Set before the first signal, so a slot that asks hasReported() already gets true.
    m_reported = true;
    switch (download->outcome()) {
    case BoundedDownload::Outcome::Complete:
        emit saved(m_fileName);
        break;
    case BoundedDownload::Outcome::WriteFailed:
        emit writeFailed();
        break;
    default:
        emit fetchFailed(download->reasonText());
        break;
    }
    emit ended();
    // Deferred, because a signal of the download, a child of this job, is still being delivered.
    deleteLater();
}
