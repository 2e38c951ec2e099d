#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>

// The answer to a request the program will not make: finished at once with
// the error and no data, the way a local file that cannot be read is
// answered, so that synchronous and asynchronous loaders both end on it.
class RefusedReply : public QNetworkReply
{
    Q_OBJECT

public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent);

    void abort() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
};
