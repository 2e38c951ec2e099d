/*
 * Connects debugger front ends with the back ends that drive the engine's debugger, and keeps the
 * state of the one debugging session. Handlers register here as front end or back end; messages go
 * straight to the registered handler, or for front ends wait in a bounded queue when there is
 * none. Launch and start requests are flags that are set by a request and settled once the back
 * end runs. A session ends either when the back end reports its detach or when the detach timer
 * runs out, and both ways meet in debuggerSessionEnded.
 */
#include "engine/debugger/DebugAgent.h"

#include "engine/debugger/ChromeRequestHandler.h"
#include "engine/debugger/ChromeServer.h"
#include "engine/debugger/HttpServer.h"
#include "engine/debugger/InspectorSocket.h"

#include "core/Diagnostics.h"
#include "core/Log.h"

namespace {
const char kTag[] = "DebugAgent";
// Longer than the Chrome side waits for the back end's detach.
const int kDetachTimeoutMs = 3000;
} // namespace

DebugAgent::DebugAgent(QNetworkAccessManager *nam, int httpPort, int chromePort, const QHostAddress &remoteAddress)
    : QObject(nullptr)
{
    qCDebug(lcDebugger) << "******** new DebugAgent ********";
    qCDebug(lcDebugger) << "******** httpPort " << httpPort << " chromePort " << chromePort << " ********";
    m_httpServer = new HttpServer(this, nam, httpPort, remoteAddress);
    m_httpServer->setParent(this);
    m_chromeServer = new ChromeServer(this, nam, chromePort, remoteAddress);
    m_chromeServer->setParent(this);
    connect(m_httpServer->inspectorSocket(), &InspectorSocket::attached, this, &DebugAgent::browserInspectorAttached);
    connect(m_httpServer->inspectorSocket(), &InspectorSocket::detached, this, &DebugAgent::browserInspectorDetached);
    m_detachTimer.setSingleShot(true);
    m_detachTimer.setInterval(kDetachTimeoutMs);
    connect(&m_detachTimer, &QTimer::timeout, this, [this] {
        WriteLog(1, kTag, "The debugger back end did not detach in time\n");
        debuggerSessionEnded();
    });
}

DebugAgent::~DebugAgent()
{
    // The servers' connections write into this agent's fields while they go,
    // so they go first, while the fields still exist.
    delete m_chromeServer;
    delete m_httpServer;
}

// Tests all four places instead of stopping at the first match, so a handler registered in several
// is cleared from each and no pointer to it is left behind.
void DebugAgent::forgetHandler(const DebugAgentRequestHandler *handler)
{
    if (m_chromeFrontend == handler)
        m_chromeFrontend = nullptr;
    if (m_chromeBackend == handler)
        m_chromeBackend = nullptr;
    if (m_httpFrontend == handler)
        m_httpFrontend = nullptr;
    if (m_httpBackend == handler)
        m_httpBackend = nullptr;
}

bool DebugAgent::holds(const DebugAgentRequestHandler *handler) const
{
    return handler
        && (m_chromeFrontend == handler || m_chromeBackend == handler || m_httpFrontend == handler
            || m_httpBackend == handler);
}

// Makes room before appending, so the queue does not grow past MaxQueuedMessages and the newest
// message is the one kept.
void DebugAgent::enqueue(QList<QByteArray> &queue, const QByteArray &message, const char *name)
{
    if (queue.size() >= MaxQueuedMessages) {
        qCWarning(lcDebugger) << "DebugAgent:" << name << "queue full, dropping the oldest message";
        queue.removeFirst();
    }
    queue.append(message);
}

// Each poll carries one message: with three queued, three polls take them oldest first and a
// fourth is parked until deliverToHttpFrontend completes it.
void DebugAgent::httpFrontendPolls(DebugAgentRequestHandler *poll)
{
    if (m_toHttpFrontendQueue.isEmpty()) {
        qCDebug(lcDebugger) << "waiting for data fromHttpBackend";
        m_httpFrontend = poll;
        return;
    }
    qCDebug(lcDebugger) << "sending queued response tohttpFrontend";
    // Queued bytes go out as they came, like a message that finds the poll parked.
    poll->completeRequest(200, m_toHttpFrontendQueue.takeFirst());
}

void DebugAgent::deliverToHttpFrontend(const QByteArray &message)
{
    if (DebugAgentRequestHandler *frontend = m_httpFrontend) {
        qCDebug(lcDebugger) << "completing request via httpFrontend";
        // Cleared before completing, because a poll is good for one answer; a message delivered
        // during the call is then queued instead of going to the used poll.
        m_httpFrontend = nullptr;
        frontend->completeRequest(200, message);
        return;
    }
    qCDebug(lcDebugger) << "enqueuing tohttpFrontend";
    enqueue(m_toHttpFrontendQueue, message, "toHttpFrontend");
}

