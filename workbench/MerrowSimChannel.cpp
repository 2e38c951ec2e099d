/*
 * Keeps a socket to the IDE connected and turns its byte stream into items for two handlers. Bytes
 * go from the socket into m_reader; each whole message is admitted to m_backlog, parsed on a
 * one-thread pool and passed on by its "type". A lost or failed connection leads back to
 * scheduleRetry(), which arms a timer for the next attempt. The socket's thread, the pool thread
 * and the GUI thread meet here, so m_connected is atomic and writes from other threads are queued
 * to the socket's own.
 */
#include "workbench/MerrowSimChannel.h"

#include "core/Diagnostics.h"
#include "core/JsonParser.h"
#include "core/Log.h"
#include "workbench/IdeChannelTexts.h"
#include "workbench/ResMonitorHandler.h"
#include "workbench/ResMonitorMessageItem.h"
#include "workbench/SimCoreMessageHandler.h"
#include "workbench/SimCoreMessageItem.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

namespace {

const char *const kTag = "MerrowSimChannel";

// Turns null by itself when the channel is destroyed, which lets instance() build a new one.
QPointer<MerrowSimChannel> gChannel;

} // namespace

MerrowSimChannel *MerrowSimChannel::instance()
{
    if (!gChannel)
        gChannel = new MerrowSimChannel;
    return gChannel;
}

MerrowSimChannel::MerrowSimChannel()
{
    qCDebug(lcWorkbench) << "******** Merrow Simulator Communication, Simulator client started ********";
    m_parsePool = new QThreadPool(this);
    m_parsePool->setMaxThreadCount(1);
    m_socket = new QTcpSocket(this);
    // Bounds what one read can take; the reader bounds a message.
    m_socket->setReadBufferSize(IdeMessageReader::MaxMessageSize);
    connect(m_socket, &QTcpSocket::connected, this, &MerrowSimChannel::gotConnection);
    connect(m_socket, &QTcpSocket::disconnected, this, &MerrowSimChannel::connectionLost);
    connect(m_socket, &QTcpSocket::readyRead, this, &MerrowSimChannel::readFromMerrowServer);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &MerrowSimChannel::handleError);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &MerrowSimChannel::writeFinished);
    // A child: it moves to the channel's thread with the channel, an active
    // one restarted there.
    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(RetryIntervalMs);
    connect(m_retryTimer, &QTimer::timeout, this, &MerrowSimChannel::retryConnection);

    // Both handlers stay on the GUI thread, where their replies are posted.
    m_resMonitorHandler = new ResMonitorHandler;
    m_simCoreHandler = new SimCoreMessageHandler;
    // Channel errors go to the SimCore controller, which logs them.
    connect(this, &MerrowSimChannel::sigErrorMsg, m_simCoreHandler, &IChannelMessageHandler::signalShowError);
    WriteLog(4, kTag, "MerrowSimChannel constructed\n");
}

// The order matters: a running parse still uses the handlers, so the pool is drained before they
// go. They belong to the GUI thread, hence deleteLater() instead of a direct delete here.
MerrowSimChannel::~MerrowSimChannel()
{
    m_parsePool->waitForDone();
    m_simCoreHandler->deleteLater();
    m_resMonitorHandler->deleteLater();
    closeClient();
    WriteLog(4, kTag, "MerrowSimChannel desconstructed\n");
}

void MerrowSimChannel::connectToServer(int port)
{
    if (!m_socket)
        return;
    // Checked before the cast to quint16 below, which would wrap: 65536 would become port 0.
    if (port <= 0 || port > 65535) {
        WriteLog(1, kTag, "MerrowSimChannel connectToServer -- invalid port %i\n", port);
        return;
    }
    m_port = port;
    // A socket that is connected or still connecting refuses a new connectToHost(), so it is reset
    // first.
    m_socket->abort();
    m_socket->connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(port), QIODevice::ReadWrite);
    if (m_socket->waitForConnected(ConnectTimeoutMs)) {
        WriteLog(4, kTag, "MerrowSimChannel connectToServer -- conenction success!!\n");
        return;
    }
    WriteLog(4, kTag, "MerrowSimChannel connectToServer --Failed to connection , time out\n");
    scheduleRetry();
}

