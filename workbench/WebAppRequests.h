#ifndef KORDANE_WORKBENCH_WEBAPPREQUESTS_H
#define KORDANE_WORKBENCH_WEBAPPREQUESTS_H

#include <QCoreApplication>
#include <QQueue>
#include <QString>

#include <functional>

class AppChangeWatcher;
class BrinWidgetManager;
class DebugAgent;
class MessageBoxRaiser;
class PausedPageGate;
class PhoneChrome;
class QWidget;
class WebAppRequestsHost;

// The one road of every request to open, reopen, reload or close a web app.
// Each kind of request has its entry below, with its steps and its guard:
// open (the open dialog, Ctrl+F3, the IDE's preview of a folder), preview
// (the IDE's preview from an address), hand-over (a later instance and the
// command line), reload (the Reload button, F5, Ctrl+R, the inspector's
// reload, the IDE's reload, -refresh), reopen after changes (the IDE's
// changed files, the file watcher's prompt), device change (the device
// settings, the phone language), close (the phone's Close, the app's Exit,
// an invalid or vanished app) and debugger launch. The road holds every
// request while the app's page stands at a break in any debugger (the page
// and its frames must outlive the engine's paused-script loop), runs it after
// the request that runs (opening spins event loops, so a request can arrive
// from inside another), and ends every request the same way: done; refused,
// the reason in the panel's box; or failed, the reason in a box on the phone.
// A request that is refused or fails leaves the current app's state as it
// was; whoever asked is told the outcome before the user is, and a refusal
// told to whoever asked shows no box.
class WebAppRequests
{
    // The texts are the panel's.
    Q_DECLARE_TR_FUNCTIONS(TorvalineControlPanel)

public:
    struct Outcome
    {
        enum Kind { Done, Refused, Failed };
        Outcome(Kind kind = Done, QString reason = QString(), QString text = QString())
            : kind(kind)
            , reason(std::move(reason))
            , text(std::move(text))
        {
        }
        Kind kind;
        // Why it was refused or failed, as the user reads it.
        QString reason;
        // A failure's box text; the manager's open failure when empty.
        QString text;
    };
    using Steps = std::function<Outcome()>;
    using Answer = std::function<void(const Outcome &)>;

    // Refusals sit on `owner`, failures on the phone's window.
    WebAppRequests(QWidget *owner, BrinWidgetManager *manager, MessageBoxRaiser &boxes,
                   std::function<QWidget *()> phoneWindow);

    // What the requests' steps act on besides the manager; the program's
    // panel gives them once its phone exists.
    void setPanel(WebAppRequestsHost *host, PhoneChrome *phone, AppChangeWatcher *changes);
    // Holds requests while the page `gate` watches is paused.
    void holdWhilePausedBy(PausedPageGate *gate) { m_gate = gate; }
    void setDebugAgent(DebugAgent *agent) { m_agent = agent; }

    // open: the open dialog asks for a config.xml or a .wgt, then opens it.
    void openDialog();
    // open: a config.xml or a .wgt by its path (the dialog's choice, the
    // IDE's preview of a folder). A null path is a cancelled dialog.
    bool open(const QString &configPath);
    // preview: an app the IDE serves from an address, with its launch path.
    bool preview(const QString &configPath, const QString &serverUrl);
    // hand-over: a later instance's start-up record in its text form;
    // `answer` hears the outcome.
    void handOver(const QString &message, Answer answer = {});
    // Why a later instance's record cannot be taken now; empty when it can.
    QString handOverRefusal(const QString &message) const;
    // hand-over: the command line's own start-up record. False when what
    // it asked for did not open; the user has been told why.
    bool startUp();
    // reload: the shown app, from its install copy (renewed when its folder
    // changed); a platform app keeps the inspector over the reload.
    bool reload();
    // reopen after changes: the shown app again from `manifest`, keeping the
    // phone language (the watcher's prompt) or not (the IDE's changed
    // files); `newManifest` is a config.xml that is a new app.
    bool reopenAfterChanges(const char *what, const QString &manifest, bool keepLanguage, bool newManifest = false);
    // device change: the page's unload handler, then the phone rebuilt as
    // the chosen device, or a local app whose language changed opened again.
    bool changeDevice();
    // close: the page's unload handler, then the start page in the app's
    // place; `what` names who asked. Without a start page the close fails,
    // or, for an app whose files are gone (`appGone`), the phone closes.
    bool close(const char *what = "Closing the web app", bool appGone = false);
    // debugger launch: a debugger's tab; a "file:" or "widget:" URL names an
    // app, which opens; the agent hears of the tab in every case.
    void launchDebugger(const QString &url);
    // Closing a window that shows the page (the phone, the panel): false
    // when it may close now; else it closes once the page runs again.
    bool holdWindowClose(const char *what, QWidget *window);

    // While an open runs, the file-change prompts wait.
    bool isOpening() const { return m_opening; }
    // The IDE's preview says so before it asks.
    void setOpening(bool opening) { m_opening = opening; }
    // A platform app's reload runs until its page has loaded.
    bool isReloading() const { return m_reloading; }
    void reloadEnded() { m_reloading = false; }

    // The road itself: runs `steps` now, after the request that runs, or
    // once the debugged page resumes; `what` names it in the log. `answer`
    // hears the outcome when the steps have run. Returns false only for a
    // request that ran now and did not end done.
    bool submit(const char *what, Steps steps, Answer answer = {});
    bool isRunning() const { return m_running; }
    int waitingCount() const { return m_waiting.size(); }
    // Requests (and window closes) held until the page runs again.
    int heldCount() const;

    static Outcome done() { return Outcome(); }
    static Outcome refused(const QString &reason) { return {Outcome::Refused, reason, QString()}; }
    static Outcome failed(const QString &text, const QString &reason) { return {Outcome::Failed, reason, text}; }
    // The outcome of the manager's open (or reopen) that just ran.
    Outcome opened(bool opened) const;

    // Why an open is refused while a window waits for the user; empty when
    // none does.
    static QString dialogRefusal();

    // Tells the user how a request ended, as the road does for its own.
    void report(const Outcome &outcome);
    // The user is told that nothing opened; then the phone closes.
    void reportFailureAndClose(int activationDelay);

private:
    struct Request
    {
        const char *what;
        Steps steps;
        Answer answer;
    };

    bool runNow(const Request &request);
    // An open's steps, with the file-change prompts held while they run.
    Outcome opening(const std::function<Outcome()> &steps);
    Outcome applyStartupRecord();
    Outcome applyLaterInstance(const QString &message);

    QWidget *m_owner;
    BrinWidgetManager *m_manager;
    MessageBoxRaiser &m_boxes;
    std::function<QWidget *()> m_phoneWindow;
    WebAppRequestsHost *m_host = nullptr;
    PhoneChrome *m_phone = nullptr;
    AppChangeWatcher *m_changes = nullptr;
    DebugAgent *m_agent = nullptr;
    PausedPageGate *m_gate = nullptr;
    QQueue<Request> m_waiting;
    QString m_lastFolder;
    bool m_running = false;
    bool m_refusalShown = false;
    bool m_opening = false;
    bool m_reloading = false;
};

#endif
