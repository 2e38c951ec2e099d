/*
 * Ties together a listener, one request handler per accepted connection and a single inspector
 * socket, and passes messages between the back-end page and its front end. Messages from the
 * handlers and from the inspector socket leave through the same backendRequestReceived signal.
 * Answers come back through backendSendResponse(), which prefers an attached browser to the parked
 * poll. Listener, handlers and inspector socket all draw on m_limits.
 */
#include "engine/debugger/HttpServer.h"

#include "core/Diagnostics.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/DebugListener.h"
#include "engine/debugger/HttpRequestHandler.h"
#include "engine/debugger/InspectorSocket.h"

#include <QTcpSocket>

HttpServer::HttpServer(DebugAgent *agent, QNetworkAccessManager *nam, int port, const QHostAddress &remoteAddress)
    : m_nam(nam)
    , m_agent(agent)
    , m_listener(new DebugListener("HttpServer", &m_limits, this))
    , m_inspectorSocket(new InspectorSocket(&m_limits.budget, this))
{
    qCDebug(lcDebugger) << "******** new HttpServer ********";
    qCDebug(lcDebugger) << "******** port " << port << " ********";
    m_listener->listen(quint16(port), remoteAddress);
    connect(m_listener, &DebugListener::accepted, this, &HttpServer::gotNewConnection);
    // A socket whose parent is no HttpRequestHandler, such as one that InspectorSocket::accept()
    // has reparented, does not count as idle.
    m_listener->setIdleTest([](const QTcpSocket *socket) {
        const auto *handler = qobject_cast<const HttpRequestHandler *>(socket->parent());
        return handler && handler->isAwaitingRequest();
    });
    connect(m_inspectorSocket, &InspectorSocket::messageReceived, this, &HttpServer::backendRequestReceived);
    connect(m_inspectorSocket, &InspectorSocket::detached, this, &HttpServer::inspectorFrontendDetached);
}

HttpServer::~HttpServer()
{
    qCDebug(lcDebugger) << "******** delete ~HttpServer ********";
}

quint16 HttpServer::serverPort() const
{
    return m_listener->serverPort();
}

int HttpServer::connectionCount() const
{
    return m_listener->connectionCount();
}

RequestPolicy HttpServer::requestPolicy() const
{
    // Built afresh on each call from the port really bound, which differs from the requested one
    // when that was 0.
    return RequestPolicy(serverPort(), m_listener->remoteAddress());
}

void HttpServer::backendConnected()
{
    qCDebug(lcDebugger) << "HttpServer::backendConnected" << "JavaScript backend is running";
    backendReplaced();
    m_inspectorSocket->setBackendReady(true);
}

void HttpServer::backendReplaced()
{
    // A browser whose messages were all held back knows nothing of the old page, so it stays
    // attached; backendConnected() then has its messages forwarded.
    if (m_inspectorSocket->hasReachedBackend())
        m_inspectorSocket->detach(InspectorSocket::PageReplacedCode, QStringLiteral("The inspected page was replaced"));
    m_inspectorSocket->setBackendReady(false);
}

void HttpServer::appClosed()
{
    // Unlike backendReplaced(), this sends the browser away even if none of its messages has gone
    // out.
    m_inspectorSocket->detach(InspectorSocket::AppClosedCode, QStringLiteral("The web app was closed"));
    m_inspectorSocket->setBackendReady(false);
}

void HttpServer::backendSendResponse(const QString &resp)
{
    if (m_inspectorSocket->isAttached())
        m_inspectorSocket->send(resp);
    else if (DebugAgentRequestHandler *frontend = m_agent->httpFrontend())
        frontend->backendSendResponse(resp);
    else
        qCDebug(lcDebugger) << "HttpServer::backendSendResponse" << "no httpFrontend";
}

void HttpServer::gotNewConnection(QTcpSocket *socket)
{
    auto *handler = new HttpRequestHandler(m_agent, m_nam, socket, m_nextId++, &m_limits);
    // Queued, so the back-end page gets a message only after the request
    // that carried it has been answered.
    connect(handler, &HttpRequestHandler::backendRequestReceived, this, &HttpServer::backendRequestReceived,
            Qt::QueuedConnection);
    handler->setParent(this);
}