void MerrowSimChannel::scheduleRetry()
{
    // m_port stays 0 until connectToServer() accepts a port, so there is nothing to retry before
    // that.
    if (!m_socket || m_port <= 0)
        return;
    if (!m_outageReported) {
        m_outageReported = true;
        WriteLog(3, kTag, "No IDE on port %i; trying again every second\n", m_port);
    }
    // Starting a running timer restarts it, so an error and a disconnect in close succession still
    // lead to a single attempt.
    m_retryTimer->start();
}

// Unlike connectToServer(), this does not wait: the outcome arrives later in gotConnection() or
// handleError(), and the latter arms the timer again.
void MerrowSimChannel::retryConnection()
{
    // The connection may have come up after the timer was armed; aborting would then cut a working
    // one.
    if (!m_socket || m_connected)
        return;
    m_socket->abort();
    m_socket->connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(m_port), QIODevice::ReadWrite);
}

void MerrowSimChannel::write(const QByteArray &text)
{
    // A QTcpSocket may only be used on its own thread; a queued call keeps
    // the writes one at a time and in order.
    if (QThread::currentThread() == thread())
        writeNow(text);
    else
        QMetaObject::invokeMethod(this, [this, text] { writeNow(text); }, Qt::QueuedConnection);
}

void MerrowSimChannel::taken(IMessageItem *item)
{
    m_backlog.take(item);
}

void MerrowSimChannel::writeNow(const QByteArray &text)
{
    // Tested when the write runs, not when write() was called: a text queued from another thread
    // is dropped if the connection went away in between.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        WriteLog(4, kTag, "write dropped, not connected: %s\n", text);
        return;
    }
    m_socket->write(text);
    m_socket->flush();
}

void MerrowSimChannel::gotConnection()
{
    m_connected = true;
    if (m_outageReported)
        WriteLog(3, kTag, "Connected to the IDE on port %i\n", m_port);
    m_outageReported = false;
    qCDebug(lcWorkbench) << "\n** Connected to server on host:" << m_socket->peerAddress().toString() << "port: "
                         << m_socket->peerPort() << "\n";
    // Sent on every connection, so an IDE that was restarted gets it again.
    writeNow(IdeChannelTexts::connected());
}

void MerrowSimChannel::connectionLost()
{
    m_connected = false;
    // What the IDE left half-sent belongs to a connection that is gone.
    m_reader = IdeMessageReader();
    WriteLog(4, kTag, "The IDE closed the connection\n");
    // Only the reader is reset; messages already admitted to the backlog are still parsed and
    // handled.
    scheduleRetry();
}

