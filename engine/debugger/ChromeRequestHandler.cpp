/*
 * Serves one debugger's TCP connection: bytes gathered in m_data become a handshake and then
 * messages, which dispatch() answers itself, turns into signals or passes to the back end.
 * m_session moves between Detached, Attaching, Attached and Detaching and decides whether a
 * message is queued, forwarded or refused. A connection that does not hold the agent's front-end
 * place is served by dispatchAside() instead. The bytes held are charged to the server's budget,
 * and both a full budget and a missed deadline end in dropConnection(), whose cleanup happens in
 * tcpConnectionDisconnected().
 */
#include "engine/debugger/ChromeRequestHandler.h"

#include "engine/debugger/BusyPageWatch.h"
#include "engine/debugger/ChromeServer.h"

#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpServer.h"
#include "engine/debugger/MessageReader.h"
#include "engine/debugger/RequestPolicy.h"
#include "engine/debugger/ServerLimits.h"

#include "core/Diagnostics.h"
#include "core/Log.h"
#include "core/Platform.h"

#include <QTcpSocket>
#include <QUrl>

ChromeRequestHandler::ChromeRequestHandler(DebugAgent *agent, QTcpSocket *socket, ServerLimits *limits)
    : DebugAgentRequestHandler(agent)
    , m_agent(agent)
    , m_tcpConnection(socket)
    , m_share(limits ? &limits->budget : nullptr)
    , m_server(agent->chromeServer())
{
    socket->setParent(this);
    // What exceeds this stays in the system's socket buffer, so TCP itself slows a fast sender
    // down.
    socket->setReadBufferSize(SocketReadBufferSize);
    // A response and the events behind it go out at once, not held back
    // until the debugger acknowledges the one before.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &ChromeRequestHandler::gotChromeData);
    connect(socket, &QTcpSocket::disconnected, this, &ChromeRequestHandler::tcpConnectionDisconnected);
    connect(this, &ChromeRequestHandler::startDebuggerRequested, agent, &DebugAgent::startDebuggerRequested);
    connect(this, &ChromeRequestHandler::launchTabRequested, agent, &DebugAgent::launchTabRequested);
    connect(this, &ChromeRequestHandler::listTabsRequested, agent, &DebugAgent::listTabsRequested);
    connect(this, &ChromeRequestHandler::closeTabRequested, agent, &DebugAgent::closeTabRequested);
    connect(this, &ChromeRequestHandler::debuggerDisconnected, agent, &DebugAgent::debuggerDisconnected);
    // One timer serves both attach and detach, as only one of them can be pending; m_session tells
    // answerTimedOut() which it was.
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(AnswerTimeoutMs);
    connect(&m_answerTimer, &QTimer::timeout, this, &ChromeRequestHandler::answerTimedOut);
    // Progress in writing clears the "does not read" suspicion of deadlinePassed(), tells the
    // watch how much is still unsent, and gives the written bytes back to the budget.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        m_wrote = true;
        if (BusyPageWatch *watch = busyPageWatch(); watch && m_tcpConnection)
            watch->setUnsent(m_tcpConnection->bytesToWrite());
        account();
    });
    // This timer repeats, and deadlinePassed() relies on that: it compares what it finds at one
    // tick with what it noted at the tick before.
    m_deadline.setInterval(limits ? limits->timeoutMs : ServerLimits::DefaultTimeoutMs);
    connect(&m_deadline, &QTimer::timeout, this, &ChromeRequestHandler::deadlinePassed);
    m_deadline.start();
}

