#include "workbench/PausedPageGate.h"

#include "core/Log.h"
#include "engine/debugger/DebugAgent.h"

#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

namespace {

const int kWatchMs = 50;

// While a debugger holds a page at a break, the engine runs none of the
// page's scripts but the paused one: a script that always answers tells
// whether the page runs, whichever client stopped it.
bool standsAtBreak(QWebPage *page)
{
    if (!page || !page->settings()->testAttribute(QWebSettings::JavascriptEnabled))
        return false;
    return !page->mainFrame()->evaluateJavaScript(QStringLiteral("true")).toBool();
}

} // namespace

PausedPageGate::PausedPageGate(std::function<QWebPage *()> inspectedPage, DebugAgent *agent, QObject *parent)
    : QObject(parent)
    , m_inspectedPage(std::move(inspectedPage))
    , m_agent(agent)
{
    m_watch.setInterval(kWatchMs);
    connect(&m_watch, &QTimer::timeout, this, &PausedPageGate::releaseIfRunning);
    // Queued: the resume is reported from inside the back-end page's script,
    // which a held close must not pull away under itself.
    if (agent)
        connect(agent, &DebugAgent::pausedChanged, this, &PausedPageGate::releaseIfRunning, Qt::QueuedConnection);
}

bool PausedPageGate::isPaused() const
{
    return (m_agent && m_agent->isPaused()) || standsAtBreak(m_inspectedPage());
}

bool PausedPageGate::holdWhilePaused(const char *what, std::function<void()> action)
{
    if (!isPaused())
        return false;
    WriteLog(4, "PausedPageGate", "%s waits until the debugged page resumes\n", what);
    m_held.push_back(std::move(action));
    m_watch.start();
    return true;
}

void PausedPageGate::releaseIfRunning()
{
    if (m_held.empty() || isPaused())
        return;
    m_watch.stop();
    std::vector<std::function<void()>> held;
    held.swap(m_held);
    for (const std::function<void()> &action : held) {
        // An action may pause the page again: the rest waits once more.
        if (isPaused()) {
            m_held.push_back(action);
            m_watch.start();
        } else {
            action();
        }
    }
}
