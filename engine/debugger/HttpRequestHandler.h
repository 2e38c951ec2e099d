#pragma once

#include "engine/debugger/DebugAgentRequestHandler.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QString>

class BufferBudget;
class DebugAgent;
class HttpRequestHeader;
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
    // Where the inspector interface opens its WebSocket to the page.
    static constexpr const char *InspectorSocketPath = "/devtools/page/";

    // The budget, when given, bounds what all connections of the server
    // hold together: the connection that would pass it is dropped.
    HttpRequestHandler(DebugAgent *agent, QNetworkAccessManager *nam, QTcpSocket *socket, int id,
                       BufferBudget *budget = nullptr);
    ~HttpRequestHandler() override;

    // In HTTP mode: a status line, content-length, content-type when the
    // request had one, then the body; the connection is closed after it.
    // In framed mode: one packet, and the connection stays.
    void completeRequest(int status, const QByteArray &data) override;
    void backendConnected(DebugAgentRequestHandler *backend) override;

    // The content type of a fetched file by its extension, compared
    // case-sensitively; empty when the extension is not known.
    static QByteArray contentTypeForPath(const QString &path);
    // The content type of a file of the program's resources: the types
    // above, and the others the inspector interface is made of; text is UTF-8.
    static QByteArray resourceContentType(const QString &path);

signals:
    void backendRequestReceived(const QString &req);

private:
    enum class State { ReadingHeader, ReadingBody, Handled, Framed };

    void gotDebugData();
    bool readHeader();
    // False when the request must not be served to whoever sent it; it has
    // been answered then.
    bool admit(const HttpRequestHeader &header);
    bool isWebSocketUpgrade(const HttpRequestHeader &header) const;
    // 0 when the upgrade may go to the inspector socket, else the status
    // that refuses it.
    int webSocketRefusal(const HttpRequestHeader &header) const;
    void handOverToInspectorSocket();
    void handleRequest(const QByteArray &content);
    void serveResource(const QString &name);
    void serveIndex();
    void upgrade();
    void gotBrinSocketData();
    void deliverPacket(const QByteArray &payload);
    void fetchResource(const QStringList &components);
    void qrcFinished();
    void tcpConnectionDisconnected();
    void dropConnection(const char *reason);
    // Brings the budget up to date with what this connection holds; false
    // (and the connection dropped) when the server's total would pass it.
    bool account(qint64 held);
    quint16 serverPort() const;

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
    QByteArray m_host;
    BufferBudget *m_budget;
    qint64 m_charged = 0;
};
