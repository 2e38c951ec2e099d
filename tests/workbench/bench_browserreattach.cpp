// Times a browser inspector's re-attach after the developer reloads the web
// app: the reload replaces the inspected page, and the inspector interface
// in the browser opens again on the new one, loading its files from the
// debug HTTP server. Three ways the server sends those files, in
// alternating rounds:
//   none         no tag and no lifetime, as the server did before it sent
//                them: the browser keeps nothing and every file comes whole;
//   kept         the program's lifetime: the browser asks for none of them;
//   revalidated  a lifetime of 0, as once the lifetime has passed: the
//                browser asks for each with its tag and gets 304.
// Each way starts with the browser's caches emptied and an untimed reload,
// so that they hold what that way leaves; then one reload is timed.
// Printed: the median seconds from the reload to the Elements panel
// showing the new page, the bytes the browser received from the server,
// its requests that reached the server, and the ratios.
//
// bench_browserreattach [rounds] [program folder]; Debian's chromium runs
// headless on loopback, the real control panel in this process with its
// home, data and temporary folders in a private temporary folder.

#include "tests/common/HeadlessChromium.h"
#include "tests/common/QuietBenchEnvironment.h"
#include "tests/workbench/DemoWebApp.h"
#include "core/Platform.h"
#include "core/StartupParameters.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpServer.h"
#include "engine/debugger/InspectorSocket.h"
#include "widgets/ScriptedDialogs.h"
#include "workbench/TorvalineControlPanel.h"

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char *const kWayNames[] = {"none", "kept", "revalidated"};
const int kMaxAges[] = {-1, HttpServer::DefaultResourceMaxAge, 0};

struct Run {
    double seconds = 0;
    double bytes = 0;
    // Requests that reached the server: the browser's caches answered the others.
    double requests = 0;
    double notModified = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// What the browser asked the server for, from its network events.
class Traffic
{
public:
    Traffic(BrowserControl *control, const QString &server)
    {
        control->onEvent([this, server](const QString &method, const QJsonObject &params) {
            const QString id = params.value("requestId").toString();
            if (method == QLatin1String("Network.requestWillBeSent")) {
                if (params.value("request").toObject().value("url").toString().startsWith(server))
                    m_ours.insert(id);
            } else if (!m_ours.contains(id)) {
                return;
            } else if (method == QLatin1String("Network.responseReceived")) {
                if (params.value("response").toObject().value("status").toInt() == 304)
                    ++m_run.notModified;
            } else if (method == QLatin1String("Network.loadingFinished")) {
                // What came from a cache has no bytes on the wire.
                const double bytes = params.value("encodedDataLength").toDouble();
                m_run.bytes += bytes;
                m_run.requests += bytes > 0 ? 1 : 0;
            }
        });
    }

    void reset()
    {
        m_ours.clear();
        m_run = Run();
    }
    Run run() const { return m_run; }

private:
    QSet<QString> m_ours;
    Run m_run;
};

void writeApp(const QString &folder, int round)
{
    writeDemoWebApp(folder, QStringLiteral("<!DOCTYPE html>\n<html><head><title>Reattach</title></head>\n"
                                           "<body><h1 id=\"title\">Reattach</h1><ul id=\"round-%1\"><li>one</li></ul>"
                                           "</body></html>\n")
                                .arg(round)
                                .toUtf8());
}

// True once the interface in the frame is a new one and its Elements panel
// shows the page of this round.
QString reattached(int round)
{
    return QStringLiteral("(function () {"
                          "  var w = document.getElementById('frontend').contentWindow;"
                          "  if (!w || w.replacedByBench || !w.WebInspector || !w.WebInspector.showElementsTab)"
                          "    return false;"
                          "  try { w.WebInspector.showElementsTab(); } catch (e) { return false; }"
                          "  var tree = w.document.querySelector('.tree-outline.dom');"
                          "  return !!tree && tree.textContent.indexOf('round-%1') >= 0;"
                          "})()")
        .arg(round);
}

class Bench
{
public:
    Bench(TorvalineControlPanel &panel, BrowserControl *control, const QString &app)
        : m_panel(panel)
        , m_control(control)
        , m_app(app)
        , m_traffic(control, QStringLiteral("http://127.0.0.1:%1/").arg(server()->serverPort()))
    {
    }