// Unlike the front end's poll, the back end stays registered after an answer, and nothing is
// queued without one; false tells the caller the message was not taken.
bool DebugAgent::deliverToHttpBackend(const QByteArray &message)
{
    if (!m_httpBackend)
        return false;
    qCDebug(lcDebugger) << "completing request via httpBackend";
    m_httpBackend->completeRequest(200, message);
    return true;
}

void DebugAgent::httpBackendWaits(DebugAgentRequestHandler *backend)
{
    m_httpBackend = backend;
}

void DebugAgent::chromeBackendWaits(DebugAgentRequestHandler *backend)
{
    m_chromeBackend = backend;
}

void DebugAgent::framedChromeBackendReady(DebugAgentRequestHandler *backend)
{
    // Only the registered back end is announced, so chromeBackendWaits must have been called with
    // the same handler first.
    if (m_chromeFrontend && m_chromeBackend == backend)
        m_chromeFrontend->backendConnected(backend);
}

void DebugAgent::deliverFromFramedChromeBackend(const QByteArray &message)
{
    // The pause is signalled before the break event is passed on, and only when a front end is
    // there to receive it.
    if (m_chromeFrontend && ChromeMessages::isBreakEvent(message))
        emit framedBackendPaused();
    deliverToChromeFrontend(message);
}

void DebugAgent::deliverToChromeFrontend(const QByteArray &message)
{
    if (m_chromeFrontend) {
        qCDebug(lcDebugger) << "completing request via chromeFrontend, size" << message.size();
        m_chromeFrontend->completeRequest(200, message);
        return;
    }
    qCDebug(lcDebugger) << "enqueuing toChromeFrontend, size" << message.size();
    enqueue(m_toChromeFrontendQueue, message, "toChromeFrontend");
}

// The place can be taken when it is free, already the caller's, or held by a handler whose session
// is Detached. During attaching, attached or detaching the holder keeps it, and a refused claim
// changes nothing.
bool DebugAgent::claimChromeFrontend(ChromeRequestHandler *frontend)
{
    if (m_chromeFrontend && m_chromeFrontend != frontend
        && m_chromeFrontend->session() != ChromeRequestHandler::Session::Detached)
        return false;
    m_chromeFrontend = frontend;
    return true;
}

void DebugAgent::chromeFrontendGone(ChromeRequestHandler *frontend)
{
    // A handler that was displaced may go later than its successor came; its departure must not
    // clear the successor's place or state.
    if (m_chromeFrontend != frontend)
        return;
    m_debuggerStarted = false;
    m_chromeFrontend = nullptr;
}

void DebugAgent::requestTabLaunch()
{
    m_tabLaunchRequested = true;
    // Forgets any earlier back end, so a debugger start requested next waits for the launched
    // tab's own back end to run.
    m_newTabConnected = false;
}

void DebugAgent::requestDebuggerStart()
{
    m_debuggerStartRequested = true;
}

void DebugAgent::backendRunning()
{
    m_newTabConnected = true;
    m_debuggerStarted = true;
}

bool DebugAgent::settleTabLaunch()
{
    if (!m_tabLaunchRequested)
        return false;
    m_tabLaunchRequested = false;
    return true;
}

// Needs both the request and a running back end, in either order, and consumes both. After
// requestDebuggerStart alone it returns false; once backendRunning has been called it returns
// true, and a second call returns false again.
bool DebugAgent::settleDebuggerStart()
{
    if (!m_debuggerStartRequested || !m_newTabConnected)
        return false;
    m_debuggerStartRequested = false;
    m_newTabConnected = false;
    return true;
}

void DebugAgent::abandonDebuggerStart()
{
    m_debuggerStartRequested = false;
}

void DebugAgent::abandonRequests()
{
    m_tabLaunchRequested = false;
    m_debuggerStartRequested = false;
}

void DebugAgent::setOpenApp(const DebugApp &app)
{
    // Compared before m_openApp is overwritten. Replacing one open app by another does not count
    // as closing.
    const bool closed = m_openApp.isOpen() && !app.isOpen();
    m_openApp = app;
    if (closed)
        m_httpServer->appClosed();
}

QVariantMap DebugAgent::jsObjectMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("_chromeConnection"), QVariant::fromValue<QObject *>(m_chromeServer));
    map.insert(QStringLiteral("_inspectorConnection"), QVariant::fromValue<QObject *>(m_httpServer));
    qCDebug(lcDebugger) << "DebugAgent::jsObjectMap" << map;
    return map;
}

