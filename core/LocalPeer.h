#ifndef KORDANE_CORE_LOCALPEER_H
#define KORDANE_CORE_LOCALPEER_H

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QLocalSocket;
class QSocketNotifier;
class QTimer;

// The local socket that keeps a program to one running instance per user.
// The first instance holds a lock file for as long as it runs and listens
// on a name made from the identifier; a later one connects, sends one text
// and waits until the first has answered.
//
// On the wire a message is its UTF-8 length as 4 bytes (big-endian), then
// the bytes. The receiver answers once it holds the whole text: one
// acknowledge byte when it takes the request, or a refusal byte followed by
// the reason in UTF-8. Anything longer than maxMessageSize(), or slower than
// the time-out, is dropped.
//
// The running instance holds at most maxConnections() unfinished
// connections: a new one closes the one that has waited longest, so idle
// local clients cannot keep a later instance out. When accepting fails (the
// process is out of descriptors) the listener tries again shortly rather
// than giving up.
class LocalPeer : public QObject
{
    Q_OBJECT

public:
    explicit LocalPeer(const QString &identifier, QObject *parent = nullptr);
    ~LocalPeer() override;

    // The socket's full path: private to the user, derived from the identifier.
    QString serverName() const { return m_serverName; }
    static int maxMessageSize();
    static int receiveTimeout();
    static int maxConnections();
    // How long accepting pauses after a failure before it tries again.
    static int acceptRetryInterval();

    enum class Frame { Incomplete, Complete, Malformed };
    // Reads the one message a connection carries from the bytes received
    // so far: Malformed for a length over maxMessageSize() or bytes after
    // the message.
    static Frame readFrame(const QByteArray &received, QString *message);

    // True when another instance runs (it holds the lock). Otherwise this
    // peer takes the lock and the name (replacing a socket that a crashed
    // instance left) and listens.
    bool isClient();

    enum class HandOver {
        NoInstance, // nobody runs: this peer now listens
        Taken,      // the running instance took the message
        Refused,    // the running instance answered that it cannot take it
        NoAnswer    // an instance runs but did not answer in time
    };
    // Hands `message` to the running instance, waiting at most `timeout`
    // milliseconds for its answer; a refusal's reason goes to *reason.
    HandOver handOver(const QString &message, int timeout, QString *reason = nullptr);
    // True only when the running instance took the message.
    bool sendMessage(const QString &message, int timeout);

    // Decides, for each message received, whether this instance can take
    // it: an empty text takes it, any other text is the refusal's reason
    // sent back. Without a check every message is taken. Either way
    // messageReceived() follows the answer.
    using MessageCheck = std::function<QString(const QString &message)>;
    void setMessageCheck(MessageCheck check) { m_check = std::move(check); }

signals:
    void messageReceived(const QString &message);

private:
    bool listen();
    void acceptConnections();
    void admit(int descriptor);
    void readFrom(QLocalSocket *socket);
    // The connection no longer counts against maxConnections().
    void forget(QLocalSocket *socket);
    enum class Lock { Taken, Held, Unusable };
    // Takes the lock that marks the running instance, held until this peer
    // is destroyed or the process ends.
    Lock takeLock();
    // Whether something answers at the name, for when the lock cannot tell.
    bool probeServer();

    QString m_serverName;
    // The listening socket; -1 until this peer listens.
    int m_listener = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_acceptRetry;
    bool m_acceptFailing = false;
    bool m_warnedFull = false;
    // Connections whose message is not complete yet, oldest first.
    QList<QLocalSocket *> m_open;
    int m_lock = -1;
    MessageCheck m_check;
};

#endif
