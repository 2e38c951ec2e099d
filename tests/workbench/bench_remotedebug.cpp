// Times what a legacy Chrome-protocol debugger's user waits for, through the
// Chrome-protocol server, the debug back-end page and the engine, on
// loopback, each against its anchor in alternating runs, with medians and
// ratios:
// - attach (the app reopens under the debugger) against a DevToolsService
//   "version" round trip, which the server answers itself;
// - the round trips of "backtrace" and "evaluate" while the web app stands
//   at a breakpoint, 1,000 of each (goal: a median under 5 ms);
// - opening the global scope at a fresh break, as the real client does it
//   ("scope" with inline references, then a lookup of whatever the reply
//   left to look up), against one V8 "version" round trip (goal: 0.5 s);
//   and the same for a client that asks for bare handles and looks up every
//   object among the page's globals; with the program's resident memory
//   before the first read, after it and after the last.
// The client splits each message in two writes as the real clients do, the
// second held until the first is acknowledged; the option "--whole" sends
// each message in one write with Nagle's algorithm off. The anchors always
// go out whole: they time the program's own answer, not the client's held
// second write. Runs the real
// control panel on the program folder given as an argument (default: the
// build's), with its home, data and temporary folders in a private
// temporary folder.

#include "tests/common/DebugWebApp.h"
#include "tests/common/LegacyDebugClient.h"
#include "tests/common/QuietBenchEnvironment.h"
#include "core/Platform.h"
#include "widgets/ScriptedDialogs.h"
#include "core/StartupParameters.h"
#include "engine/debugger/ChromeServer.h"
#include "engine/debugger/DebugAgent.h"
#include "workbench/TorvalineControlPanel.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRounds = 1000;
constexpr int kAttachRounds = 10;
constexpr int kScopeRounds = 40;
constexpr int kBareHandleRounds = 3;

struct Figures {
    double median = 0;
    double p99 = 0;
};

Figures figures(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)]};
}

struct Measured {
    std::vector<double> attaches, attachAnchors;
    std::vector<double> backtraces, evaluations;
    std::vector<double> scopes, scopeAnchors;
    double rssBefore = 0, rssFirstRead = 0, rssLastRead = 0;
    std::vector<double> bareScopes, bareAnchors, bareLookups;
};

double msSince(const QElapsedTimer &clock) { return clock.nsecsElapsed() / 1e6; }

// The process's resident memory in MiB (the program runs in this process).
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// While it lives, the client writes each message in one write with Nagle's
// algorithm off, as a client that writes whole messages does.
class WholeMessages
{
public:
    explicit WholeMessages(LegacyDebugClient &client)
        : m_client(client)
        , m_fragmented(client.fragmented)
    {
        setFragmented(false);
    }
    ~WholeMessages() { setFragmented(m_fragmented); }
    WholeMessages(const WholeMessages &) = delete;
    WholeMessages &operator=(const WholeMessages &) = delete;

private:
    void setFragmented(bool fragmented)
    {
        m_client.fragmented = fragmented;
        m_client.socket().setSocketOption(QAbstractSocket::LowDelayOption, fragmented ? 0 : 1);
    }

    LegacyDebugClient &m_client;
    const bool m_fragmented;
};

// One V8 round trip through the server, the back end and back, the
// request written whole.
bool v8RoundTrip(LegacyDebugClient &client, std::vector<double> &times)
{
    const WholeMessages whole(client);
    QElapsedTimer clock;
    clock.start();
    if (!client.request("version").value("success").toBool())
        return false;
    times.push_back(msSince(clock));
    return true;
}

// Opens the top frame's global scope as a client does; false when it failed.
bool readGlobalScope(LegacyDebugClient &client, bool inlineRefs, std::vector<double> &times, std::vector<double> *lookups)
{
    QElapsedTimer clock;
    clock.start();
    const QJsonObject backtrace = client.request("backtrace", {{"inlineRefs", true}});
    int global = -1;
    for (const QJsonValue &scope :
         backtrace.value("body").toObject().value("frames").toArray().at(0).toObject().value("scopes").toArray()) {
        if (scope.toObject().value("type").toInt() == 0)
            global = scope.toObject().value("index").toInt();
    }
    const QJsonObject scope =
        client.request("scope", {{"frameNumber", 0}, {"number", global}, {"inlineRefs", inlineRefs}});
    if (!scope.value("success").toBool())
        return false;
    const int before = client.lookups();
    const auto variables =
        client.properties(scope.value("body").toObject().value("object").toObject(), scope.value("refs").toArray());
    times.push_back(msSince(clock));
    if (lookups)
        lookups->push_back(client.lookups() - before);
    return variables.size() > 100;
}

bool attach(LegacyDebugClient &client)
{
    client.sendV8("{\"command\":\"attach\"}");
    return client.reply(QStringLiteral("attach")).value("result").toInt(-1) == 0
        && client.request("version").value("success").toBool();
}

bool detach(LegacyDebugClient &client)
{
    client.sendV8("{\"command\":\"detach\"}");
    return client.reply(QStringLiteral("detach")).value("result").toInt(-1) == 0;
}

bool nextBreak(LegacyDebugClient &client, bool resume)
{
    if (resume && !client.request("continue").value("success").toBool())
        return false;
    return !client.event(QStringLiteral("break")).isEmpty();
}

