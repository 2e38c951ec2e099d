#include "core/LocalPeer.h"

#include "core/Log.h"
#include "core/Platform.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QtEndian>

namespace {

const char kAcknowledge = '\x06';
const char *const kTag = "LocalPeer";
// A socket's bytes received so far, kept on the socket itself.
const char *const kBufferProperty = "kordaneBuffer";

} // namespace

LocalPeer::LocalPeer(const QString &identifier, QObject *parent)
    : QObject(parent)
    , m_serverName(Platform::tempFolder() + QLatin1Char('/') + identifier + QStringLiteral(".socket"))
    , m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, &LocalPeer::acceptConnections);
}

int LocalPeer::maxMessageSize()
{
    return 64 * 1024;
}

int LocalPeer::receiveTimeout()
{
    return 5000;
}

bool LocalPeer::isClient()
{
    if (m_server->isListening())
        return false;
    // Two instances starting at once must not both decide the socket is stale.
    QLockFile lock(m_serverName + QStringLiteral(".lock"));
    lock.tryLock(5000);
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(1000))
        return true;
    // Nobody answers: whatever is left at the name belongs to an instance
    // that crashed.
    QLocalServer::removeServer(m_serverName);
    if (m_server->listen(m_serverName))
        return false;
    WriteLog(1, kTag, "Cannot listen on %s: %s\n", m_serverName, m_server->errorString());
    return false;
}

bool LocalPeer::sendMessage(const QString &message, int timeout)
{
    if (!isClient())
        return false;
    const QByteArray payload = message.toUtf8();
    if (payload.size() > maxMessageSize())
        return false;

    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    QByteArray frame(4, '\0');
    qToBigEndian(quint32(payload.size()), frame.data());
    socket.write(frame + payload);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kAcknowledge;
}

void LocalPeer::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its message is cut off.
        QTimer::singleShot(receiveTimeout(), socket, [socket]() { socket->abort(); socket->deleteLater(); });
        readFrom(socket);
    }
}

LocalPeer::Frame LocalPeer::readFrame(const QByteArray &received, QString *message)
{
    if (received.size() < 4)
        return Frame::Incomplete;
    const quint32 length = qFromBigEndian<quint32>(received.constData());
    if (length > quint32(maxMessageSize()) || quint32(received.size()) > 4 + length)
        return Frame::Malformed;
    if (quint32(received.size()) < 4 + length)
        return Frame::Incomplete;
    *message = QString::fromUtf8(received.constData() + 4, int(length));
    return Frame::Complete;
}

void LocalPeer::readFrom(QLocalSocket *socket)
{
    const QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    QString message;
    switch (readFrame(buffer, &message)) {
    case Frame::Incomplete:
        socket->setProperty(kBufferProperty, buffer);
        return;
    case Frame::Malformed:
        WriteLog(1, kTag, "Dropped a malformed message of %i bytes\n", buffer.size());
        socket->abort();
        socket->deleteLater();
        return;
    case Frame::Complete:
        break;
    }
    socket->setProperty(kBufferProperty, QVariant());
    // Answer first: what the message sets off may run a modal dialog, and
    // the sender must not time out meanwhile.
    socket->putChar(kAcknowledge);
    socket->flush();
    socket->disconnectFromServer();
    emit messageReceived(message);
}
