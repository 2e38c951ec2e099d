#pragma once

#include "engine/debugger/ChromeMessages.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

// The web app on the phone, as the debug HTTP server shows and serves it.
struct DebugApp
{
    QString name;
    QString url;
    // Files under these folders (its install and source folders) may be
    // read through the server; nothing else of the disk.
    QStringList folders;

    bool isOpen() const { return !url.isEmpty(); }
};

class ChromeRequestHandler;
class ChromeServer;
class DebugAgentRequestHandler;
class HttpServer;
class QNetworkAccessManager;

// The meeting point of remote debugging: owns the debug HTTP server and the
// Chrome-protocol server, holds the state they share (which connection is
// parked or attached in which role, the queues between them, the current
// tab and the progress flags), and relays the Chrome side's requests to the
// control panel and the panel's answers back. Everything lives on the GUI
// thread; the connection fields never own the handlers they point to.
class DebugAgent : public QObject
{
    Q_OBJECT

public:
    // A queue keeps at most this many messages and drops its oldest beyond:
    // a peer that never collects must not grow it without bound.
    static constexpr int MaxQueuedMessages = 256;

    // The servers listen on the local host, and also on the remote address
    // when one is given, for debugging from another machine.
    DebugAgent(QNetworkAccessManager *nam, int httpPort, int chromePort,
               const QHostAddress &remoteAddress = QHostAddress());
    ~DebugAgent() override;

    HttpServer *httpServer() const { return m_httpServer; }
    ChromeServer *chromeServer() const { return m_chromeServer; }

    ChromeRequestHandler *chromeFrontend() const { return m_chromeFrontend; }
    DebugAgentRequestHandler *chromeBackend() const { return m_chromeBackend; }
    DebugAgentRequestHandler *httpFrontend() const { return m_httpFrontend; }
    DebugAgentRequestHandler *httpBackend() const { return m_httpBackend; }
    // Clears every connection field that points to the handler.
    void forgetHandler(const DebugAgentRequestHandler *handler);
    // True when a connection field points to the handler: it waits for a
    // message, or carries a peer's traffic.
    bool holds(const DebugAgentRequestHandler *handler) const;

    // Set aside for the inspector front end while no poll of it is parked.
    QList<QByteArray> toHttpFrontendQueue() const { return m_toHttpFrontendQueue; }
    // Set aside for a Chrome front end; nothing delivers them.
    QList<QByteArray> toChromeFrontendQueue() const { return m_toChromeFrontendQueue; }

    // What the connections of the HTTP server report.
    // The inspector front end polls: answered from the queue, or parked
    // until the next message for it.
    void httpFrontendPolls(DebugAgentRequestHandler *poll);
    // A message for the inspector front end: answers its parked poll, or
    // waits in the queue.
    void deliverToHttpFrontend(const QByteArray &message);
    // A message for the back end's inspector connection; false when none
    // waits for it.
    bool deliverToHttpBackend(const QByteArray &message);
    // The back end waits for inspector or Chrome traffic on this connection
    // (a parked poll, or a framed socket).
    void httpBackendWaits(DebugAgentRequestHandler *backend);
    void chromeBackendWaits(DebugAgentRequestHandler *backend);
    // A framed back end's socket is ready: an attached remote debugger hears of it.
    void framedChromeBackendReady(DebugAgentRequestHandler *backend);
    // A message of the back end for the remote debugger, over a framed
    // socket (which reports pauses) or by a request.
    void deliverFromFramedChromeBackend(const QByteArray &message);
    void deliverToChromeFrontend(const QByteArray &message);

    DebugTabMap tabs() const { return m_tabs; }
    long tabId() const { return m_tabId; }
    QString tabUrl() const { return m_tabUrl; }

    bool isTabLaunchRequested() const { return m_tabLaunchRequested; }
    bool isNewTabConnected() const { return m_newTabConnected; }
    bool isDebuggerStartRequested() const { return m_debuggerStartRequested; }
    bool isDebuggerStarted() const { return m_debuggerStarted; }