// The debugger's side: attaches, breaks, then the timed requests.
bool measure(quint16 port, bool split, Measured &m)
{
    LegacyDebugClient client;
    client.fragmented = split;
    if (!client.connectTo(port))
        return false;
    QElapsedTimer clock;
    for (int i = 0; i < kAttachRounds; ++i) {
        {
            const WholeMessages whole(client);
            clock.start();
            client.sendDevTools("{\"command\":\"version\"}");
            if (client.reply(QStringLiteral("version")).value("data").toString().isEmpty())
                return false;
            m.attachAnchors.push_back(msSince(clock));
        }
        clock.start();
        if (!attach(client))
            return false;
        m.attaches.push_back(msSince(clock));
        if (i + 1 < kAttachRounds && !detach(client))
            return false;
    }
    client.request("scripts", {{"includeSource", false}});
    client.request("setbreakpoint",
                   {{"type", "script"}, {"target", "main.js"}, {"line", DebugWebApp::AddFirstLine}});
    if (!nextBreak(client, false))
        return false;
    for (int i = 0; i < kRounds; ++i) {
        clock.start();
        if (!client.request("backtrace", {{"inlineRefs", true}}).value("success").toBool())
            return false;
        m.backtraces.push_back(msSince(clock));
        clock.start();
        if (!client.request("evaluate", {{"expression", "a + b"}, {"frame", 0}}).value("success").toBool())
            return false;
        m.evaluations.push_back(msSince(clock));
    }
    // Each read at a break of its own: the first read of a pause is the one
    // a user waits for.
    m.rssBefore = residentMiB();
    for (int i = 0; i < kScopeRounds; ++i) {
        if (!nextBreak(client, true) || !v8RoundTrip(client, m.scopeAnchors)
            || !readGlobalScope(client, true, m.scopes, nullptr))
            return false;
        (i == 0 ? m.rssFirstRead : m.rssLastRead) = residentMiB();
    }
    for (int i = 0; i < kBareHandleRounds; ++i) {
        if (!nextBreak(client, true) || !v8RoundTrip(client, m.bareAnchors)
            || !readGlobalScope(client, false, m.bareScopes, &m.bareLookups))
            return false;
    }
    client.request("continue");
    return detach(client);
}

void printComparison(const char *what, const std::vector<double> &times, const char *anchorName,
                     const std::vector<double> &anchors)
{
    const Figures measured = figures(times);
    const Figures anchor = figures(anchors);
    std::printf("%s: median %.1f ms (%zu runs); %s: median %.3f ms; ratio %.0fx\n", what, measured.median,
                times.size(), anchorName, anchor.median, measured.median / anchor.median);
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    useQuietBenchEnvironment(home.path());
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool split = arguments.removeAll(QStringLiteral("--whole")) == 0;
    Platform::setProgramFolder(arguments.isEmpty() ? QStringLiteral(KORDANE_PROGRAM_DIR) : arguments.first());

    ScriptedDialogs dialogs;
    auto *record = new StartupParameters;
    record->httpPort = 0;
    record->chromePort = 0;
    TorvalineControlPanel panel(record);
    if (!panel.isConstructed() || !panel.openWebAppChecked(DebugWebApp::write(home.filePath(QStringLiteral("app")))))
        return 1;
    const quint16 port = panel.debugAgent()->chromeServer()->serverPort();

    Measured m;
    bool ok = false;
    std::unique_ptr<QThread> debugger(QThread::create([&] { ok = measure(port, split, m); }));
    // The program answers from an event loop that waits for its sockets,
    // not from one that sleeps between rounds and would hold every answer
    // of the GUI thread back by up to its sleep.
    QEventLoop session;
    QObject::connect(debugger.get(), &QThread::finished, &session, &QEventLoop::quit);
    QTimer::singleShot(900000, &session, &QEventLoop::quit);
    debugger->start();
    session.exec();
    if (!debugger->isFinished()) {
        std::fprintf(stderr, "the debugging session did not end in time\n");
        // A running thread cannot be destroyed; the process ends with it.
        debugger.release();
        return 1;
    }
    if (!ok) {
        std::fprintf(stderr, "the debugging session failed\n");
        return 1;
    }
    const Figures backtrace = figures(m.backtraces);
    const Figures evaluate = figures(m.evaluations);
    std::printf("messages %s; the anchors' in one write each\n",
                split ? "split as the real clients write them" : "in one write each");
    printComparison("attach", m.attaches, "DevToolsService version round trip", m.attachAnchors);
    std::printf("%d round trips each, alternating\n", kRounds);
    std::printf("backtrace: median %.3f ms, p99 %.3f ms\n", backtrace.median, backtrace.p99);
    std::printf("evaluate:  median %.3f ms, p99 %.3f ms\n", evaluate.median, evaluate.p99);
    std::printf("goal median < 5 ms: %s\n", backtrace.median < 5 && evaluate.median < 5 ? "met" : "missed");
    printComparison("global scope, inline references", m.scopes, "V8 version round trip", m.scopeAnchors);
    std::printf("goal global scope < 500 ms: %s\n", figures(m.scopes).median < 500 ? "met" : "missed");
    std::printf("resident memory: %.0f MiB before the reads, %.0f MiB after the first, %.0f MiB after %d (goal: within "
                "10 MiB of the first): %s\n",
                m.rssBefore, m.rssFirstRead, m.rssLastRead, kScopeRounds,
                m.rssLastRead - m.rssFirstRead <= 10 ? "met" : "missed");
    printComparison("global scope, bare handles and their lookup", m.bareScopes, "V8 version round trip",
                    m.bareAnchors);
    std::printf("lookups for bare handles: %.0f per read\n", figures(m.bareLookups).median);
    return 0;
}
