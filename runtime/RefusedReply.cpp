#include "runtime/RefusedReply.h"

RefusedReply::RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                           QObject *parent)
    : QNetworkReply(parent)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    open(QIODevice::ReadOnly);
    setError(ContentAccessDenied, tr("Access to %1 is refused").arg(request.url().toString(QUrl::RemoveQuery)));
    setFinished(true);
    // Signalled from the event loop: whoever asked connects after this returns.
    QMetaObject::invokeMethod(this, [this] {
        emit errorOccurred(ContentAccessDenied);
        emit finished();
    }, Qt::QueuedConnection);
}

void RefusedReply::abort()
{
    // Finished already: there is nothing to stop.
}

qint64 RefusedReply::readData(char *, qint64)
{
    return -1;
}
