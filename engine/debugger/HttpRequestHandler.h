#pragma once

#include "engine/debugger/BufferBudget.h"
#include "engine/debugger/DebugAgentRequestHandler.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class DebugAgent;
class HttpRequestHeader;
class QNetworkAccessManager;
class QTcpSocket;
class QUrl;
class RequestPolicy;
class ResourceFetch;
struct HttpResponse;
struct ServerLimits;

// One connection of the debug HTTP server. It reads one HTTP/1.0 request and
// answers it once, parks it in the agent until a message for it arrives, or
// turns the connection into a framed socket on "CONNECT". Deletes itself
// once its socket has disconnected.
class HttpRequestHandler : public DebugAgentRequestHandler
{
    Q_OBJECT

public:
    // The socket reads ahead at most this much; the rest waits in the kernel.
    static constexpr int SocketReadBufferSize = 64 * 1024;
    // Where the inspector interface opens its WebSocket to the page.
    static constexpr const char *InspectorSocketPath = "/devtools/page/";

    // The limits, when given, bound what all connections of the server hold
    // together (the connection that would pass them is dropped) and how long
    // this one may take.
    HttpRequestHandler(DebugAgent *agent, QNetworkAccessManager *nam, QTcpSocket *socket, int id,
                       ServerLimits *limits = nullptr);
    ~HttpRequestHandler() override;

    // In HTTP mode: a status line, content-length, content-type when the
    // request had one, then the body (none for HEAD); the connection is
    // closed after it.
    // In framed mode: one packet, and the connection stays.
    void completeRequest(int status, const QByteArray &data) override;
    void backendConnected(DebugAgentRequestHandler *backend) override;

    // Still reading its request: it holds a connection and asks nothing yet.
    bool isAwaitingRequest() const;

signals:
    void backendRequestReceived(const QString &req);

private:
    enum class State { ReadingHeader, ReadingBody, Handled, Framed };
    // What a path serves: the server's own interface (its index and the
    // program's files), content that is not the server's (fetched, or an
    // answer that is no page), or a message channel.
    enum class Kind { Interface, Content, Channel };

    // A request as the routes see it: the path split at "/" (the channel
    // is component 1), and the body.
    struct Request
    {
        QStringList components;
        QByteArray content;
    };
    using Route = void (HttpRequestHandler::*)(const Request &);
    using PacketRoute = void (HttpRequestHandler::*)(const QByteArray &);
    struct Path
    {
        Route route = nullptr;
        Kind kind = Kind::Content;
    };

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

    // The channels, one route each.
    void toHttpBackend(const Request &request);
    void fromHttpBackend(const Request &request);
    void toHttpFrontend(const Request &request);
    void fromHttpFrontend(const Request &request);
    void toChromeFrontend(const Request &request);
    void fromChromeFrontend(const Request &request);
    void toConsole(const Request &request);
    void serveResource(const Request &request);
    void serveInterfaceFile(const Request &request);
    // A file of the program's resources; with a cache-control value, it
    // carries that and its tag, and a request naming the tag gets 304.
    void serveProgramFile(const QString &name, const QByteArray &cacheControl);
    void fetchResource(const Request &request);
    void startFetch(const QUrl &url, bool followRedirects);
    // The request came to the address opened for debugging from other
    // machines, not to the local host.
    bool cameThroughOpenedAddress() const;
    // A peer of another machine may fetch only from other machines: the
    // server must not be its way into this one's own services.
    void fetchForOtherMachine(const QUrl &url);
    void serveIndex(const Request &request);

    void upgrade();
    void gotBrinSocketData();
    void httpPacket(const QByteArray &payload);
    void chromePacket(const QByteArray &payload);
    void consolePacket(const QByteArray &payload);
    void fetchFinished(int status, const QByteArray &contentType, const QByteArray &body);
    void send(const HttpResponse &response);
    void tcpConnectionDisconnected();
    void dropConnection(const char *reason);
    // Brings the budget up to date with what this connection holds (what
    // it has read and not yet used, and its unsent answer); false, and the
    // connection dropped, when the server's total would pass it.
    bool account(qint64 held);
    // A request that did not come whole, an answer not taken, or a
    // connection nothing waits for is dropped.
    void deadlinePassed();
    RequestPolicy requestPolicy() const;
    int resourceMaxAge() const;

    QNetworkAccessManager *m_nam;
    QPointer<QTcpSocket> m_tcpConnection;
    DebugAgent *m_agent;
    QPointer<ResourceFetch> m_fetch;
    QString m_method;
    QString m_path;
    QByteArray m_contentType;
    int m_contentLength = 0;
    State m_state = State::ReadingHeader;
    QByteArray m_buffer;
    int m_id;
    bool m_isBrinSocket = false;
    Kind m_kind = Kind::Content;
    bool m_fromOwnPage = false;
    bool m_fromPhone = false;
    QByteArray m_host;
    QList<QByteArray> m_ifNoneMatch;
    BudgetShare m_share;
    QTimer m_deadline;
    bool m_wrote = false;
};
