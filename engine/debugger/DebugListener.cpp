/*
 * Opens one or two listening sockets on the same port and hands each admitted connection on
 * through accepted(). Admitted sockets stay in m_open, in order of arrival, until they disconnect
 * or are destroyed; that list gives both the count held against the limit and the search order for
 * an idle one to close. A failed accept pauses only the server concerned, and a timer resumes it.
 * Two flags keep a lasting failure or a full server from filling the log.
 */
#include "engine/debugger/DebugListener.h"

#include "engine/debugger/ServerLimits.h"

#include "core/Diagnostics.h"
#include "core/Log.h"
#include "core/OwnServers.h"

#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <QTcpSocket>

// The name and the limits are kept as pointers, not copied, so both must outlive the listener.
DebugListener::DebugListener(const char *serverName, const ServerLimits *limits, QObject *parent)
    : QObject(parent)
    , m_serverName(serverName)
    , m_limits(limits)
{
}

DebugListener::~DebugListener()
{
    // The port is read before close(), after which serverPort() would give 0. The servers
    // themselves are deleted as children of this object.
    for (QTcpServer *server : m_servers) {
        OwnServers::removePort(server->serverPort());
        server->close();
    }
}

bool DebugListener::listen(quint16 port, const QHostAddress &remoteAddress)
{
    QTcpServer *local = listenOn(QHostAddress(QHostAddress::LocalHost), port);
    if (!local)
        return false;
    if (remoteAddress.isNull())
        return true;
    // With port 0 the system has chosen a port by now, so the second server takes the one the
    // first really got.
    if (!listenOn(remoteAddress, local->serverPort()))
        return false;
    m_remoteAddress = remoteAddress;
    WriteLog(3, m_serverName, "Open for debugging from other machines at %s port %i\n", remoteAddress.toString(),
             int(local->serverPort()));
    return true;
}

QTcpServer *DebugListener::listenOn(const QHostAddress &address, quint16 port)
{
    auto *server = new QTcpServer(this);
    if (!server->listen(address, port)) {
        qCWarning(lcDebugger) << m_serverName << "cannot listen on" << address << "port" << port
                              << server->errorString();
        WriteLog(1, m_serverName, "Cannot listen on %s port %i: %s\n", address.toString(), int(port),
                 server->errorString());
        delete server;
        return nullptr;
    }
    connect(server, &QTcpServer::newConnection, this, [this, server] { acceptFrom(server); });
    connect(server, &QTcpServer::acceptError, this,
            [this, server](QAbstractSocket::SocketError error) { acceptFailed(server, error); });
    m_servers.append(server);
    OwnServers::addPort(server->serverPort());
    return server;
}

quint16 DebugListener::serverPort() const
{
    // The local server is the first in the list, and a second one shares its port.
    return m_servers.isEmpty() ? 0 : m_servers.first()->serverPort();
}

void DebugListener::acceptFrom(QTcpServer *server)
{
    // One newConnection signal can stand for several waiting connections, so the queue is emptied
    // here.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        if (m_acceptFailing) {
            WriteLog(3, m_serverName, "Accepting connections again\n");
            m_acceptFailing = false;
        }
        // With a limit of 8 and 8 open, the ninth gets in only if an idle one can be closed.
        if (m_open.size() >= m_limits->maxConnections && !closeOldestIdle()) {
            if (!m_warnedFull)
                qCWarning(lcDebugger) << m_serverName << "has" << m_open.size() << "connections; closing new ones";
            m_warnedFull = true;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Listed before accepted() is emitted, so that receivers already find it in
        // connectionCount().
        m_open.append(socket);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
        connect(socket, &QObject::destroyed, this, &DebugListener::forget);
        emit accepted(socket);
    }
}

void DebugListener::acceptFailed(QTcpServer *server, QAbstractSocket::SocketError error)
{
    // The server has stopped accepting; the connection waits in the
    // kernel's queue until descriptors are free again.
    if (!m_acceptFailing) {
        WriteLog(1, m_serverName, "Cannot accept a connection (%s); trying again\n", server->errorString());
        qCWarning(lcDebugger) << m_serverName << "cannot accept a connection:" << error << server->errorString();
    }
    m_acceptFailing = true;
    server->pauseAccepting();
    // The server is the timer's context: if it is deleted within the delay, the call is dropped.
    QTimer::singleShot(AcceptRetryMs, server, [server] { server->resumeAccepting(); });
}

bool DebugListener::closeOldestIdle()
{
    if (!m_isIdle)
        return false;
    // The list is in order of arrival, so the first idle socket found is the oldest.
    for (QTcpSocket *socket : qAsConst(m_open)) {
        if (m_isIdle(socket)) {
            qCWarning(lcDebugger) << m_serverName << "is full; closing its oldest idle connection";
            // Taken off the list first, which frees the place at once; the disconnected signal
            // from abort() then finds nothing to remove. The loop must end here, since its
            // iterators no longer hold.
            forget(socket);
            socket->abort();
            return true;
        }
    }
    return false;
}

// May run twice for one socket, on disconnection and on destruction; the second time changes
// nothing. Only the pointer is compared.
void DebugListener::forget(QObject *socket)
{
    // Called from its destruction too, when it is a socket no more.
    m_open.erase(std::remove_if(m_open.begin(), m_open.end(),
                                [socket](const QTcpSocket *open) { return static_cast<const QObject *>(open) == socket; }),
                 m_open.end());
    // Below the limit again, so the next time the server is full it is worth a new warning.
    if (m_open.size() < m_limits->maxConnections)
        m_warnedFull = false;
}
