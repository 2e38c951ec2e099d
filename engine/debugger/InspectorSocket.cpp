/*
 * Relays text messages between one browser WebSocket and the engine side, and keeps count of the
 * bytes that wait. A socket passes from accept() through the QWebSocketServer to takeConnection();
 * its messages enter receive(), which forwards them or queues them until setBackendReady(true).
 * Engine messages leave through send(), which also settles the request they answer. Closing has
 * two steps: detach() tells the browser and starts the close, lose() forgets the connection and
 * emits detached(). After the counts change, account() reports the new total and aborts the socket
 * when the budget refuses it.
 */
#include "engine/debugger/InspectorSocket.h"

#include "core/Diagnostics.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

InspectorSocket::InspectorSocket(BufferBudget *budget, QObject *parent)
    : QObject(parent)
    , m_server(new QWebSocketServer(QStringLiteral("Kordane"), QWebSocketServer::NonSecureMode, this))
    , m_share(budget)
{
    // It never listens: the HTTP server hands it the connections.
    connect(m_server, &QWebSocketServer::newConnection, this, &InspectorSocket::takeConnection);
}

InspectorSocket::~InspectorSocket()
{
    if (m_socket) {
        // Disconnected first, so that abort() cannot run lose() and emit detached() from an object
        // being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void InspectorSocket::accept(QTcpSocket *socket)
{
    // Reparenting frees the socket from its former parent, whose deletion would otherwise delete
    // it too.
    socket->setParent(m_server);
    m_server->handleConnection(socket);
}

void InspectorSocket::takeConnection()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        if (m_socket) {
            // The user opened the interface again, in another tab or after
            // going back to a page the browser kept alive: the newer one
            // takes the page, and the older one says why it has none.
            qCDebug(lcDebugger) << "InspectorSocket: another browser inspector takes the web app";
            // The order matters: detach() needs m_socket to send its notice, and lose() then
            // clears it, so the place is free for the newcomer while the old connection finishes
            // closing by itself.
            detach(ReplacedCode, QStringLiteral("Another inspector took the web app"));
            lose();
        }
        qCDebug(lcDebugger) << "InspectorSocket: browser attached from" << socket->peerAddress();
        m_socket = socket;
        m_socket->setParent(this);
        m_socket->setMaxAllowedIncomingMessageSize(MaxMessageBytes);
        m_socket->setMaxAllowedIncomingFrameSize(MaxMessageBytes);
        m_reachedBackend = false;
        connect(m_socket, &QWebSocket::textMessageReceived, this, &InspectorSocket::receive);
        connect(m_socket, &QWebSocket::disconnected, this, &InspectorSocket::lose);
        // As the socket drains, bytesToWrite() falls, and the share of the budget shrinks without
        // waiting for another message.
        connect(m_socket, &QWebSocket::bytesWritten, this, &InspectorSocket::account);
        emit attached();
    }
}

namespace {
qint64 bytesOf(const QString &message)
{
    // Counts memory, not characters: a QChar takes two bytes, so a message of 100 of them counts
    // as 200.
    return message.size() * qint64(sizeof(QChar));
}

// The id of a request or of its answer; -1 for an event or a message that
// has none. The engine's answers end with their id.
qint64 requestId(const QString &message)
{
    const QJsonValue id = QJsonDocument::fromJson(message.toUtf8()).object().value(QLatin1String("id"));
    return id.isDouble() ? qint64(id.toDouble()) : -1;
}

qint64 answerId(const QString &message)
{
    // Spares parsing a large answer: {"result":{},"id":7} matches at its end and gives 7, while a
    // nested id, as in {"params":{"id":7}}, does not match and goes to requestId(). Numbers of up
    // to 15 digits are exact both as qint64 and as a JSON double, so both ways agree.
    static const QRegularExpression trailingId(QStringLiteral("\"id\":(\\d{1,15})\\}$"));
    const QRegularExpressionMatch match = trailingId.match(message);
    return match.hasMatch() ? match.captured(1).toLongLong() : requestId(message);
}
} // namespace

