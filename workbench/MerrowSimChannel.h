#ifndef KORDANE_WORKBENCH_MERROWSIMCHANNEL_H
#define KORDANE_WORKBENCH_MERROWSIMCHANNEL_H

#include "workbench/IdeBacklog.h"
#include "workbench/IdeMessageReader.h"

#include <QAbstractSocket>
#include <QObject>

#include <atomic>

class IMessageItem;
class QTcpSocket;
class QThreadPool;
class QTimer;
class ResMonitorHandler;
class SimCoreMessageHandler;

// The simulator's end of the IDE channel: a TCP client to the IDE on the
// local host. After the first connection attempt it lives on a thread of its
// own (ChannelWrapper); each message read is parsed on a pool thread and
// handed to the handler of its kind. While no IDE listens on the port (it
// starts after the simulator, or went and comes back) the channel tries
// again about once a second, and says so once per outage.
//
// Reading stops while the GUI thread has a full backlog of the IDE's
// messages, or while more than MaxUnsentBytes of the simulator's texts wait
// for the IDE to take them; it goes on once there is room.
class MerrowSimChannel : public QObject
{
    Q_OBJECT

public:
    // The one channel, created on first use and again after the previous
    // one was disposed of. GUI thread only.
    static MerrowSimChannel *instance();
    ~MerrowSimChannel() override;

    static constexpr int ConnectTimeoutMs = 5000;
    static constexpr int RetryIntervalMs = 1000;
    static constexpr qint64 MaxUnsentBytes = 1024 * 1024;

    // Blocks up to ConnectTimeoutMs for the first attempt; when it fails,
    // the channel keeps trying.
    void connectToServer(int port);
    // Connected to the IDE now; any thread.
    bool isConnected() const { return m_connected; }
    // Safe from any thread: the text is written on the socket's own thread,
    // in the order of the calls. Dropped without a connected socket.
    void write(const QByteArray &text);
    // GUI thread: a controller takes an item that a handler handed on.
    void taken(IMessageItem *item);

    SimCoreMessageHandler *simCoreHandler() const { return m_simCoreHandler; }
    ResMonitorHandler *resMonitorHandler() const { return m_resMonitorHandler; }

signals:
    void sigErrorMsg(const QString &text);

private slots:
    void closeClient();
    void connectionLost();
    void retryConnection();
    void readFromMerrowServer();
    void writeFinished();
    void gotConnection();
    void handleError(QAbstractSocket::SocketError socketError);

private:
    MerrowSimChannel();
    void writeNow(const QByteArray &text);
    // The next attempt in RetryIntervalMs; the outage is logged once.
    void scheduleRetry();
    void slotParseData(const QString &text, int bytes);
    bool parseMessage(const QString &text, int bytes);

    QTcpSocket *m_socket = nullptr;
    QTimer *m_retryTimer = nullptr;
    int m_port = 0;
    std::atomic<bool> m_connected{false};
    bool m_outageReported = false;
    SimCoreMessageHandler *m_simCoreHandler = nullptr;
    ResMonitorHandler *m_resMonitorHandler = nullptr;
    IdeMessageReader m_reader;
    IdeBacklog m_backlog{[this] {
        QMetaObject::invokeMethod(this, &MerrowSimChannel::readFromMerrowServer, Qt::QueuedConnection);
    }};
    // One parse at a time, so the IDE's requests are acted on in the order
    // sent; the destructor waits for it, as parses use the handlers.
    QThreadPool *m_parsePool = nullptr;
};

#endif
