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
    connect(download, &BoundedDownload::finished, this, [this, download] { downloadFinished(download); });
}

void ConfigFileDownload::downloadFinished(BoundedDownload *download)
{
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
    deleteLater();
}