void InspectorSocket::receive(const QString &message)
{
    if (m_backendReady) {
        forward(message);
        return;
    }
    // With 1024 messages waiting, the next one is not queued but ends the connection.
    if (m_held.size() >= MaxHeldMessages) {
        qCWarning(lcDebugger) << "InspectorSocket: no engine connection takes the browser's messages; closing";
        detach(AppClosedCode, QStringLiteral("No engine connection"));
        return;
    }
    m_held.append(message);
    m_heldBytes += bytesOf(message);
    account();
}

bool InspectorSocket::forward(const QString &message)
{
    const qint64 id = requestId(message);
    if (id >= 0) {
        if (m_unanswered.size() >= MaxHeldMessages) {
            qCWarning(lcDebugger) << "InspectorSocket: the engine answers none of the browser's requests; closing";
            detach(AppClosedCode, QStringLiteral("The engine does not answer"));
            return false;
        }
        // Counted before the signal goes out: a request that passes the budget never reaches the
        // engine, and an answer sent from within the signal already finds its entry.
        m_unanswered.insert(id, bytesOf(message));
        m_unansweredBytes += bytesOf(message);
        if (!account())
            return false;
    }
    m_reachedBackend = true;
    emit messageReceived(message);
    return true;
}

void InspectorSocket::answered(const QString &message)
{
    // With no request open, the message need not be searched for an id.
    if (m_unanswered.isEmpty())
        return;
    // Events give -1, which matches no entry, since forward() stores only ids from 0 up. When an
    // id was used twice, each answer settles one entry.
    const auto found = m_unanswered.find(answerId(message));
    if (found == m_unanswered.end())
        return;
    m_unansweredBytes -= found.value();
    m_unanswered.erase(found);
}

void InspectorSocket::setBackendReady(bool ready)
{
    m_backendReady = ready;
    // Every condition is tested again for each message, because a receiver of messageReceived may
    // withdraw readiness or the browser may go, and lose() empties the queue.
    while (m_backendReady && !m_held.isEmpty() && m_socket) {
        const QString message = m_held.takeFirst();
        // Taken off the held bytes before forward() may add it to the unanswered ones; otherwise
        // the message would count twice against the budget.
        m_heldBytes -= bytesOf(message);
        if (!forward(message))
            return;
    }
    account();
}

void InspectorSocket::send(const QString &message)
{
    if (!m_socket)
        return;
    answered(message);
    m_socket->sendTextMessage(message);
    account();
}

void InspectorSocket::detach(int code, const QString &reason)
{
    if (!m_socket)
        return;
    qCDebug(lcDebugger) << "InspectorSocket: detaching the browser:" << reason;
    const QJsonObject event{{QStringLiteral("method"), QStringLiteral("Inspector.detached")},
                            {QStringLiteral("params"), QJsonObject{{QStringLiteral("reason"), reason}}}};
    // The notice has to be sent before close(). m_socket stays set here; lose() clears it,
    // normally on the disconnected signal.
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
    m_socket->close(QWebSocketProtocol::CloseCode(code), reason);
}

void InspectorSocket::lose()
{
    QWebSocket *socket = m_socket;
    if (!socket)
        return;
    qCDebug(lcDebugger) << "InspectorSocket: browser detached";
    // Cleared before detached() is emitted, so that receivers see isAttached() as false; a second
    // call finds no socket and returns.
    m_socket = nullptr;
    m_held.clear();
    m_heldBytes = 0;
    m_unanswered.clear();
    m_unansweredBytes = 0;
    m_share.update(0);
    // Without this, the late disconnected signal of a replaced browser would call lose() on its
    // successor.
    socket->disconnect(this);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        // Not deleted directly, since the socket's own disconnected signal may still be running.
        socket->deleteLater();
    } else {
        // A browser told to go ends the connection; one that does not answer
        // is cut.
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the timer's context, so the call lapses if it is deleted within the five
        // seconds.
        QTimer::singleShot(CloseWaitMs, socket, &QWebSocket::abort);
    }
    emit detached();
}

bool InspectorSocket::account()
{
    const qint64 unsent = m_socket ? m_socket->bytesToWrite() : 0;
    if (m_share.update(m_heldBytes + m_unansweredBytes + unsent))
        return true;
    qCWarning(lcDebugger) << "InspectorSocket: the browser's messages pass the server's buffers; closing";
    QWebSocket *socket = m_socket;
    // The abort's disconnected signal leads to lose(), which resets the queue and the counts.
    if (socket)
        socket->abort();
    return false;
}
