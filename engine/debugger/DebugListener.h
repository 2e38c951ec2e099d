#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QAbstractSocket>

#include <functional>

class QTcpServer;
class QTcpSocket;
struct ServerLimits;

// The listening side of a debug server: on the local host, and also on the
// address opened for debugging from another machine when there is one, on
// the same port. At the server's limit a new connection takes the place of
// the oldest idle one (one that asks nothing yet), so that a few idle
// clients cannot keep the others out; without an idle one it is closed.
// After a failure to accept (no descriptors left) it tries again shortly.
class DebugListener : public QObject
{
    Q_OBJECT

public:
    DebugListener(const char *serverName, const ServerLimits *limits, QObject *parent = nullptr);
    ~DebugListener() override;

    // Port 0 takes any free port. Reports a failure in the log and returns
    // false; the local host is listened on even when the other address fails.
    bool listen(quint16 port, const QHostAddress &remoteAddress = QHostAddress());
    // 0 when it does not listen.
    quint16 serverPort() const;
    QHostAddress remoteAddress() const { return m_remoteAddress; }
    // Accepted connections that have not yet ended.
    int connectionCount() const { return m_open.size(); }
    // How the server tells an idle connection.
    void setIdleTest(const std::function<bool(const QTcpSocket *)> &isIdle) { m_isIdle = isIdle; }

    // How long it waits before it accepts again after a failure.
    static constexpr int AcceptRetryMs = 200;

signals:
    void accepted(QTcpSocket *socket);

private:
    QTcpServer *listenOn(const QHostAddress &address, quint16 port);
    void acceptFrom(QTcpServer *server);
    void acceptFailed(QTcpServer *server, QAbstractSocket::SocketError error);
    // Closes the oldest idle connection; false when there is none.
    bool closeOldestIdle();
    void forget(QObject *socket);

    const char *m_serverName;
    const ServerLimits *m_limits;
    QList<QTcpServer *> m_servers;
    QHostAddress m_remoteAddress;
    // In the order they were accepted.
    QList<QTcpSocket *> m_open;
    std::function<bool(const QTcpSocket *)> m_isIdle;
    bool m_warnedFull = false;
    bool m_acceptFailing = false;
};
