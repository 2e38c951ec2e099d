#pragma once

#include <QObject>
#include <QString>

class DebugAgent;
class QNetworkAccessManager;
class QTcpServer;

// The debug HTTP server: serves the debugger pages from the resources,
// fetches resources for a page, and relays messages between the inspector
// front end, the debugger back end and the Chrome side. One
// HttpRequestHandler per accepted connection. It listens on the local host
// only: its resource fetches would read any local file for whoever reaches it.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    HttpServer(DebugAgent *agent, QNetworkAccessManager *nam, int port);
    ~HttpServer() override;

    // The port it listens on (the one asked for, or the one chosen for 0);
    // 0 when it could not listen.
    quint16 serverPort() const;

signals:
    // A message for the back-end page, which is connected to it.
    void backendRequestReceived(const QString &req);

public slots:
    void backendConnected();
    void backendSendResponse(const QString &resp);

private:
    void gotNewConnection();

    QNetworkAccessManager *m_nam;
    DebugAgent *m_agent;
    QTcpServer *m_tcpServer;
    int m_nextId = 0;
};
