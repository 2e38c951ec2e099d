#include "workbench/ConfigFileDownload.h"

#include "core/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace {

const char *const kTag = "TorvalineSettings";

} // namespace

ConfigFileDownload::ConfigFileDownload(QNetworkAccessManager *manager, const QUrl &address, const QString &fileName)
    : QObject(manager)
    , m_reply(manager->get(QNetworkRequest(address)))
    , m_fileName(fileName)
{
    connect(m_reply.data(), &QNetworkReply::finished, this, &ConfigFileDownload::replyFinished);
}

bool ConfigFileDownload::saveReply(const QString &fileName, QNetworkReply *reply)
{
    // The data folder is not created before something is stored in it.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        WriteLog(1, kTag, "saveReplyToFile cannot open %s\n", fileName);
        return false;
    }
    const QByteArray body = reply->readAll();
    if (file.write(body) != body.size() || !file.commit()) {
        WriteLog(1, kTag, "saveReplyToFile cannot write %s\n", fileName);
        return false;
    }
    return true;
}

void ConfigFileDownload::replyFinished()
{
    if (m_reply->error() != QNetworkReply::NoError)
        emit fetchFailed(m_reply->errorString());
    else if (!saveReply(m_fileName, m_reply))
        emit writeFailed();
    else
        emit saved(m_fileName);
    m_reply->deleteLater();
    deleteLater();
}