namespace {
const char kTag[] = "ChromeRequestHandler";
// What a debugger sends first; whatever else comes first is no debugger's.
const QByteArray kHandshake = QByteArrayLiteral("ChromeDevToolsHandshake");

// Whether the bytes can still become the handshake line, and the line when
// it is whole (with CR LF or a bare LF).
enum class Handshake { Partial, Whole, Foreign };
Handshake readHandshake(const QByteArray &data, QByteArray &line)
{
    // Only the bytes received so far are compared: "Chrome" may still become the handshake, while
    // "GET /" is Foreign at once.
    const int compared = qMin(data.size(), kHandshake.size());
    if (data.left(compared) != kHandshake.left(compared))
        return Handshake::Foreign;
    const QByteArray rest = data.mid(kHandshake.size(), 2);
    // A lone CR may be the first half of CR LF, so the verdict waits for the next byte.
    if (rest.isEmpty() || rest == "\r")
        return Handshake::Partial;
    if (rest.startsWith('\n') || rest == "\r\n") {
        line = data.left(kHandshake.size() + (rest.startsWith('\n') ? 1 : 2));
        return Handshake::Whole;
    }
    return Handshake::Foreign;
}
} // namespace

ChromeRequestHandler::~ChromeRequestHandler()
{
    if (BusyPageWatch *watch = busyPageWatch())
        watch->unwatch(m_watchedDescriptor);
    // The socket is a child and goes after this body has run; without the cut its signals could
    // still reach an object that is being destroyed.
    if (m_tcpConnection)
        m_tcpConnection->disconnect(this);
    m_agent->forgetHandler(this);
}

void ChromeRequestHandler::gotChromeData()
{
    if (!m_tcpConnection) {
        qCDebug(lcDebugger) << "no tcpConnection";
        return;
    }
    m_data += m_tcpConnection->readAll();
    // A false here means that dropConnection() has run and the disconnect slot has cleared
    // m_tcpConnection, so nothing below may touch the socket.
    if (!account())
        return;
    // The debuggers send each message in two writes and hold the second
    // until the first is acknowledged: without this every request waits
    // out the delayed acknowledgement.
    Platform::acknowledgeReceivedData(m_tcpConnection->socketDescriptor());
    readMessages();
    // This comes after the messages are taken out, so that the watch gets only what is left of an
    // unfinished one.
    updateBusyPageWatch();
}

BusyPageWatch *ChromeRequestHandler::busyPageWatch() const
{
    return m_server ? &m_server->busyPageWatch() : nullptr;
}

void ChromeRequestHandler::updateBusyPageWatch()
{
    BusyPageWatch *watch = busyPageWatch();
    if (!watch)
        return;
    // Only the attached front end's socket is watched; in any other state the descriptor is -1,
    // which ends an earlier watch.
    const qintptr descriptor = m_tcpConnection && m_session == Session::Attached && m_agent->chromeFrontend() == this
        ? m_tcpConnection->socketDescriptor()
        : -1;
    if (descriptor != m_watchedDescriptor)
        watch->unwatch(m_watchedDescriptor);
    m_watchedDescriptor = descriptor;
    // A header already taken out of m_data is put back in front, because the watch parses from the
    // start of a message.
    if (descriptor >= 0)
        watch->watch(descriptor, m_headerComplete ? m_headerBlock + m_data : m_data);
}

