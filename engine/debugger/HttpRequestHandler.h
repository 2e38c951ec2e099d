#pragma once

#include "DebugAgentRequestHandler.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QString>

class DebugAgent;
class QNetworkAccessManager;
class QTcpSocket;

// One connection of the debug HTTP server. It reads one HTTP/1.0 request and
// answers it once, parks it in the agent until a message for it arrives, or
// turns the connection into a framed socket on "CONNECT". Deletes itself
// once its socket has disconnected.
class HttpRequestHandler : public DebugAgentRequestHandler
{
    Q_OBJECT

public:
    // The socket reads ahead at most this much; the rest waits in the kernel.
    static const int SocketReadBufferSize = 64 * 1024;

    HttpRequestHandler(DebugAgent *agent, QNetworkAccessManager *nam, QTcpSocket *socket, int id);
    ~HttpRequestHandler() override;

    // In HTTP mode: a status line, content-length, content-type when the
    // request had one, then the body; the connection is closed after it.
    // In framed mode: one packet, and the connection stays.
    void completeRequest(int status, const QByteArray &data) override;
    void backendConnected(DebugAgentRequestHandler *backend) override;

    // The content type of a fetched file by its extension, compared
    // case-sensitively; empty when the extension is not known.
    static QByteArray contentTypeForPath(const QString &path);

signals:
    void backendRequestReceived(const QString &req);

private:
    enum class State { ReadingHeader, ReadingBody, Handled, Framed };

    void gotDebugData();
    void handleRequest(const QByteArray &content);
    void upgrade();
    void gotBrinSocketData();
    void deliverPacket(const QByteArray &payload);
    void fetchResource(const QStringList &components);
    void qrcFinished();
    void tcpConnectionDisconnected();
    void dropConnection(const char *reason);

    QNetworkAccessManager *m_nam;
    QPointer<QTcpSocket> m_tcpConnection;
    DebugAgent *m_agent;
    QNetworkRequest m_request;
    QPointer<QNetworkReply> m_reply;
    QString m_method;
    QString m_path;
    QByteArray m_contentType;
    int m_contentLength = 0;
    State m_state = State::ReadingHeader;
    QByteArray m_buffer;
    int m_id;
    bool m_isBrinSocket = false;
};