void MerrowSimChannel::closeClient()
{
    m_connected = false;
    // Otherwise a pending attempt could still fire after the close.
    m_retryTimer->stop();
    qCDebug(lcWorkbench) << "\n****** closing client connection ******\n";
    if (m_socket) {
        // Cleared first: aborting a connected socket emits disconnected(),
        // which would call this again.
        QTcpSocket *socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    WriteLog(4, kTag, "MerrowSimChannel closeClient\n");
}

void MerrowSimChannel::writeFinished()
{
    WriteLog(4, kTag, "writeFinished data written to server successfully \n");
    // The IDE took some: reading may have waited for that.
    readFromMerrowServer();
}

// Reports an error to the user only while connected or before the outage was logged. The first
// refused attempt thus gives a message, and the later ones of the same outage only rearm the
// timer.
void MerrowSimChannel::handleError(QAbstractSocket::SocketError socketError)
{
    // A failed attempt while the IDE is away: the next one follows, and
    // the outage was reported when it began.
    if (!m_connected && m_outageReported) {
        scheduleRetry();
        return;
    }
    WriteLog(4, kTag, "handleError \n");
    QString text;
    switch (socketError) {
    case QAbstractSocket::ConnectionRefusedError:
        text = tr("The connection was refused by the peer. Make sure the Merrow server is running, "
                  "and check that the host name and port settings are correct.");
        break;
    case QAbstractSocket::RemoteHostClosedError:
        text = tr("The remote host closed the connection abruptly.");
        break;
    case QAbstractSocket::HostNotFoundError:
        text = tr("The host was not found. Please check the host name and port settings.");
        break;
    case QAbstractSocket::NetworkError:
        text = tr("Network error occurred. Check your proxy settings");
        break;
    default:
        text = tr("The following error occurred: %1.").arg(m_socket ? m_socket->errorString() : QString());
        break;
    }
    emit sigErrorMsg(text);
}

// Runs on new data, after the IDE took some of our texts, and when the backlog calls back. It
// loops until the reader lacks data or a limit is reached. The unsent limit is inclusive: at
// 1048576 waiting bytes it still reads, at 1048577 it stops.
void MerrowSimChannel::readFromMerrowServer()
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray message;
    // What is left unread waits in the socket, and the IDE's writes then
    // wait for room.
    while (m_backlog.hasRoom() && m_socket->bytesToWrite() <= MaxUnsentBytes) {
        switch (m_reader.next(message)) {
        case IdeMessageReader::Status::NeedMore:
            // Nothing to add to the partial message; it stays in m_reader, and the next readyRead
            // resumes here.
            if (m_socket->bytesAvailable() <= 0)
                return;
            m_reader.append(m_socket->read(IdeMessageReader::MaxMessageSize));
            break;
        case IdeMessageReader::Status::TooLong:
            WriteLog(1, kTag, "readFromMerrowServer message over %i bytes dropped\n",
                     IdeMessageReader::MaxMessageSize);
            emit sigErrorMsg(tr("A message from the IDE was longer than %1 bytes and was dropped.")
                                 .arg(IdeMessageReader::MaxMessageSize));
            break;
        case IdeMessageReader::Status::Message:
            qCDebug(lcWorkbench) << message;
            WriteLog(4, kTag, "readFromMerrowServer client received data: %s \n", message);
            // Admitted before the parse is started, so that the next hasRoom() test already counts
            // a message still waiting for the pool.
            m_backlog.admit(message.size());
            // The size travels along because the text no longer tells it: "é" is two bytes in
            // UTF-8 but one QChar.
            slotParseData(QString::fromUtf8(message), message.size());
            break;
        }
    }
}

void MerrowSimChannel::slotParseData(const QString &text, int bytes)
{
    QtConcurrent::run(m_parsePool, this, &MerrowSimChannel::parseMessage, text, bytes);
}

// Runs on the pool thread. The bytes admitted by the reader must be accounted for on each way out:
// drop() gives them back when no item results, otherwise queue() takes them over with the item.
bool MerrowSimChannel::parseMessage(const QString &text, int bytes)
{
    bool success = false;
    const QVariantMap map = JsonParser::parse(text, success).toMap();
    if (!success) {
        m_backlog.drop(bytes);
        emit sigErrorMsg(tr("JSON string parsing failed, please check the data"));
        return false;
    }
    const QString type = map.value(QStringLiteral("type")).toString();
    if (type.compare(QLatin1String("SimCoreMessage"), Qt::CaseInsensitive) == 0) {
        auto *item = new SimCoreMessageItem;
        // Fills the item first, as method() is read from it to choose the repeat key.
        item->populateData(map);
        // Reloading twice in a row shows nothing the first reload did not.
        const QString repeatKey = item->method() == SimCoreMessageItem::Reload ? QStringLiteral("reload") : QString();
        // A false result means the item was not taken on, so it is still owned here and deleted.
        // That is no failure, hence true.
        if (!m_backlog.queue(item, bytes, repeatKey)) {
            delete item;
            return true;
        }
        return m_simCoreHandler->handleMessage(item);
    }
    if (type.compare(QLatin1String("ResourceMonitor"), Qt::CaseInsensitive) == 0) {
        auto *item = new ResMonitorMessageItem;
        item->populateData(map);
        const bool filesModified = item->status() == QLatin1String("FilesModified") && !item->package().isEmpty();
        // The key holds the package, so only changes to the same one count as repeats: package
        // "demo" gives "files:demo". Other messages get an empty key.
        const QString repeatKey = filesModified ? QStringLiteral("files:") + item->package() : QString();
        if (!m_backlog.queue(item, bytes, repeatKey)) {
            delete item;
            return true;
        }
        return m_resMonitorHandler->handleMessage(item);
    }
    // A message of another type is ignored without an error, but its bytes must still be returned.
    m_backlog.drop(bytes);
    return true;
}
