#include "workbench/PausedPageGate.h"

#include "core/Log.h"
#include "engine/debugger/DebugAgent.h"

namespace {

const int kWatchMs = 50;

} // namespace

PausedPageGate::PausedPageGate(std::function<bool()> frontendPaused, DebugAgent *agent, QObject *parent)
    : QObject(parent)
    , m_frontendPaused(std::move(frontendPaused))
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
    return (m_agent && m_agent->isPaused()) || m_frontendPaused();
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