void ChromeRequestHandler::readMessages()
{
    // The pointer is tested on each turn because dispatching a message can end the connection,
    // which sets it to null.
    while (m_tcpConnection) {
        if (!m_handshakeDone) {
            // The line comes back as it is. An HTTP request line, from a
            // page in a browser that posts to this port, is no handshake.
            QByteArray line;
            const Handshake handshake = readHandshake(m_data, line);
            if (handshake == Handshake::Foreign)
                return dropConnection("no debugger's handshake");
            if (handshake == Handshake::Partial)
                return;
            m_data.remove(0, line.size());
            m_tcpConnection->write(line);
            m_tcpConnection->flush();
            m_handshakeDone = true;
            // The result is not looked at here: a second debugger still gets its handshake, and
            // dispatch() claims again for each message.
            m_agent->claimChromeFrontend(this);
            continue;
        }
        if (!m_headerComplete) {
            QByteArray block;
            const MessageReader::Result result = MessageReader::takeHeaderBlock(m_data, block);
            if (result == MessageReader::Result::TooLarge)
                return dropConnection("header block too large");
            if (result == MessageReader::Result::Incomplete)
                return;
            HttpHeader header;
            if (!header.parse(block)) {
                // The block is skipped; the next one may be sound.
                qCDebug(lcDebugger) << "Could not parse HTTP header, size" << block.size();
                continue;
            }
            // This stands before the narrowing to int below, so too large a length is refused and
            // not cut.
            if (header.contentLength() > MessageReader::MaxContentBytes)
                return dropConnection("content too large");
            if (!m_agent->chromeServer() || !m_agent->chromeServer()->requestPolicy().admitsDebugger(header))
                return dropConnection("a browser's request");
            m_requestHeader = header;
            m_headerBlock = block;
            m_contentType = header.contentType();
            m_contentLength = int(header.contentLength());
            m_headerComplete = true;
        }
        // m_headerComplete stays set, so the next arrival of data goes on with the body and does
        // not look for a header again.
        if (m_data.size() < m_contentLength)
            return;
        const QByteArray body = m_data.left(m_contentLength);
        m_data.remove(0, m_contentLength);
        // Reset before dispatch(), because an attach can lead to updateBusyPageWatch(), which
        // would otherwise put the finished header in front of m_data.
        m_headerComplete = false;
        dispatch(body);
    }
}

void ChromeRequestHandler::dispatch(const QByteArray &body)
{
    // Tells deadlinePassed() that a message was finished since its last check.
    m_dispatched = true;
    const QByteArray tool = m_requestHeader.value("Tool");
    const QByteArray destination = m_requestHeader.value("Destination");
    qCDebug(lcDebugger) << "ChromeRequestHandler::gotChromeData" << "Tool" << tool << "Destination" << destination;
    const ChromeMessages::Command command = ChromeMessages::classify(tool, body);
    // Asked anew for each message, so a connection that was set aside can take the place once the
    // agent grants it.
    if (!m_agent->claimChromeFrontend(this))
        return dispatchAside(command, destination, body);
    switch (command) {
    case ChromeMessages::Command::Version:
        completeRequest(200, reply(ChromeMessages::versionReply()));
        break;
    case ChromeMessages::Command::ListTabs:
        // The answer is not sent here but by tabsListed(), when the list is handed to this object.
        emit listTabsRequested();
        break;
    case ChromeMessages::Command::LaunchTab:
        handleLaunchTab(body);
        break;
    case ChromeMessages::Command::CloseTab:
        break;
    case ChromeMessages::Command::Attach:
        // Remembered apart from m_requestHeader, since the result may go out only after later
        // messages have replaced that header.
        m_destination = destination;
        // The message is framed anew from its parts, so headers other than tool, destination,
        // length and content type are not passed on.
        handleAttach(ChromeMessages::frame(tool, destination, body, m_contentType));
        break;
    case ChromeMessages::Command::Detach:
        m_destination = destination;
        handleDetach(ChromeMessages::frame(tool, destination, body, m_contentType));
        break;
    // For anything but a suspend the seq is -1, which the watch does not record, so the message
    // goes on to passThrough().
    case ChromeMessages::Command::PassThrough:
        // A suspend answered while the page's script held the program.
        if (BusyPageWatch *watch = busyPageWatch(); watch && watch->takeAnswered(BusyPageWatch::suspendSeq(tool, body)))
            break;
        passThrough(body, ChromeMessages::frame(tool, destination, body, m_contentType));
        break;
    }
}

