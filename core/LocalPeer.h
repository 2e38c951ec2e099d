#ifndef KORDANE_CORE_LOCALPEER_H
#define KORDANE_CORE_LOCALPEER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

#include <functional>

class QDeadlineTimer;
class QLocalSocket;
class QSocketNotifier;
class QTimer;

// The local socket that keeps a program to one running instance per user.
// The first instance holds a lock file for as long as it runs and listens
// on a name made from the identifier; a later one connects, sends one text
// and waits until the first has answered.
//
// On the wire a message is its UTF-8 length as 4 bytes (big-endian), then
// the bytes. The receiver answers once it holds the whole text: a refusal
// byte followed by the reason in UTF-8 when it cannot take the request;
// otherwise, with a message handler, a working byte at once, a waiting byte
// when the handler holds the request for later and, when the request has
// run, an acknowledge byte or a failure byte followed by the reason; without
// one, an acknowledge byte. Anything longer than maxMessageSize(), or slower
// than the time-out, is dropped.
//
// The running instance holds at most maxConnections() unfinished
// connections: a new one closes the one that has waited longest, so idle
// local clients cannot keep a later instance out; the one closed hears a
// busy byte first. A connection is never kept with one of the process's
// last reservedDescriptors() descriptors: the program's threads, files and
// page loads need them more, so it hears the busy byte and is closed at
// once. When the process is out of descriptors all the same, a spare one
// held for the purpose is let go to accept and turn away what waits, so
// the queue never fills with connections nobody reads; the listener tries
// again shortly when even that fails.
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
    // Descriptors below the process's limit that connections never take.
    static int reservedDescriptors();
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
        NoAnswer,   // an instance runs but did not answer in time
        Failed,     // the running instance took it, and what it asked for failed
        NoResult,   // the running instance took it, but told no result in time
        Busy        // the running instance held too many connections and closed this one
    };
    // Called when the running instance tells that it holds the request for later.
    using Waiting = std::function<void()>;
    // Hands `message` to the running instance, waiting at most `timeout`
    // milliseconds for its answer and, once it works on the request, at most
    // `resultTimeout` more for the result; a refusal's or failure's reason
    // goes to *reason.
    HandOver handOver(const QString &message, int timeout, QString *reason = nullptr, int resultTimeout = 0,
                      const Waiting &waiting = {});
    // True only when the running instance took the message.
    bool sendMessage(const QString &message, int timeout);

    // Decides, for each message received, whether this instance can take
    // it: an empty text takes it, any other text is the refusal's reason
    // sent back. Without a check every message is taken. A message taken is
    // followed by messageReceived(), a refused one by messageRefused() and
    // nothing else.
    using MessageCheck = std::function<QString(const QString &message)>;
    void setMessageCheck(MessageCheck check) { m_check = std::move(check); }

    // Tells the sender how its request ended: an empty text when it was
    // done, else why it failed. Called once; a sender gone by then is not told.
    using Answer = std::function<void(const QString &failure)>;
    // Runs each message taken, after messageReceived(), in the order taken
    // and never within another's handler; the sender waits for the answer. A
    // sender whose request waits behind another's, or whose handler returns
    // before it answers (holding the request for later), is told that it
    // waits; one that gives up meanwhile withdraws a request not handled yet.
    using MessageHandler = std::function<void(const QString &message, Answer answer)>;
    void setMessageHandler(MessageHandler handler) { m_handler = std::move(handler); }

signals:
    void messageReceived(const QString &message);
    void messageRefused(const QString &reason);

private:
    bool listen();
    void acceptConnections();
    void admit(int descriptor);
    // Whether the connection's peer closed it without sending a byte.
    static bool hungUp(int descriptor);
    // Tells a connection that it is turned away and closes it.
    void turnAway(int descriptor);
    // Accepts one connection with the spare descriptor and turns it away:
    // false when none waits or even that fails.
    bool turnAwayWithSpare();
    void readFrom(QLocalSocket *socket);
    // The connection no longer counts against maxConnections().
    void forget(QLocalSocket *socket);
    void tellWaiting(QLocalSocket *socket);
    // Hands the next message taken to the handler.
    void dispatch();
    enum class Lock { Taken, Held, Unusable };
    // Takes the lock that marks the running instance, held until this peer
    // is destroyed or the process ends.
    Lock takeLock();
    // Whether something answers at the name, for when the lock cannot tell.
    bool probeServer();
    // Writes all of `bytes` to the connected socket before the deadline;
    // false with errno set when it cannot.
    static bool writeAll(int descriptor, const QByteArray &bytes, const QDeadlineTimer &deadline);
    // The next answer byte, false when none came before the deadline.
    static bool readAnswer(QLocalSocket &socket, const QDeadlineTimer &deadline, char *answer);

    QString m_serverName;
    // The listening socket; -1 until this peer listens.
    int m_listener = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_acceptRetry;
    bool m_acceptFailing = false;
    bool m_warnedFull = false;
    bool m_warnedReserve = false;
    // Held open on /dev/null for turning connections away when no other
    // descriptor is left; -1 while it is let go.
    int m_spare = -1;
    // Connections whose message is not complete yet, oldest first.
    QList<QLocalSocket *> m_open;
    int m_lock = -1;
    MessageCheck m_check;
    MessageHandler m_handler;
    struct Taken
    {
        QString message;
        QPointer<QLocalSocket> sender;
    };
    // Messages taken whose handler has not run yet, oldest first.
    QQueue<Taken> m_taken;
    QTimer *m_dispatch;
    bool m_dispatching = false;
};

#endif
