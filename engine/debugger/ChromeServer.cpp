#include "engine/debugger/ChromeServer.h"

#include "engine/debugger/ChromeRequestHandler.h"
#include "engine/debugger/DebugAgent.h"

#include "core/Diagnostics.h"
#include "core/Log.h"

#include <QTcpServer>
#include <QTcpSocket>

ChromeServer::ChromeServer(DebugAgent *agent, QNetworkAccessManager *, int port)
    : m_agent(agent)
    , m_tcpServer(new QTcpServer(this))
{
    if (!m_tcpServer->listen(QHostAddress::LocalHost, quint16(port)))
        qCWarning(lcDebugger) << "ChromeServer: cannot listen on port" << port << m_tcpServer->errorString();
    connect(m_tcpServer, &QTcpServer::newConnection, this, &ChromeServer::gotNewConnection);
}

ChromeServer::~ChromeServer()
{
    m_tcpServer->close();
}

quint16 ChromeServer::serverPort() const
{
    return m_tcpServer->isListening() ? m_tcpServer->serverPort() : 0;
}

void ChromeServer::gotNewConnection()
{
    while (QTcpSocket *socket = m_tcpServer->nextPendingConnection()) {
        auto *handler = new ChromeRequestHandler(m_agent, socket);
        // Queued: the back-end page gets a request from the event loop, after
        // the reader has returned.
        connect(handler, &ChromeRequestHandler::backendRequestReceived, this,
                &ChromeServer::backendRequestReceived, Qt::QueuedConnection);
        handler->setParent(this);
    }
}

void ChromeServer::backendConnected()
{
    qCDebug(lcDebugger) << "ChromeServer::backendConnected" << "JavaScript backend is running";
    WriteLog(4, "ChromeServer", "The debugger back end is running\n");
    if (ChromeRequestHandler *frontend = m_agent->chromeFrontend())
        frontend->backendConnected(nullptr);
}

void ChromeServer::backendSendResponse(const QString &response)
{
    if (ChromeRequestHandler *frontend = m_agent->chromeFrontend())
        frontend->backendSendResponse(response);
    else
        qCDebug(lcDebugger) << "ChromeServer::backendSendResponse" << "No chromeFrontend";
}

void ChromeServer::backendAttached(int result)
{
    m_agent->backendAttached(result);
}

void ChromeServer::backendDetached()
{
    m_agent->backendDetached();
}

void ChromeServer::backendPaused(bool paused)
{
    m_agent->setPaused(paused);
}

void ChromeServer::backendLog(int level, const QString &text)
{
    WriteLog(level, "DebugBackend", "%s\n", text);
}