void ChromeRequestHandler::dispatchAside(ChromeMessages::Command command, const QByteArray &destination,
                                         const QByteArray &body)
{
    // Another debugger's session goes on: this one may look, not take part.
    switch (command) {
    case ChromeMessages::Command::Version:
        completeRequest(200, reply(ChromeMessages::versionReply()));
        break;
    case ChromeMessages::Command::ListTabs:
        // Answered at once from the agent's own map, without the signal that the front end's
        // request goes through.
        completeRequest(200, reply(ChromeMessages::listTabsReply(m_agent->tabs())));
        break;
    case ChromeMessages::Command::LaunchTab:
    case ChromeMessages::Command::CloseTab:
        break;
    case ChromeMessages::Command::Attach:
        WriteLog(1, kTag, "Attach refused: another debugger is attached\n");
        m_destination = destination;
        // Result 1 means failure, and m_session stays as it is, so the connection may ask again
        // later.
        sendResult("attach", 1);
        break;
    case ChromeMessages::Command::Detach:
        // Nothing of this connection's was attached: the other debugger's
        // session is none of its to end.
        WriteLog(1, kTag, "Detach refused: another debugger is attached\n");
        m_destination = destination;
        sendResult("detach", 1);
        break;
    case ChromeMessages::Command::PassThrough:
        refuse(body, QStringLiteral("another debugger is attached"));
        break;
    }
}

void ChromeRequestHandler::passThrough(const QByteArray &body, const QByteArray &message)
{
    switch (m_session) {
    // Messages that arrive before the attach is settled wait in order. The plain body is kept
    // beside the framed message because a refusal is built from the body, and forwarding needs the
    // frame.
    case Session::Attaching:
        // A back end on a framed socket answers for itself.
        if (m_agent->chromeBackend())
            finishAttach(message);
        else
            m_waiting.append({body, message});
        // The queue counts against the budget too. If it does not fit, the connection is dropped
        // here, and the function returns either way.
        account();
        return;
    case Session::Attached:
        finishAttach(message);
        return;
    case Session::Detached:
    case Session::Detaching:
        break;
    }
    // Without a session the message is still forwarded when a debugger runs or a back end is
    // connected; otherwise it would reach nobody, so it is refused.
    if (m_agent->isDebuggerStarted() || m_agent->chromeBackend()) {
        finishAttach(message);
        return;
    }
    refuse(body, QStringLiteral("not attached"));
}

void ChromeRequestHandler::refuse(const QByteArray &body, const QString &reason)
{
    WriteLog(1, kTag, "Message of %i bytes not passed on (%s)\n", body.size(), reason);
    // Only a debugger_command has a failure reply. For other bodies the array is empty, and the
    // refusal is just logged.
    const QByteArray failed = ChromeMessages::failedDebuggerResponse(body, reason);
    if (!failed.isEmpty())
        completeRequest(200, ChromeMessages::frame("V8Debugger", m_requestHeader.value("Destination"), failed));
}

void ChromeRequestHandler::sendResult(const QByteArray &command, int result)
{
    completeRequest(200, ChromeMessages::frame("V8Debugger", m_destination, ChromeMessages::resultReply(command, result)));
}

bool ChromeRequestHandler::attachFinished(int result)
{
    // False tells the caller that no attach was waiting, for example because answerTimedOut() has
    // already reported it as failed.
    if (m_session != Session::Attaching)
        return false;
    m_answerTimer.stop();
    m_pendingAttach.clear();
    WriteLog(result == 0 ? 4 : 1, kTag, "Attach %s\n", result == 0 ? "succeeded" : "failed");
    sendResult("attach", result);
    // The loops below run over a copy, because sending can drop the connection, and its cleanup
    // clears m_waiting.
    const auto waiting = m_waiting;
    m_waiting.clear();
    if (result != 0) {
        m_session = Session::Detached;
        for (const auto &message : waiting)
            refuse(message.first, QStringLiteral("the attach failed"));
        m_agent->debuggerSessionEnded();
        return true;
    }
    // The state changes before updateBusyPageWatch(), which watches the socket only in Attached,
    // and before the queued messages go out.
    m_session = Session::Attached;
    updateBusyPageWatch();
    m_agent->debuggerSessionStarted();
    for (const auto &message : waiting)
        finishAttach(message.second);
    return true;
}

void ChromeRequestHandler::detachFinished()
{
    // An answer that comes after the timeout is ignored, since the client already has its result.
    if (m_session != Session::Detaching)
        return;
    m_answerTimer.stop();
    m_session = Session::Detached;
    updateBusyPageWatch();
    WriteLog(4, kTag, "Detached\n");
    sendResult("detach", 0);
}

