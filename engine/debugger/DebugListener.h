#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>

class QTcpServer;
class QTcpSocket;
struct ServerLimits;

// The listening side of a debug server: on the local host, and also on the
// address opened for debugging from another machine when there is one, on
// the same port. Connections beyond the server's limit are closed as they come.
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

signals:
    void accepted(QTcpSocket *socket);

private:
    QTcpServer *listenOn(const QHostAddress &address, quint16 port);
    void acceptFrom(QTcpServer *server);
    void forget(QObject *socket);

    const char *m_serverName;
    const ServerLimits *m_limits;
    QList<QTcpServer *> m_servers;
    QHostAddress m_remoteAddress;
    QSet<QObject *> m_open;
    bool m_warnedFull = false;
};
