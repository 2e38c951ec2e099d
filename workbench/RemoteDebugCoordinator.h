#ifndef KORDANE_WORKBENCH_REMOTEDEBUGCOORDINATOR_H
#define KORDANE_WORKBENCH_REMOTEDEBUGCOORDINATOR_H

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class DebugAgent;
class RemoteDebugHost;

// Remote debugging as the panel sees it: answers the debug agent's requests
// for the one tab there is, and switches the panel into remote mode when a
// debugger's back end attaches (inspector and reload disabled) and back when
// it detaches. A browser inspector keeps the back-end page loaded while it
// is attached, and for a grace period after it went.
class RemoteDebugCoordinator : public QObject
{
    Q_OBJECT

public:
    // The only tab the panel ever lists for a remote debugger.
    static constexpr long TabId = 1;
    // How long the back-end page waits for a browser inspector to come back.
    static constexpr int BrowserInspectorGraceMs = 5000;

    RemoteDebugCoordinator(DebugAgent *agent, RemoteDebugHost *host, QObject *parent = nullptr);

    bool isBrowserInspectorAttached() const { return m_browserInspectorAttached; }
    bool isBrowserInspectorGraceRunning() const { return m_browserInspectorGrace.isActive(); }
    void setBrowserInspectorGrace(int milliseconds) { m_browserInspectorGrace.setInterval(milliseconds); }

    // A manifest path as the URL the debugger is told: a plain path has no
    // scheme, and a URL without one names no local file.
    static QUrl manifestUrl(const QString &manifestPath);
    // The tab list's URL of a manifest path: "file://" before a plain path.
    static QString tabUrl(const QString &manifestPath);

public slots:
    void startDebugger();
    void listTabs();
    // The remote debugger went; the session itself ends when the back end
    // has detached, which resumes a paused app.
    void debuggerDisconnected();
    // The debugged page stopped at a break: the panel must not drive it
    // meanwhile, until the remote debugger goes.
    void pauseReported();
    // The back end has the engine's debugger on: from now the panel is in
    // remote mode (inspector and reload disabled, other opens refused).
    void enterRemoteDebugging();
    // The session ended or never started: back to the local inspector, the
    // app running on.
    void leaveRemoteDebugging();
    // A browser's inspector interface wants the app's page, or is gone: the
    // back-end page, which connects it to the engine, is loaded or left.
    void browserInspectorAttached();
    void browserInspectorDetached();

private:
    void leaveBrowserInspection();

    QPointer<DebugAgent> m_agent;
    RemoteDebugHost *m_host;
    bool m_browserInspectorAttached = false;
    QTimer m_browserInspectorGrace;
};

#endif
