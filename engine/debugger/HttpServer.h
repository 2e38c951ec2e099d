#pragma once

#include "engine/debugger/BufferBudget.h"

#include <QObject>
#include <QString>

class DebugAgent;
class InspectorSocket;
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

    // What all its connections hold together.
    BufferBudget &bufferBudget() { return m_budget; }
    // The browser inspector's WebSocket endpoint on the same port.
    InspectorSocket *inspectorSocket() const { return m_inspectorSocket; }

    // The open web app was closed: a browser inspector is detached.
    void appClosed();

signals:
    // A message for the back-end page, which is connected to it.
    void backendRequestReceived(const QString &req);
    // The browser inspector went: the page lets its engine client go.
    void inspectorFrontendDetached();

public slots:
    // The back-end page announces itself once its engine connection runs.
    void backendConnected();
    // A message of the back-end page for the browser inspector, or else for
    // the parked inspector poll.
    void backendSendResponse(const QString &resp);

private:
    void gotNewConnection();
    // A browser whose messages went to an earlier engine connection knows
    // objects the new one does not: it starts over.
    void backendReplaced();

    QNetworkAccessManager *m_nam;
    DebugAgent *m_agent;
    QTcpServer *m_tcpServer;
    int m_nextId = 0;
    BufferBudget m_budget;
    InspectorSocket *m_inspectorSocket;
};
