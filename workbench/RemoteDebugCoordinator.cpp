#include "workbench/RemoteDebugCoordinator.h"

#include "core/Log.h"
#include "engine/debugger/DebugAgent.h"
#include "workbench/RemoteDebugHost.h"

namespace {

const char *const kTag = "TorvalineControlPanel";

} // namespace

RemoteDebugCoordinator::RemoteDebugCoordinator(DebugAgent *agent, RemoteDebugHost *host, QObject *parent)
    : QObject(parent)
    , m_agent(agent)
    , m_host(host)
{
    connect(agent, &DebugAgent::startDebuggerRequested, this, &RemoteDebugCoordinator::startDebugger);
    connect(agent, &DebugAgent::listTabsRequested, this, &RemoteDebugCoordinator::listTabs);
    connect(agent, &DebugAgent::debuggerDisconnected, this, &RemoteDebugCoordinator::debuggerDisconnected);
    connect(agent, &DebugAgent::framedBackendPaused, this, &RemoteDebugCoordinator::pauseReported);
    // Queued: both come from inside the back-end page's script, and leaving
    // takes that page down.
    connect(agent, &DebugAgent::debuggerAttached, this, &RemoteDebugCoordinator::enterRemoteDebugging,
            Qt::QueuedConnection);
    connect(agent, &DebugAgent::debuggerDetached, this, &RemoteDebugCoordinator::leaveRemoteDebugging,
            Qt::QueuedConnection);
    connect(agent, &DebugAgent::browserInspectorAttached, this, &RemoteDebugCoordinator::browserInspectorAttached);
    connect(agent, &DebugAgent::browserInspectorDetached, this, &RemoteDebugCoordinator::browserInspectorDetached);
    m_browserInspectorGrace.setSingleShot(true);
    m_browserInspectorGrace.setInterval(BrowserInspectorGraceMs);
    connect(&m_browserInspectorGrace, &QTimer::timeout, this, &RemoteDebugCoordinator::leaveBrowserInspection);
}

QUrl RemoteDebugCoordinator::manifestUrl(const QString &manifestPath)
{
    return manifestPath.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? QUrl(manifestPath)
                                                                                 : QUrl::fromLocalFile(manifestPath);
}

QString RemoteDebugCoordinator::tabUrl(const QString &manifestPath)
{
    if (manifestPath.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return manifestPath;
    return QLatin1String("file://") + manifestPath;
}

void RemoteDebugCoordinator::startDebugger()
{
    if (!m_agent)
        return;
    if (!m_host->hasOpenApp()) {
        WriteLog(1, kTag, "Debugger start refused: no web app is open\n");
        m_agent->debuggerStartFailed();
        return;
    }
    // The debugger attaches to the app as it runs: the engine reports the
    // scripts it has parsed, so nothing is reopened.
    const QUrl url = manifestUrl(m_host->manifestPath());
    WriteLog(4, kTag, "Starting the debugger back end for %s\n", url.toString());
    // A browser inspector keeps the back-end page loaded: it announced
    // itself before this debugger came, so it is announced for it again.
    const bool backendLoaded = m_host->isRemoteDebugging();
    m_host->setRemoteDebugging(true);
    m_agent->debuggerStarted(TabId, url.toString());
    m_host->updateWebInspector();
    if (backendLoaded)
        m_agent->chromeBackendConnected();
}

void RemoteDebugCoordinator::listTabs()
{
    if (!m_agent)
        return;
    DebugTabMap tabs;
    tabs.insert(TabId, tabUrl(m_host->manifestPath()));
    m_agent->tabsListed(tabs);
}

void RemoteDebugCoordinator::debuggerDisconnected()
{
    m_host->setInputLocked(false);
}

void RemoteDebugCoordinator::pauseReported()
{
    m_host->setInputLocked(true);
}

void RemoteDebugCoordinator::enterRemoteDebugging()
{
    if (!m_host->isRemoteDebugging())
        return;
    m_host->setDebuggerConnected(true);
    m_host->updateTools();
    m_host->updateWebInspector();
}

void RemoteDebugCoordinator::leaveRemoteDebugging()
{
    if (!m_host->isRemoteDebugging() && !m_host->isDebuggerConnected())
        return;
    WriteLog(4, kTag, "Remote debugging ended\n");
    m_host->setDebuggerConnected(false);
    if (m_browserInspectorAttached) {
        // The browser inspector still goes through the back-end page.
        m_host->updateTools();
        return;
    }
    m_host->setRemoteDebugging(false);
    m_host->closeInspectorWindow();
    // The local front end takes the back-end page's place.
    m_host->updateWebInspector();
    m_host->updateTools();
}

void RemoteDebugCoordinator::browserInspectorAttached()
{
    WriteLog(4, kTag, "A browser inspector attached\n");
    m_browserInspectorAttached = true;
    m_browserInspectorGrace.stop();
    if (m_host->isRemoteDebugging())
        return;
    m_host->setRemoteDebugging(true);
    m_host->updateWebInspector();
}

void RemoteDebugCoordinator::browserInspectorDetached()
{
    WriteLog(4, kTag, "The browser inspector detached\n");
    m_browserInspectorAttached = false;
    // A browser told that its page was replaced or closed comes back soon:
    // the back-end page stays for it a while.
    m_browserInspectorGrace.start();
}

void RemoteDebugCoordinator::leaveBrowserInspection()
{
    if (m_browserInspectorAttached || !m_host->isRemoteDebugging() || m_host->isDebuggerConnected()
        || (m_agent && m_agent->isDebuggerStartRequested()))
        return;
    m_host->setRemoteDebugging(false);
    m_host->updateWebInspector();
}
