#pragma once

#include "engine/debugger/RequestPolicy.h"
#include "engine/debugger/ServerLimits.h"

#include <QHostAddress>

#include <QObject>
#include <QString>

class DebugAgent;
class DebugListener;
class InspectorSocket;
class QNetworkAccessManager;
class QTcpSocket;

// The debug HTTP server: serves the debugger pages from the resources,
// fetches resources for a page, and relays messages between the inspector
// front end, the debugger back end and the Chrome side. One
// HttpRequestHandler per accepted connection. It listens on the local host,
// and on another address only when the user opens one for debugging from
// another machine: whoever reaches it can run script in the app.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxConnections = 64;
    // How many seconds a browser may use the program's files it keeps
    // before it asks whether they are still current.
    static constexpr int DefaultResourceMaxAge = 3600;

    HttpServer(DebugAgent *agent, QNetworkAccessManager *nam, int port,
               const QHostAddress &remoteAddress = QHostAddress());
    ~HttpServer() override;

    // The port it listens on (the one asked for, or the one chosen for 0);
    // 0 when it could not listen.
    quint16 serverPort() const;

    // What its connections may hold together, how many there may be, and
    // for how long they may wait.
    ServerLimits &limits() { return m_limits; }
    int connectionCount() const;
    // Who it answers.
    RequestPolicy requestPolicy() const;
    // How long browsers may keep the program's files (those under /qrc)
    // without asking; 0 has them ask each time, with the tag; a negative
    // lifetime sends them as the app's files, with no tag and no lifetime.
    int resourceMaxAge() const { return m_resourceMaxAge; }
    void setResourceMaxAge(int seconds) { m_resourceMaxAge = seconds; }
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
    void gotNewConnection(QTcpSocket *socket);
    // A browser whose messages went to an earlier engine connection knows
    // objects the new one does not: it starts over.
    void backendReplaced();

    QNetworkAccessManager *m_nam;
    DebugAgent *m_agent;
    ServerLimits m_limits{MaxConnections};
    DebugListener *m_listener;
    int m_nextId = 0;
    int m_resourceMaxAge = DefaultResourceMaxAge;
    InspectorSocket *m_inspectorSocket;
};
