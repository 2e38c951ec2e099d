#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// One fetch of an http, https or file URL on a debugger page's behalf. It
// reads at most the server's content limit (a device file never ends) and
// reports the outcome once, unless it is destroyed first, which aborts it.
// A redirection that is not followed ends it as an error.
class ResourceFetch : public QObject
{
    Q_OBJECT

public:
    ResourceFetch(QNetworkAccessManager *nam, const QUrl &url, bool followRedirects = true, QObject *parent = nullptr);
    ~ResourceFetch() override;

signals:
    // How much has come so far.
    void progressed(qint64 received);
    // 200 with the body, 404 for a missing file, 400 for any other error
    // (a redirection not followed among them).
    // The type is the reply's, or the URL's by its extension; empty when
    // neither says.
    void finished(int status, const QByteArray &contentType, const QByteArray &body);

private:
    void replyFinished();

    QPointer<QNetworkReply> m_reply;
};
