#ifndef KORDANE_WORKBENCH_PAUSEDPAGEGATE_H
#define KORDANE_WORKBENCH_PAUSEDPAGEGATE_H

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

class DebugAgent;

// Holds back what would destroy the debugged page (closing, reloading,
// opening another app, rebuilding the phone) while a debugger has it stopped
// at a break: the engine is then inside the page's scripts, in a nested event
// loop, and the page must outlive it. The pause is learnt from the debuggers,
// whichever made it (the inspector window, a browser's inspector, the legacy
// client), never by running a script in the page. Held actions run in order
// once the page runs again.
class PausedPageGate : public QObject
{
    Q_OBJECT

public:
    // `frontendPaused` tells whether the engine has stopped the page for the
    // inspector's front end; `agent` tells of its remote debugger's pauses
    // as they happen.
    PausedPageGate(std::function<bool()> frontendPaused, DebugAgent *agent, QObject *parent = nullptr);

    bool isPaused() const;
    // True when the action was held; false when it may run now, and the
    // caller goes on.
    bool holdWhilePaused(const char *what, std::function<void()> action);
    int heldCount() const { return int(m_held.size()); }

private:
    void releaseIfRunning();

    std::function<bool()> m_frontendPaused;
    QPointer<DebugAgent> m_agent;
    // Held actions look again now and then, whoever tells of the resume.
    QTimer m_watch;
    std::vector<std::function<void()>> m_held;
};

#endif