    bool waitForInterface() { return waitFor(reattached(0)); }

    bool measure(int way, Run &run)
    {
        server()->setResourceMaxAge(kMaxAges[way]);
        // Switching the cache off empties the page's memory cache too.
        if (!m_control->call(QStringLiteral("Network.setCacheDisabled"), {{"cacheDisabled", true}})
            || !m_control->call(QStringLiteral("Network.clearBrowserCache"))
            || !m_control->call(QStringLiteral("Network.setCacheDisabled"), {{"cacheDisabled", false}}) || !reload())
            return false;
        m_traffic.reset();
        QElapsedTimer clock;
        clock.start();
        if (!reload())
            return false;
        run = m_traffic.run();
        run.seconds = clock.nsecsElapsed() / 1e9;
        return true;
    }

private:
    HttpServer *server() const { return m_panel.debugAgent()->httpServer(); }

    bool reload()
    {
        m_control->evaluate(QStringLiteral("document.getElementById('frontend').contentWindow.replacedByBench = true"));
        writeApp(m_app, ++m_round);
        m_panel.refreshClicked();
        return waitFor(reattached(m_round));
    }

    bool waitFor(const QString &condition)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kOutsideProcessWaitMs) {
            if (m_control->evaluate(condition).toBool())
                return true;
            QTest::qWait(5);
        }
        return false;
    }

    TorvalineControlPanel &m_panel;
    BrowserControl *m_control;
    QString m_app;
    Traffic m_traffic;
    int m_round = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    useQuietBenchEnvironment(home.path());
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    const int rounds = arguments.isEmpty() ? 7 : std::max(1, arguments.first().toInt());
    Platform::setProgramFolder(arguments.size() > 1 ? arguments.at(1) : QStringLiteral(KORDANE_PROGRAM_DIR));

    ScriptedDialogs dialogs;
    auto *record = new StartupParameters;
    record->httpPort = 0;
    record->chromePort = 0;
    TorvalineControlPanel panel(record);
    const QString app = home.filePath(QStringLiteral("app"));
    writeApp(app, 0);
    if (!panel.isConstructed() || !panel.openWebAppChecked(app + QStringLiteral("/config.xml"))) {
        std::fprintf(stderr, "the web app did not open\n");
        return 1;
    }
    HeadlessChromium browser;
    const quint16 port = panel.debugAgent()->httpServer()->serverPort();
    if (!browser.start(QStringLiteral("http://127.0.0.1:%1/qrc/debug-agent/remote-inspector/inspector.html").arg(port))
        || !browser.control()->call(QStringLiteral("Network.enable"))) {
        std::fprintf(stderr, "no display-less chromium could start\n");
        return 1;
    }
    Bench bench(panel, browser.control(), app);
    if (!bench.waitForInterface()) {
        std::fprintf(stderr, "the interface did not attach\n");
        return 1;
    }

    std::vector<Run> runs[3];
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 3; ++i) {
            const int way = (round + i) % 3;
            Run run;
            if (!bench.measure(way, run)) {
                std::fprintf(stderr, "the interface did not attach again (%s)\n", kWayNames[way]);
                return 1;
            }
            runs[way].push_back(run);
        }
    }

    std::printf("%d re-attaches each, alternating; medians\n", rounds);
    std::printf("%-12s %9s %12s %9s %9s\n", "cache", "seconds", "bytes", "requests", "304s");
    double seconds[3];
    for (int way = 0; way < 3; ++way) {
        const auto of = [&](double Run::*field) {
            std::vector<double> values;
            for (const Run &run : runs[way])
                values.push_back(run.*field);
            return median(values);
        };
        seconds[way] = of(&Run::seconds);
        std::printf("%-12s %9.3f %12.0f %9.0f %9.0f\n", kWayNames[way], seconds[way], of(&Run::bytes),
                    of(&Run::requests), of(&Run::notModified));
    }
    std::printf("none / kept: %.2f; none / revalidated: %.2f\n", seconds[0] / seconds[1], seconds[0] / seconds[2]);
    std::printf("goal, kept well under a second: %s\n", seconds[1] < 1.0 ? "met" : "missed");
    return 0;
}
