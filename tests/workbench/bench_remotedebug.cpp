// Times the round trips of a legacy Chrome-protocol debugger's "backtrace"
// and "evaluate" requests through the Chrome-protocol server, the debug
// back-end page and the engine, on loopback, while the web app stands at a
// breakpoint: 1,000 of each, alternating, then their median and 99th
// percentile. The goal is a median under 5 ms. The client splits each
// message in two writes as the real clients do, the second held until the
// first is acknowledged; the option "--whole" sends each message in one
// write with Nagle's algorithm off. Runs the real control panel
// on the program folder given as an argument (default: the build's),
// with its home, data and temporary folders in a private temporary folder.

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
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRounds = 1000;

struct Figures {
    double median = 0;
    double p99 = 0;
};

Figures figures(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)]};
}

// The debugger's side: attach, break, then the timed requests.
bool measure(quint16 port, bool split, std::vector<double> &backtraces, std::vector<double> &evaluations)
{
    LegacyDebugClient client;
    client.fragmented = split;
    if (!client.connectTo(port))
        return false;
    client.sendV8("{\"command\":\"attach\"}");
    if (client.reply(QStringLiteral("attach")).value("result").toInt(-1) != 0)
        return false;
    client.request("scripts", {{"includeSource", false}});
    client.request("setbreakpoint",
                   {{"type", "script"}, {"target", "main.js"}, {"line", DebugWebApp::AddFirstLine}});
    if (client.event(QStringLiteral("break")).isEmpty())
        return false;
    QElapsedTimer clock;
    for (int i = 0; i < kRounds; ++i) {
        clock.start();
        if (!client.request("backtrace", {{"inlineRefs", true}}).value("success").toBool())
            return false;
        backtraces.push_back(clock.nsecsElapsed() / 1e6);
        clock.start();
        if (!client.request("evaluate", {{"expression", "a + b"}, {"frame", 0}}).value("success").toBool())
            return false;
        evaluations.push_back(clock.nsecsElapsed() / 1e6);
    }
    client.sendV8("{\"command\":\"detach\"}");
    return client.reply(QStringLiteral("detach")).value("result").toInt(-1) == 0;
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

    std::vector<double> backtraces;
    std::vector<double> evaluations;
    bool ok = false;
    std::unique_ptr<QThread> debugger(QThread::create([&] { ok = measure(port, split, backtraces, evaluations); }));
    debugger->start();
    if (!QTest::qWaitFor([&] { return debugger->isFinished(); }, 300000)) {
        std::fprintf(stderr, "the debugging session did not end in time\n");
        // A running thread cannot be destroyed; the process ends with it.
        debugger.release();
        return 1;
    }
    if (!ok) {
        std::fprintf(stderr, "the debugging session failed\n");
        return 1;
    }
    const Figures backtrace = figures(backtraces);
    const Figures evaluate = figures(evaluations);
    std::printf("%d round trips each, alternating, %s\n", kRounds,
                split ? "messages split as the real clients write them" : "one write per message");
    std::printf("backtrace: median %.3f ms, p99 %.3f ms\n", backtrace.median, backtrace.p99);
    std::printf("evaluate:  median %.3f ms, p99 %.3f ms\n", evaluate.median, evaluate.p99);
    std::printf("goal median < 5 ms: %s\n", backtrace.median < 5 && evaluate.median < 5 ? "met" : "missed");
    return 0;
}
