#ifndef KORDANE_WORKBENCH_PAUSEDPAGEGATE_H
#define KORDANE_WORKBENCH_PAUSEDPAGEGATE_H

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class DebugAgent;

// Holds back what would destroy the debugged page (closing, reloading,
// opening another app) while a remote debugger has it stopped at a break:
// the engine is then inside the page's scripts, in a nested event loop, and
// the page must outlive it. Held actions run in order once the page resumes.
class PausedPageGate : public QObject
{
    Q_OBJECT

public:
    explicit PausedPageGate(DebugAgent *agent, QObject *parent = nullptr);

    // True when the action was held; false when it may run now, and the
    // caller goes on.
    bool holdWhilePaused(const char *what, std::function<void()> action);
    int heldCount() const { return int(m_held.size()); }

private:
    void pausedChanged(bool paused);

    QPointer<DebugAgent> m_agent;
    std::vector<std::function<void()>> m_held;
};

#endif
