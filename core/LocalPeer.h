#ifndef KORDANE_CORE_LOCALPEER_H
#define KORDANE_CORE_LOCALPEER_H

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The local socket that keeps a program to one running instance per user.
// The first instance listens on a name made from the identifier; a later one
// connects, sends one text and waits until the first has taken it.
//
// On the wire a message is its UTF-8 length as 4 bytes (big-endian), then
// the bytes; the receiver answers one acknowledge byte once it holds the
// whole text. Anything longer than maxMessageSize(), or slower than the
// time-out, is dropped.
class LocalPeer : public QObject
{
    Q_OBJECT

public:
    explicit LocalPeer(const QString &identifier, QObject *parent = nullptr);

    // The socket's full path: private to the user, derived from the identifier.
    QString serverName() const { return m_serverName; }
    static int maxMessageSize();
    static int receiveTimeout();

    enum class Frame { Incomplete, Complete, Malformed };
    // Reads the one message a connection carries from the bytes received
    // so far: Malformed for a length over maxMessageSize() or bytes after
    // the message.
    static Frame readFrame(const QByteArray &received, QString *message);

    // True when another instance holds the name. Otherwise this peer takes
    // it (replacing a socket that a crashed instance left) and listens.
    bool isClient();
    // Hands `message` to the running instance; true only when it took it
    // within `timeout` milliseconds.
    bool sendMessage(const QString &message, int timeout);

signals:
    void messageReceived(const QString &message);

private:
    void acceptConnections();
    void readFrom(QLocalSocket *socket);

    QString m_serverName;
    QLocalServer *m_server;
};

#endif
