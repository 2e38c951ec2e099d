#pragma once

#include <QObject>
#include <QString>

class DebugAgent;
class QNetworkAccessManager;
class QTcpServer;

// The Chrome developer-tools protocol server: one ChromeRequestHandler per
// remote debugger connection; the newest connection is the attached one.
// The back-end page reaches the attached debugger through this object's
// signal and slots. Listens on the local host only.
class ChromeServer : public QObject
{
    Q_OBJECT

public:
    // The network access manager is accepted for symmetry with the HTTP
    // server; this server fetches nothing.
    ChromeServer(DebugAgent *agent, QNetworkAccessManager *nam, int port);
    ~ChromeServer() override;

    // 0 when it could not listen.
    quint16 serverPort() const;

signals:
    void backendRequestReceived(const QString &req);

public slots:
    void backendConnected();
    void backendSendResponse(const QString &response);

private:
    void gotNewConnection();

    DebugAgent *m_agent;
    QTcpServer *m_tcpServer;
};
