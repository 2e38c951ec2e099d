#include "engine/debugger/HttpServer.h"

#include "core/Diagnostics.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpRequestHandler.h"
#include "engine/debugger/InspectorSocket.h"

#include <QTcpServer>
#include <QTcpSocket>

HttpServer::HttpServer(DebugAgent *agent, QNetworkAccessManager *nam, int port)
    : m_nam(nam)
    , m_agent(agent)
    , m_tcpServer(new QTcpServer(this))
    , m_inspectorSocket(new InspectorSocket(this))
{
    qCDebug(lcDebugger) << "******** new HttpServer ********";
    qCDebug(lcDebugger) << "******** port " << port << " ********";
    if (!m_tcpServer->listen(QHostAddress::LocalHost, quint16(port)))
        qCWarning(lcDebugger) << "HttpServer: cannot listen on port" << port << m_tcpServer->errorString();
    connect(m_tcpServer, &QTcpServer::newConnection, this, &HttpServer::gotNewConnection);
    connect(m_inspectorSocket, &InspectorSocket::messageReceived, this, &HttpServer::backendRequestReceived);
    connect(m_inspectorSocket, &InspectorSocket::detached, this, &HttpServer::inspectorFrontendDetached);
}

HttpServer::~HttpServer()
{
    qCDebug(lcDebugger) << "******** delete ~HttpServer ********";
    m_tcpServer->close();
}

quint16 HttpServer::serverPort() const
{
    return m_tcpServer->isListening() ? m_tcpServer->serverPort() : 0;
}

void HttpServer::backendConnected()
{
    qCDebug(lcDebugger) << "HttpServer::backendConnected" << "JavaScript backend is running";
    backendReplaced();
    m_inspectorSocket->setBackendReady(true);
}

void HttpServer::backendReplaced()
{
    if (m_inspectorSocket->hasReachedBackend())
        m_inspectorSocket->detach(InspectorSocket::PageReplacedCode, QStringLiteral("The inspected page was replaced"));
    m_inspectorSocket->setBackendReady(false);
}

void HttpServer::appClosed()
{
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

void HttpServer::gotNewConnection()
{
    while (QTcpSocket *socket = m_tcpServer->nextPendingConnection()) {
        auto *handler = new HttpRequestHandler(m_agent, m_nam, socket, m_nextId++, &m_budget);
        // Queued, so the back-end page gets a message only after the request
        // that carried it has been answered.
        connect(handler, &HttpRequestHandler::backendRequestReceived, this,
                &HttpServer::backendRequestReceived, Qt::QueuedConnection);
        handler->setParent(this);
    }
}
