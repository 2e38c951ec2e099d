#pragma once

#include "ChromeMessages.h"
#include "DebugAgentRequestHandler.h"
#include "HttpHeader.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

class DebugAgent;
class QTcpSocket;

// One remote debugger's connection: echoes its handshake line, reads header
// blocks and bodies, answers the DevToolsService commands itself and passes
// the rest to the debugger back end. Deletes itself once its socket has
// disconnected.
class ChromeRequestHandler : public DebugAgentRequestHandler
{
    Q_OBJECT

public:
    static const int SocketReadBufferSize = 64 * 1024;

    ChromeRequestHandler(DebugAgent *agent, QTcpSocket *socket);
    ~ChromeRequestHandler() override;

    // Writes the message as it is; the status is not sent.
    void completeRequest(int status, const QByteArray &message) override;
    // The back end runs: answers a pending launch or attach.
    void backendConnected(DebugAgentRequestHandler *backend) override;

signals:
    void startDebuggerRequested(const QString &url);
    void launchTabRequested(const QString &url);
    void listTabsRequested();
    void closeTabRequested(const QString &url);
    void debuggerDisconnected();
    void backendRequestReceived(const QString &req);

public slots:
    void tabsListed(const DebugTabMap &tabMap);
    void tabLaunched(long tabid, const QString &url);
    void debuggerStarted(long tabid, const QString &url);
    void debuggerStopped(long tabid, const QString &url);
    void backendSendResponse(const QString &response);

private:
    void gotChromeData();
    void dispatch(const QByteArray &body);
    void handleLaunchTab(const QByteArray &body);
    void handleAttach(const QByteArray &message);
    void finishAttach(const QByteArray &message);
    QByteArray reply(const QByteArray &body) const;
    void tcpConnectionDisconnected();
    void dropConnection(const char *reason);

    DebugAgent *m_agent;
    QPointer<QTcpSocket> m_tcpConnection;
    QByteArray m_contentType;
    int m_contentLength = 0;
    bool m_handshakeDone = false;
    bool m_headerComplete = false;
    QByteArray m_data;
    QByteArray m_pendingAttach;
    HttpHeader m_requestHeader;
};
