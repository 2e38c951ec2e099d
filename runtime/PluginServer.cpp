/*
 * Listens on the local host for plug-in text and turns each block read from a connection into a
 * map that goes out as a signal. The constructor picks the port from the settings, with a fixed
 * default, and registers it with OwnServers only once listening has succeeded; the destructor
 * takes it off again. Sockets are dropped when they disconnect or when their read buffer fills up.
 */
#include "runtime/PluginServer.h"

#include "core/Constants.h"
#include "core/Diagnostics.h"
#include "core/Log.h"
#include "core/OwnServers.h"
#include "core/StorageManager.h"

#include <QHostAddress>
#include <QStringList>
#include <QTcpSocket>

namespace {

const char *const kTag = "PluginServer";

QString portSetting()
{
    StorageManager *store = StorageManager::instance();
    return store ? store->get(QString(gSettingsGroup), QStringLiteral("brinpluginport")).toString() : QString();
}

} // namespace

PluginServer::PluginServer(QObject *parent)
    : QTcpServer(parent)
{
    WriteLog(4, kTag, "Constructing..\n");
    QString port = portSetting();
    if (port.isEmpty())
        port = QStringLiteral("9221");
    connect(this, &QTcpServer::newConnection, this, &PluginServer::newConnectionAvailable);
    // Not a number, or beyond 65535: 0, a port the system picks (never the
    // number cut down to 16 bits).
    if (!listen(QHostAddress::LocalHost, port.toUShort(nullptr, 10))) {
        qCDebug(lcRuntime) << "error listening to the port";
        return;
    }
    // It never answers: a page's synchronous request to it would hold the
    // thread for good.
    m_port = serverPort();
    // serverPort() gives the port really bound, which matters when 0 was asked for. A failed
    // listen leaves m_port at 0, and the destructor then has nothing to remove.
    OwnServers::addPort(m_port);
}

PluginServer::~PluginServer()
{
    WriteLog(4, kTag, "Destructing...\n");
    if (m_port != 0)
        OwnServers::removePort(m_port);
}

QMap<QString, QVariant> PluginServer::parseEvent(const QString &text)
{
    QMap<QString, QVariant> event;
    const QStringList pieces = text.split(QLatin1Char(','));
    for (const QString &piece : pieces) {
        const QStringList parts = piece.split(QLatin1Char(':'));
        if (parts.size() < 2)
            continue;
        // For "id:Vibration,level:3:4,x" the map gets id = "Vibration" and level = "3"; "x" has no
        // colon and was skipped above.
        event.insert(parts.at(0), parts.at(1));
    }
    return event;
}

void PluginServer::newConnectionAvailable()
{
    // Several connections may be waiting at once, so the queue is emptied each time.
    while (QTcpSocket *socket = nextPendingConnection()) {
        // Qt never buffers more than one block; a fuller buffer is a flood.
        socket->setReadBufferSize(MaxBlockSize);
        connect(socket, &QTcpSocket::readyRead, this, &PluginServer::dataAvailable);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void PluginServer::dataAvailable()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    // The read buffer is limited to MaxBlockSize, so the count can reach that size but not pass
    // it: with ">" this test would never be true.
    if (socket->bytesAvailable() >= MaxBlockSize) {
        WriteLog(1, kTag, "dropping a connection that sent a block of %i bytes or more\n", MaxBlockSize);
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Nothing is kept between reads, so an event that arrives in two parts is parsed as two maps.
    const QString text = QString::fromLocal8Bit(socket->readAll());
    qCDebug(lcRuntime) << text;
    emit brinEventTriggered(parseEvent(text));
}
