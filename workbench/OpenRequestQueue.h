#ifndef KORDANE_WORKBENCH_OPENREQUESTQUEUE_H
#define KORDANE_WORKBENCH_OPENREQUESTQUEUE_H

#include <QQueue>

#include <functional>

// The one road of every request to open an app (the open dialog, the
// command line, a later instance, the IDE, the debugger): a request runs now
// or, when it arrives while another one runs, right after it, in the order
// asked. Opening spins event loops (message boxes, page loads), so a second
// request can arrive from inside the first; it must not tear the first one's
// app down halfway.
class OpenRequestQueue
{
public:
    using Request = std::function<bool()>;

    // Returns the request's result, or true for one that waits. A request
    // must hold its own copies of what it needs.
    bool run(Request request);
    bool isRunning() const { return m_running; }
    int waitingCount() const { return m_waiting.size(); }

private:
    QQueue<Request> m_waiting;
    bool m_running = false;
};

#endif
