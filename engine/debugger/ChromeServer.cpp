/*
 * Accepts remote debugger connections, gives each a handler, and relays between the back-end page
 * and the handler the agent currently holds as Chrome front end. Requests go out from a handler's
 * signal through this object's own signal; responses come back through the slots, which look the
 * front end up anew on each call, since it can change between calls. Attach, detach and pause
 * outcomes go to the agent, which keeps the session state.
 */
#include "engine/debugger/ChromeServer.h"

#include "engine/debugger/ChromeRequestHandler.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/DebugListener.h"

#include "core/Diagnostics.h"
#include "core/Log.h"

#include <QTcpSocket>

ChromeServer::ChromeServer(DebugAgent *agent, QNetworkAccessManager *, int port, const QHostAddress &remoteAddress)
    : m_agent(agent)
    , m_listener(new DebugListener("ChromeServer", &m_limits, this))
{
    m_listener->listen(quint16(port), remoteAddress);
    connect(m_listener, &DebugListener::accepted, this, &ChromeServer::gotNewConnection);
    // Relies on the handler being the socket's parent; a socket with another parent, or none,
    // counts as not idle.
    m_listener->setIdleTest([](const QTcpSocket *socket) {
        const auto *handler = qobject_cast<const ChromeRequestHandler *>(socket->parent());
        return handler && handler->isIdle();
    });
}

ChromeServer::~ChromeServer() = default;

quint16 ChromeServer::serverPort() const
{
    return m_listener->serverPort();
}

int ChromeServer::connectionCount() const
{
    return m_listener->connectionCount();
}

RequestPolicy ChromeServer::requestPolicy() const
{
    return RequestPolicy(serverPort(), m_listener->remoteAddress());
}

void ChromeServer::gotNewConnection(QTcpSocket *socket)
{
    auto *handler = new ChromeRequestHandler(m_agent, socket, &m_limits);
    // Queued: the back-end page gets a request from the event loop, after
    // the reader has returned.
    connect(handler, &ChromeRequestHandler::backendRequestReceived, this, &ChromeServer::backendRequestReceived,
            Qt::QueuedConnection);
    // Ties the handler's life to the server's: deleting the server also deletes handlers whose
    // sockets are still connected.
    handler->setParent(this);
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
    // Without a front end the response is dropped, whereas DebugAgent::deliverToChromeFrontend
    // would queue it.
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

QString ChromeServer::tabUrl() const
{
    return m_agent->tabUrl();
}

void ChromeServer::backendLog(int level, const QString &text)
{
    WriteLog(level, "DebugBackend", "%s\n", text);
}