void ChromeRequestHandler::answerTimedOut()
{
    if (m_session == Session::Attaching) {
        WriteLog(1, kTag, "The debugger back end did not answer the attach in time\n");
        // The start is given up first; attachFinished(1) then reports the failure, refuses the
        // queued messages and returns to Detached.
        m_agent->abandonDebuggerStart();
        attachFinished(1);
    } else if (m_session == Session::Detaching) {
        WriteLog(1, kTag, "The debugger back end did not answer the detach in time\n");
        m_session = Session::Detached;
        // The client gets a success even without the back end's answer, since the session is over
        // on this side in any case.
        sendResult("detach", 0);
        m_agent->debuggerSessionEnded();
    }
}

void ChromeRequestHandler::handleDetach(const QByteArray &message)
{
    WriteLog(4, kTag, "Detach requested\n");
    // A second detach sent while the first is still pending also ends here, with result 1, and
    // leaves the pending one alone.
    if (m_session != Session::Attached) {
        WriteLog(1, kTag, "Detach refused: not attached\n");
        sendResult("detach", 1);
        return;
    }
    // Set before the message goes out, because detachFinished() ignores an answer that finds any
    // other state.
    m_session = Session::Detaching;
    m_answerTimer.start();
    finishAttach(message);
}

QByteArray ChromeRequestHandler::reply(const QByteArray &body) const
{
    return ChromeMessages::frame("DevToolsService", QByteArray(), body, m_contentType);
}

void ChromeRequestHandler::handleLaunchTab(const QByteArray &body)
{
    const QString url = ChromeMessages::launchUrl(body);
    if (url.isEmpty()) {
        qCDebug(lcDebugger) << "ChromeRequestHandler::handleLaunchTab" << "Failed to parse json, size" << body.size();
        return;
    }
    // Noted before the signal is emitted, so that a tabLaunched() called during the emit can
    // already settle the launch.
    m_agent->requestTabLaunch();
    qCDebug(lcDebugger) << "launchTabRequested" << url << m_agent->isTabLaunchRequested()
                        << m_agent->isNewTabConnected();
    emit launchTabRequested(url);
}

void ChromeRequestHandler::handleAttach(const QByteArray &message)
{
    qCDebug(lcDebugger) << "ChromeRequestHandler::handleAttach" << "debuggerStarted" << m_agent->isDebuggerStarted();
    WriteLog(4, kTag, "Attach requested\n");
    // A repeated attach is confirmed at once and not forwarded. During Attaching it gets no reply
    // of its own, because the pending one answers for both.
    if (m_session == Session::Attached) {
        sendResult("attach", 0);
        return;
    }
    if (m_session == Session::Attaching)
        return;
    m_session = Session::Attaching;
    m_answerTimer.start();
    // A running debugger gets the attach directly. Otherwise the message waits in m_pendingAttach
    // while the back end's page is started, and debuggerStarted() sends it on.
    if (m_agent->isDebuggerStarted()) {
        finishAttach(message);
        return;
    }
    m_pendingAttach = message;
    m_agent->requestDebuggerStart();
    qCDebug(lcDebugger) << "ChromeRequestHandler::handleAttach" << "emit startDebuggerRequested";
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("localhost"));
    url.setPort(m_agent->httpServer()->serverPort());
    url.setPath(QStringLiteral("/qrc/debug-agent/backend/backend.html"));
    emit startDebuggerRequested(url.toString());
}

// Carries any message to the back end, not only an attach. A back end with a connection of its own
// gets the framed bytes through completeRequest(); otherwise the message goes out as text in a
// signal.
void ChromeRequestHandler::finishAttach(const QByteArray &message)
{
    if (DebugAgentRequestHandler *backend = m_agent->chromeBackend()) {
        qCDebug(lcDebugger) << "finishAttach" << "completing request via chromeBackend, size" << message.size();
        backend->completeRequest(200, message);
    } else {
        qCDebug(lcDebugger) << "emitting backendRequestReceived";
        emit backendRequestReceived(QString::fromUtf8(message));
    }
}

