#ifndef KORDANE_WORKBENCH_WEBAPPREQUESTS_H
#define KORDANE_WORKBENCH_WEBAPPREQUESTS_H

#include <QCoreApplication>
#include <QQueue>
#include <QString>

#include <functional>

class BrinWidgetManager;
class MessageBoxRaiser;
class PausedPageGate;
class QWidget;

// The one road of every request to open, reopen, reload or close a web app:
// the open dialog, the command line and a later instance's hand-over, the
// IDE's preview, reload and changed files, the file watcher's prompt, a
// device or language change, the Reload button (F5, the inspector's reload,
// -refresh) and a debugger's launch. Each road brings its own steps; the road
// holds them while the debugged page stands at a break, runs them after the
// request that runs (opening spins event loops, so a request can arrive
// from inside another), and ends every request the same way: done; refused,
// the reason in the panel's box; or failed, the reason in the "Invalid Web
// App" box. A request that is refused or fails leaves the current app's
// state as it was; whoever asked is told the outcome before the user is, and
// a refusal told to whoever asked shows no box.
class WebAppRequests
{
    // The texts are the panel's.
    Q_DECLARE_TR_FUNCTIONS(TorvalineControlPanel)

public:
    struct Outcome
    {
        enum Kind { Done, Refused, Failed };
        Kind kind = Done;
        // Why it was refused or failed, as the user reads it.
        QString reason;
    };
    using Steps = std::function<Outcome()>;
    using Answer = std::function<void(const Outcome &)>;

    // Refusals sit on `owner`, failures on the phone's window.
    WebAppRequests(QWidget *owner, BrinWidgetManager *manager, MessageBoxRaiser &boxes,
                   std::function<QWidget *()> phoneWindow);

    // Holds requests while the page `gate` watches is paused.
    void holdWhilePausedBy(PausedPageGate *gate) { m_gate = gate; }

    // Runs the request's steps now, after the request that runs, or once the
    // debugged page resumes; `what` names it in the log. `answer` hears the
    // outcome when the steps have run. Returns false only for a request that
    // ran now and did not end done.
    bool submit(const char *what, Steps steps, Answer answer = {});
    bool isRunning() const { return m_running; }
    int waitingCount() const { return m_waiting.size(); }

    static Outcome done() { return Outcome(); }
    static Outcome refused(const QString &reason) { return {Outcome::Refused, reason}; }
    // The outcome of the manager's open (or reopen) that just ran.
    Outcome opened(bool opened) const;

    // Why an open is refused while a window waits for the user; empty when
    // none does.
    static QString dialogRefusal();

    // Tells the user how a request ended, as the road does for its own.
    void report(const Outcome &outcome);

private:
    struct Request
    {
        const char *what;
        Steps steps;
        Answer answer;
    };

    bool runNow(const Request &request);

    QWidget *m_owner;
    BrinWidgetManager *m_manager;
    MessageBoxRaiser &m_boxes;
    std::function<QWidget *()> m_phoneWindow;
    PausedPageGate *m_gate = nullptr;
    QQueue<Request> m_waiting;
    bool m_running = false;
    bool m_refusalShown = false;
};

#endif
