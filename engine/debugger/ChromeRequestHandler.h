#pragma once

#include "engine/debugger/BufferBudget.h"
#include "engine/debugger/ChromeMessages.h"
#include "engine/debugger/DebugAgentRequestHandler.h"
#include "engine/debugger/HttpHeader.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTimer>

class BusyPageWatch;
class ChromeServer;
class DebugAgent;
class QTcpSocket;
struct ServerLimits;

// One remote debugger's connection: echoes its handshake line (a connection
// that starts otherwise, or sends a browser's header fields, is closed), reads
// header blocks and bodies, answers the DevToolsService commands itself and passes
// the rest to the debugger back end. It answers attach and detach itself, once
// the back end has switched the engine's debugger on or off, or when the back
// end did not answer in time; the debugger's messages wait while an attach is
// under way. Deletes itself once its socket has disconnected.
class ChromeRequestHandler : public DebugAgentRequestHandler
{
    Q_OBJECT

public:
    static constexpr int SocketReadBufferSize = 64 * 1024;
    // Clients give up on an attach or detach after 3 s.
    static constexpr int AnswerTimeoutMs = 2500;

    enum class Session { Detached, Attaching, Attached, Detaching };

    // The limits, when given, bound what all connections of the server hold
    // together (the connection that would pass them is dropped) and how long
    // this one may stay half-sent, stuck or displaced.
    ChromeRequestHandler(DebugAgent *agent, QTcpSocket *socket, ServerLimits *limits = nullptr);
    ~ChromeRequestHandler() override;

    // Writes the message as it is; the status is not sent.
    void completeRequest(int status, const QByteArray &message) override;
    // The back end runs: answers a pending launch or attach.
    void backendConnected(DebugAgentRequestHandler *backend) override;

    Session session() const { return m_session; }
    // Holds a connection without taking part: no handshake yet, or another
    // debugger has the place.
    bool isIdle() const;
    // The back end's outcome of an attach (0 when the engine's debugger is
    // on); false when no attach waited for it.
    bool attachFinished(int result);
    // The back end has switched the engine's debugger off.
    void detachFinished();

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
    void readMessages();
    // The attached session's socket is watched for a suspend the program
    // cannot read while a page's script holds it; other sessions' are not.
    void updateBusyPageWatch();
    BusyPageWatch *busyPageWatch() const;
    void dispatch(const QByteArray &body);
    // A message of a connection while another debugger has the place.
    void dispatchAside(ChromeMessages::Command command, const QByteArray &destination, const QByteArray &body);
    void handleLaunchTab(const QByteArray &body);
    void handleAttach(const QByteArray &message);
    void handleDetach(const QByteArray &message);
    void passThrough(const QByteArray &body, const QByteArray &message);
    void answerTimedOut();
    void sendResult(const QByteArray &command, int result);
    // A debugger command that nothing will answer learns why.
    void refuse(const QByteArray &body, const QString &reason);
    void finishAttach(const QByteArray &message);
    QByteArray reply(const QByteArray &body) const;
    void tcpConnectionDisconnected();
    void dropConnection(const char *reason);
    // Brings the budget up to date with what this connection holds; false,
    // and the connection dropped, when the server's total would pass it.
    bool account();
    void deadlinePassed();

    DebugAgent *m_agent;
    QPointer<QTcpSocket> m_tcpConnection;
    QByteArray m_contentType;
    int m_contentLength = 0;
    bool m_handshakeDone = false;
    bool m_headerComplete = false;
    QByteArray m_data;
    QByteArray m_pendingAttach;
    // Messages that came while the attach was under way: body and framed.
    QList<QPair<QByteArray, QByteArray>> m_waiting;
    Session m_session = Session::Detached;
    QByteArray m_destination;
    QTimer m_answerTimer;
    HttpHeader m_requestHeader;
    // The header block of the message whose body is awaited.
    QByteArray m_headerBlock;
    qintptr m_watchedDescriptor = -1;
    BudgetShare m_share;
    // Null once the server goes, before its watch does.
    QPointer<ChromeServer> m_server;
    QTimer m_deadline;
    bool m_wrote = false;
    bool m_dispatched = false;
    bool m_partialAtCheck = false;
};