void DebugAgent::debuggerStarted(long id, const QString &url)
{
    qCDebug(lcDebugger) << "DebugAgent::debuggerStarted" << "debuggerStartRequested" << m_debuggerStartRequested
             << "newTabConnected" << m_newTabConnected;
    m_tabId = id;
    m_tabUrl = url;
    m_debuggerStarted = true;
    if (m_chromeFrontend)
        m_chromeFrontend->debuggerStarted(id, url);
}

void DebugAgent::tabsListed(const DebugTabMap &tabList)
{
    m_tabs = tabList;
    if (m_chromeFrontend)
        m_chromeFrontend->tabsListed(m_tabs);
}

void DebugAgent::tabLaunched(long id, const QString &url)
{
    qCDebug(lcDebugger) << "DebugAgent::tabLaunched" << "tabLaunchRequested" << m_tabLaunchRequested
                        << "newTabConnected"
             << m_newTabConnected;
    m_tabId = id;
    m_tabUrl = url;
    if (m_chromeFrontend)
        m_chromeFrontend->tabLaunched(id, url);
}

void DebugAgent::debuggerStopped(long tabid, const QString &url)
{
    qCDebug(lcDebugger) << "DebugAgent::debuggerStopped" << "debuggerStartRequested" << m_debuggerStartRequested
             << "newTabConnected" << m_newTabConnected;
    if (m_chromeFrontend)
        m_chromeFrontend->debuggerStopped(tabid, url);
}

// Reaches only a back end registered as a handler; sendToBackend also covers the one behind the
// Chrome server's signal.
void DebugAgent::detachDebugger()
{
    if (m_chromeBackend)
        m_chromeBackend->completeRequest(200, ChromeMessages::detachMessage());
}

void DebugAgent::sendToBackend(const QByteArray &message)
{
    if (m_chromeBackend) {
        m_chromeBackend->completeRequest(200, message);
        return;
    }
    // Queued, as every message the page gets from the Chrome side.
    QMetaObject::invokeMethod(
        m_chromeServer, [server = m_chromeServer, message] { emit server->backendRequestReceived(QString::fromUtf8(message)); },
        Qt::QueuedConnection);
}

void DebugAgent::debuggerSessionStarted()
{
    WriteLog(4, kTag, "Debugger attached to tab %l\n", m_tabId);
    m_sessionActive = true;
    emit debuggerAttached();
}

void DebugAgent::debuggerSessionEnded()
{
    // Stopped first, so a detach that arrives in time is not followed by a second ending from the
    // timer.
    m_detachTimer.stop();
    WriteLog(4, kTag, "Debugger detached\n");
    m_sessionActive = false;
    // The panel takes the back-end page down; the next attach starts it anew.
    m_debuggerStarted = false;
    m_debuggerStartRequested = false;
    // Listeners hear that the page is no longer paused before they hear of the detach.
    setPaused(false);
    emit debuggerDetached();
}

// Only asks for the detach: the session stays active until backendDetached is called or the timer
// fires after 3000 ms.
void DebugAgent::endDebuggerSession()
{
    WriteLog(4, kTag, "The remote debugger went; detaching the back end\n");
    sendToBackend(ChromeMessages::detachMessage());
    m_detachTimer.start();
}

void DebugAgent::backendAttached(int result)
{
    // False means no attach was waiting, for example because the debugger left or timed out. A
    // result of 0 then leaves the engine's debugger on with nobody using it, so it is switched off
    // again; other results need no undoing.
    if (m_chromeFrontend && m_chromeFrontend->attachFinished(result))
        return;
    if (result == 0) {
        WriteLog(1, kTag, "The back end attached with no debugger waiting; detaching it\n");
        endDebuggerSession();
    }
}

void DebugAgent::backendDetached()
{
    // The front end is told before the session state is reset and the detach is signalled.
    if (m_chromeFrontend)
        m_chromeFrontend->detachFinished();
    debuggerSessionEnded();
}

void DebugAgent::setPaused(bool paused)
{
    // Repeated reports of the same state end here, so pausedChanged is emitted only on a real
    // change.
    if (m_paused == paused)
        return;
    m_paused = paused;
    WriteLog(4, kTag, "Debugged page %s\n", paused ? "paused" : "resumed");
    emit pausedChanged(paused);
}

void DebugAgent::debuggerStartFailed()
{
    WriteLog(1, kTag, "No page to debug\n");
    // Dropped so that a back end running later does not settle a start that has already failed;
    // the 1 passed below is a failure, as only 0 means attached.
    m_debuggerStartRequested = false;
    if (m_chromeFrontend)
        m_chromeFrontend->attachFinished(1);
}

void DebugAgent::chromeBackendConnected()
{
    qCDebug(lcDebugger) << "DebugAgent::chromeBackendConnected";
    if (m_chromeFrontend)
        m_chromeFrontend->backendConnected(nullptr);
}