    // What the connections of the Chrome-protocol server report.
    // A remote debugger has shaken hands, or sends a message: it takes the
    // place of the attached one unless that one's session is on. False when
    // another one keeps the place.
    bool claimChromeFrontend(ChromeRequestHandler *frontend);
    // It went; a newer one keeps its place and the state that goes with it.
    void chromeFrontendGone(ChromeRequestHandler *frontend);
    // The remote debugger asked for a tab, or for a debugger on the current one.
    void requestTabLaunch();
    void requestDebuggerStart();
    // The back end runs (it connected since the last launch request).
    void backendRunning();
    // True, and the request settled, when a launch request waits for its answer.
    bool settleTabLaunch();
    // True, and the request settled, when a start request waits and the
    // back end runs for it.
    bool settleDebuggerStart();
    // The start request is given up (the back end did not answer), or the
    // debugger stopped: nothing waits any more.
    void abandonDebuggerStart();
    void abandonRequests();

    DebugApp openApp() const { return m_openApp; }
    // The panel reports every app it opens, and an empty one when the phone
    // shows its start page. A browser inspector is told when its app goes.
    void setOpenApp(const DebugApp &app);

    // The two servers as the debugger back-end page's script objects
    // "_chromeConnection" and "_inspectorConnection".
    QVariantMap jsObjectMap() const;

    // A debugging session: from the back end's successful attach to its
    // detach, the failure of the attach, or the end of the remote debugger.
    bool isSessionActive() const { return m_sessionActive; }
    // The debugged page stands at a break.
    bool isPaused() const { return m_paused; }

    // Called by the Chrome side.
    void debuggerSessionStarted();
    void debuggerSessionEnded();
    // The remote debugger went while a session was on: the back end is told
    // to detach (which resumes a paused page); the session ends when it has,
    // or after a while without its answer.
    void endDebuggerSession();

    // Called by the back end through the Chrome-protocol server.
    void backendAttached(int result);
    void backendDetached();
    void setPaused(bool paused);

signals:
    void startDebuggerRequested(const QString &url);
    void launchTabRequested(const QString &url);
    void listTabsRequested();
    void closeTabRequested(const QString &url);
    void debuggerDisconnected();
    // A browser's inspector interface connected to the open app's page, or
    // went: the page's engine connection is wanted, or no longer for it.
    void browserInspectorAttached();
    void browserInspectorDetached();
    // A session started or ended (see isSessionActive).
    void debuggerAttached();
    void debuggerDetached();
    void pausedChanged(bool paused);
    // A break or exception event went from a back end on a framed socket to
    // the remote debugger: the stopped page must not be driven from the
    // control panel until that debugger goes.
    void framedBackendPaused();

public slots:
    void debuggerStarted(long id, const QString &url);
    void tabsListed(const DebugTabMap &tabList);
    void tabLaunched(long id, const QString &url);
    void debuggerStopped(long tabid, const QString &url);
    void detachDebugger();
    void chromeBackendConnected();
    // The panel cannot start a debugger: the attach fails at once.
    void debuggerStartFailed();

private:
    static void enqueue(QList<QByteArray> &queue, const QByteArray &message, const char *name);
    // Into the back end: over its framed socket, or to the page's connection.
    void sendToBackend(const QByteArray &message);

    HttpServer *m_httpServer = nullptr;
    ChromeServer *m_chromeServer = nullptr;
    ChromeRequestHandler *m_chromeFrontend = nullptr;
    DebugAgentRequestHandler *m_chromeBackend = nullptr;
    DebugAgentRequestHandler *m_httpFrontend = nullptr;
    DebugAgentRequestHandler *m_httpBackend = nullptr;
    QList<QByteArray> m_toHttpFrontendQueue;
    QList<QByteArray> m_toChromeFrontendQueue;
    DebugApp m_openApp;
    DebugTabMap m_tabs;
    long m_tabId = 0;
    QString m_tabUrl;
    bool m_tabLaunchRequested = false;
    bool m_newTabConnected = false;
    bool m_debuggerStartRequested = false;
    bool m_debuggerStarted = false;
    bool m_sessionActive = false;
    bool m_paused = false;
    QTimer m_detachTimer;
};
