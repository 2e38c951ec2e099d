#include "workbench/PausedPageGate.h"

#include "core/Log.h"
#include "engine/debugger/DebugAgent.h"

PausedPageGate::PausedPageGate(DebugAgent *agent, QObject *parent)
    : QObject(parent)
    , m_agent(agent)
{
    // Queued: the resume is reported from inside the back-end page's script,
    // which a held close must not pull away under itself.
    connect(agent, &DebugAgent::pausedChanged, this, &PausedPageGate::pausedChanged, Qt::QueuedConnection);
}

bool PausedPageGate::holdWhilePaused(const char *what, std::function<void()> action)
{
    if (!m_agent || !m_agent->isPaused())
        return false;
    WriteLog(4, "PausedPageGate", "%s waits until the debugged page resumes\n", what);
    m_held.push_back(std::move(action));
    return true;
}

void PausedPageGate::pausedChanged(bool paused)
{
    if (paused || (m_agent && m_agent->isPaused()))
        return;
    std::vector<std::function<void()>> held;
    held.swap(m_held);
    for (const std::function<void()> &action : held) {
        // An action may pause the page again: the rest waits once more.
        if (m_agent && m_agent->isPaused())
            m_held.push_back(action);
        else
            action();
    }
}