void ChromeRequestHandler::backendConnected(DebugAgentRequestHandler *)
{
    qCDebug(lcDebugger) << "ChromeRequestHandler::backendConnected" << m_agent->tabId() << m_agent->tabUrl()
             << "tabLaunchRequested" << m_agent->isTabLaunchRequested() << "newTabConnected"
             << m_agent->isNewTabConnected() << "debuggerStartRequested" << m_agent->isDebuggerStartRequested();
    m_agent->backendRunning();
    // A tab launch and a debugger start can both be pending when the back end connects, so each is
    // tested and settled by itself, the launch first.
    if (m_agent->isTabLaunchRequested())
        tabLaunched(m_agent->tabId(), m_agent->tabUrl());
    if (m_agent->isDebuggerStartRequested())
        debuggerStarted(m_agent->tabId(), m_agent->tabUrl());
}

void ChromeRequestHandler::tabsListed(const DebugTabMap &tabMap)
{
    qCDebug(lcDebugger) << "tabsListed()" << tabMap;
    completeRequest(200, reply(ChromeMessages::listTabsReply(tabMap)));
}

void ChromeRequestHandler::tabLaunched(long tabid, const QString &url)
{
    qCDebug(lcDebugger) << "ChromeRequestHandler::tabLaunched" << tabid << url << m_agent->isTabLaunchRequested()
             << m_agent->isNewTabConnected();
    // The back end starts with the attach that follows, not with the tab: the
    // launch is answered once the panel has opened it.
    if (!m_agent->settleTabLaunch())
        return;
    completeRequest(200, reply(ChromeMessages::launchTabReply(tabid, url)));
}

void ChromeRequestHandler::debuggerStarted(long tabid, const QString &url)
{
    qCDebug(lcDebugger) << "ChromeRequestHandler::debuggerLaunched" << tabid << url
                        << m_agent->isDebuggerStartRequested()
             << m_agent->isNewTabConnected();
    if (!m_agent->settleDebuggerStart())
        return;
    qCDebug(lcDebugger) << "ChromeRequestHandler::debuggerStarted";
    // Taken out before it is forwarded, so that an answer arriving during finishAttach() finds
    // nothing left pending.
    const QByteArray attach = m_pendingAttach;
    m_pendingAttach.clear();
    finishAttach(attach);
    // A back end on a framed socket answers the attach in its own words.
    if (m_agent->chromeBackend() && m_session == Session::Attaching) {
        // No result is sent from here, as the back end's own answer goes to the client. The timer
        // has to stop, or it would report a failed attach later.
        m_answerTimer.stop();
        m_session = Session::Attached;
        updateBusyPageWatch();
    }
}

void ChromeRequestHandler::debuggerStopped(long tabid, const QString &url)
{
    qCDebug(lcDebugger) << "ChromeRequestHandler::debuggerStopped" << tabid << url;
    m_agent->abandonRequests();
    if (QTcpSocket *socket = m_tcpConnection) {
        // Cleared before close(), so that completeRequest() and readMessages() already treat the
        // connection as gone. The remaining cleanup follows when the socket reports its
        // disconnection.
        m_tcpConnection = nullptr;
        socket->close();
    }
}

void ChromeRequestHandler::backendSendResponse(const QString &response)
{
    DebugAgentRequestHandler::backendSendResponse(response);
}

void ChromeRequestHandler::completeRequest(int, const QByteArray &message)
{
    if (!m_tcpConnection || !m_tcpConnection->isWritable())
        return;
    // The busy page's watch writes only between whole messages.
    BusyPageWatch *watch = busyPageWatch();
    qint64 written = 0;
    {
        // Without a watch the lock is an empty one that owns no mutex. With one, it covers the
        // write, the flush and the unsent count, so the watch sees either none of the message or
        // all of it accounted for.
        std::unique_lock<std::recursive_mutex> writing = watch ? watch->lockWrites() : std::unique_lock<std::recursive_mutex>();
        written = m_tcpConnection->write(message);
        m_tcpConnection->flush();
        if (watch)
            watch->setUnsent(m_tcpConnection->bytesToWrite());
    }
    if (!account())
        return;
    if (written < message.size()) {
        const QByteArray stars(60, '*');
        qCDebug(lcDebugger) << stars << "Short write" << written << message.size() << stars;
    }
}

