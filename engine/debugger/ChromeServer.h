#pragma once

#include "engine/debugger/BusyPageWatch.h"
#include "engine/debugger/RequestPolicy.h"
#include "engine/debugger/ServerLimits.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

class DebugAgent;
class DebugListener;
class QNetworkAccessManager;
class QTcpSocket;

// The Chrome developer-tools protocol server: one ChromeRequestHandler per
// remote debugger connection; the newest connection takes the place of the
// attached one, unless that one's debugging session is on.
// The back-end page reaches the attached debugger through this object's
// signal and slots. Listens on the local host, and on the address opened
// for debugging from another machine when there is one.
class ChromeServer : public QObject
{
    Q_OBJECT

public:
    // The network access manager is accepted for symmetry with the HTTP
    // server; this server fetches nothing.
    static constexpr int MaxConnections = 16;

    ChromeServer(DebugAgent *agent, QNetworkAccessManager *nam, int port,
                 const QHostAddress &remoteAddress = QHostAddress());
    ~ChromeServer() override;

    // 0 when it could not listen.
    quint16 serverPort() const;
    // What its connections may hold together, how many there may be, and
    // for how long they may wait.
    ServerLimits &limits() { return m_limits; }
    int connectionCount() const;
    // Whose header blocks it reads: no browser's.
    RequestPolicy requestPolicy() const;
    // Answers the attached debugger's suspend while a page's script holds
    // the program.
    BusyPageWatch &busyPageWatch() { return m_busyPageWatch; }

signals:
    void backendRequestReceived(const QString &req);

public slots:
    void backendConnected();
    void backendSendResponse(const QString &response);
    // The back-end page's outcome of an attach (0: the engine's debugger is
    // on), its detach, a break or resume of the page, and its log lines
    // (level 1 errors, 4 traces).
    void backendAttached(int result);
    void backendDetached();
    void backendPaused(bool paused);
    void backendLog(int level, const QString &text);
    // The URL the debugger knows the current tab by (the app's source
    // folder): the back end matches breakpoints given in that folder.
    QString tabUrl() const;

private:
    void gotNewConnection(QTcpSocket *socket);

    DebugAgent *m_agent;
    ServerLimits m_limits{MaxConnections};
    DebugListener *m_listener;
    BusyPageWatch m_busyPageWatch;
};