void ChromeRequestHandler::tcpConnectionDisconnected()
{
    qCDebug(lcDebugger) << "ChromeRequestHandler::tcpConnectionDisconnected";
    WriteLog(4, kTag, "The remote debugger disconnected\n");
    // A paused page would wait for a debugger that is gone.
    if (m_session != Session::Detached) {
        m_answerTimer.stop();
        // Set before the agent ends the session, so that a late attachFinished() or
        // detachFinished() finds nothing to do.
        m_session = Session::Detached;
        m_agent->endDebuggerSession();
    }
    // Only the attached debugger's going ends anything.
    if (m_agent->chromeFrontend() == this)
        emit debuggerDisconnected();
    qCDebug(lcDebugger) << "tcpConnectionDisconnected, unread bytes" << m_data.size();
    if (BusyPageWatch *watch = busyPageWatch())
        watch->unwatch(m_watchedDescriptor);
    m_watchedDescriptor = -1;
    m_agent->chromeFrontendGone(this);
    m_tcpConnection = nullptr;
    m_deadline.stop();
    m_data.clear();
    m_pendingAttach.clear();
    m_waiting.clear();
    // Given back right away, because the object itself lives on until the event loop deletes it.
    m_share.update(0);
    // This slot can run inside readMessages() or account() through abort(), and those still read
    // members after it returns, so the object must not be deleted here.
    deleteLater();
}

bool ChromeRequestHandler::account()
{
    // Sums the unread input, a parked attach, both forms of each queued message and the unwritten
    // output: 100 unread, one message queued as 50 and 120, and 30 unwritten make 300.
    qint64 held = m_data.size() + m_pendingAttach.size();
    for (const auto &message : qAsConst(m_waiting))
        held += message.first.size() + message.second.size();
    if (m_tcpConnection)
        held += m_tcpConnection->bytesToWrite();
    if (m_share.update(held))
        return true;
    dropConnection("the server's buffers are full");
    return false;
}

void ChromeRequestHandler::deadlinePassed()
{
    if (!m_tcpConnection)
        return;
    // A debugger that reads slowly is kept, because any bytes written within the interval set
    // m_wrote.
    const bool stuck = m_tcpConnection->bytesToWrite() > 0 && !m_wrote;
    // A message in progress at two checks in a row, with none finished
    // between them, has taken longer than the whole interval.
    const bool partial = !m_handshakeDone || m_headerComplete || !m_data.isEmpty();
    // A message that began just before one check is only noted there and is dropped at the next,
    // if none was dispatched in between. A missing handshake gets no such second chance, while an
    // idle connection with no bytes waiting is not partial at all.
    const bool stalled = partial && !m_dispatched && (m_partialAtCheck || !m_handshakeDone);
    m_wrote = false;
    m_dispatched = false;
    m_partialAtCheck = partial;
    if (stuck)
        return dropConnection("the debugger does not read");
    if (stalled)
        return dropConnection("a message did not come whole in time");
    // A connection that finished its handshake but does not hold the front-end place is closed at
    // the check, even if it behaved well.
    if (m_handshakeDone && m_agent->chromeFrontend() != this)
        return dropConnection("another debugger has the place");
}

bool ChromeRequestHandler::isIdle() const
{
    return !m_handshakeDone || m_agent->chromeFrontend() != this;
}

void ChromeRequestHandler::dropConnection(const char *reason)
{
    qCWarning(lcDebugger) << "ChromeRequestHandler: dropping connection" << reason;
    // abort() discards unsent output and reports the disconnection before it returns, so
    // tcpConnectionDisconnected() has already cleaned up when the caller goes on.
    if (QTcpSocket *socket = m_tcpConnection)
        socket->abort();
}
