#include "tests/journey/JourneyFixture.h"
#include "tests/journey/JourneyIde.h"
#include "tests/journey/PhoneJourney.h"

#include "device/TorvalineDeviceUi.h"
#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "runtime/BrinWidgetManager.h"
#include "views/OptionsWindow.h"
#include "workbench/ParentInspector.h"
#include "workbench/TorvalineControlPanel.h"
#include "workbench/TorvalineSettings.h"
#include "workbench/WebInspector.h"
#include "workbench/WebAppRequests.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QtTest>

#include <functional>
#include <memory>

using namespace PhoneJourney;

namespace {

const int kWaitMs = 20000;

// A page whose script stops at the debugger when asked to, and says so once
// it runs on.
QByteArray breakingPage(const QByteArray &name)
{
    return "<html><head><title>" + name + "</title></head><body>" + name
           + "<script>\nwindow.breakNow = function () { debugger; window.afterBreak = true; };\n"
             "window.onunload = function () {\n"
             "    if (window.stopOnUnload) { debugger; }\n"
             "    if (window.unloadCounter) unloadCounter.hit();\n"
             "};\n</script>"
             "</body></html>\n";
}

QByteArray ideMessage(const QJsonObject &message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray previewMessage(const QString &config)
{
    return ideMessage({{QStringLiteral("type"), QStringLiteral("SimCoreMessage")},
                       {QStringLiteral("id"), 2},
                       {QStringLiteral("method"), QStringLiteral("LocalPreviewWebApp")},
                       {QStringLiteral("params"), QJsonObject{{QStringLiteral("config"), config}}}});
}

const QByteArray kIdeReload = R"({"type":"SimCoreMessage","id":1,"method":"reload","params":{}})" "\n";
const QByteArray kFilesModified =
    R"({"type":"ResourceMonitor","method":"GetUpdatedFiles","params":{"status":"FilesModified","package":"app"}})" "\n";

// What the user sees once a request has run: another app, the same app
// loaded again, or the start page.
enum class Shown { OtherApp, SameAppAgain, StartPage, PhoneClosed };

// Records, in the inspector's front end, the anonymous one-line scripts the
// engine announces (what the program would run to probe the page) with
// their sources, and the scripts the page stops in.
const char kScriptRecorder[] = R"JS(
(function () {
    window.kordaneTest = { oneLiners: {}, stops: [], pending: 0 };
    var record = window.kordaneTest;
    var entry = InspectorFrontendAPI.dispatchMessageAsync;
    InspectorFrontendAPI.dispatchMessageAsync = function (message) {
        var event = typeof message === "string" ? JSON.parse(message) : message;
        var params = event.params || {};
        if (event.method === "Debugger.scriptParsed" && !params.url && params.startLine === params.endLine) {
            ++record.pending;
            setTimeout(function () {
                DebuggerAgent.getScriptSource(params.scriptId, function (error, text) {
                    record.oneLiners[params.scriptId] = error ? "?" : text;
                    --record.pending;
                });
            }, 0);
        }
        if (event.method === "Debugger.paused" && params.callFrames && params.callFrames.length)
            record.stops.push(params.callFrames[0].location.scriptId);
        return entry.apply(this, arguments);
    };
    // The probes announced, and the stops in them.
    record.probes = function () {
        return Object.keys(record.oneLiners).filter(function (id) { return record.oneLiners[id] === "true"; });
    };
    record.stopsInProbes = function () {
        var probes = record.probes();
        return record.stops.filter(function (id) { return probes.indexOf(id) >= 0; });
    };
})();
)JS";

} // namespace

// Counts the runs of a page's unload handler; the page finds it on its window.
class UnloadCounter : public QObject
{
    Q_OBJECT

public:
    int runs = 0;
    int frameRuns = 0;

public slots:
    void hit() { ++runs; }
    void frameHit() { ++frameRuns; }
};

// The app's page stands at a `debugger;` statement in the inspector window
// (Ctrl+I) while a request comes from each of its sources. The request
// waits: the program lives and the page stays as it is; once the user
// resumes in the inspector, the request runs and the requested app is
// shown. One program serves every source; closing the control panel comes
// last, and lets the page go by itself.
class tst_JourneyBreakRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void requestWaitsForTheResume_data();
    void requestWaitsForTheResume();
    void unloadRunsOncePerRequest_data();
    void unloadRunsOncePerRequest();
    void breakInUnloadIsAnOrdinaryBreak();
    void pauseOnIdlePageStopsNotInTheProgram();
    void debuggerButtonAtBreakKeepsInspector();
    void rotationAtBreakWaits();
    void closingThePanelLetsThePageGo();

private:
    // Stops the shown app's page at its break in the inspector window, runs
    // `request` there, checks that it waits and resumes; the problems seen,
    // empty when none.
    // `userResumes` false: the request itself lets the page go.
    QString requestAtBreak(const std::function<void()> &request, bool userResumes = true, bool held = true);
    // Puts a counter on the shown page's window; the page's unload handler counts on it.
    void countUnloads(UnloadCounter *counter);
    void resumeInFrontend();
    bool showFirstAppWithInspector();
    ParentInspector *inspector() const { return m_program.panel()->inspectorWindow(); }
    QWebPage *frontend() const;
    bool frontendPaused() const;
    QString shownConfig() const { return BrinWidgetManager::instance()->manifestPath(); }

    QTemporaryDir m_folder;
    QString m_first;
    QString m_other;
    JourneyFixture m_program;
    quint16 m_idePort = 0;
    Ide m_ide;
    std::unique_ptr<QProcess> m_later;
};

void tst_JourneyBreakRoad::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_first = writePlatformApp(m_folder.filePath(QStringLiteral("app")), "First", "1.0", breakingPage("first"));
    m_other = writePlatformApp(m_folder.filePath(QStringLiteral("other")), "Other", "1.0", breakingPage("other"));
    QVERIFY(!m_first.isEmpty() && !m_other.isEmpty());
    m_idePort = Ide::freePort();
    QVERIFY(m_ide.listen(m_idePort));
    QVERIFY(m_program.start({QStringLiteral("-f"), m_first, QStringLiteral("-port"), QString::number(m_idePort)}));
    QVERIFY(m_program.waitForPage());
    QVERIFY(m_ide.simulatorConnected());
    // The IDE's changed files reload without asking, as a remembered answer does.
    TorvalineSettings::instance()->setReloadOption(false);
    TorvalineSettings::instance()->setReloadStatus(true);
}

QWebPage *tst_JourneyBreakRoad::frontend() const
{
    auto *view = inspector()->inspector()->findChild<QWebView *>();
    return view ? view->page() : nullptr;
}

bool tst_JourneyBreakRoad::frontendPaused() const
{
    QWebPage *page = frontend();
    return page
           && page->mainFrame()
                  ->evaluateJavaScript(QStringLiteral("!!(window.WebInspector && WebInspector.debuggerManager "
                                                      "&& WebInspector.debuggerManager.paused)"))
                  .toBool();
}

bool tst_JourneyBreakRoad::showFirstAppWithInspector()
{
    if (shownConfig() != m_first || !m_program.evaluate(QStringLiteral("typeof breakNow")).toString().contains(
                                        QLatin1String("function"))) {
        PhoneUi *phone = m_program.panel()->phoneChrome()->phoneUi();
        if (!phone->isVisible())
            phone->show();
        if (!m_program.openApp(m_first, kWaitMs))
            return false;
    }
    if (!inspector()->isVisible())
        m_program.pressShortcut(Qt::Key_I, Qt::ControlModifier);
    return QTest::qWaitFor(
        [this] {
            QWebPage *page = frontend();
            return inspector()->isVisible()
                   && inspector()->inspector()->page() == m_program.panel()->phoneChrome()->currentPage() && page
                   && page->mainFrame()
                          ->evaluateJavaScript(QStringLiteral("!!(window.WebInspector && WebInspector.debuggerManager)"))
                          .toBool();
        },
        kWaitMs);
}

void tst_JourneyBreakRoad::countUnloads(UnloadCounter *counter)
{
    QWebFrame *frame = m_program.pageView()->page()->mainFrame();
    frame->addToJavaScriptWindowObject(QStringLiteral("unloadCounter"), counter);
    // A frame of the page counts its own unload.
    frame->evaluateJavaScript(QStringLiteral("var f = document.body.appendChild(document.createElement('iframe'));"
                                             "f.contentWindow.onunload = function () { unloadCounter.frameHit(); };"));
}

void tst_JourneyBreakRoad::resumeInFrontend()
{
    frontend()->mainFrame()->evaluateJavaScript(QStringLiteral("WebInspector.debuggerManager.resume()"));
}

QString tst_JourneyBreakRoad::requestAtBreak(const std::function<void()> &request, bool userResumes, bool held)
{
    QString problem;
    bool acted = false;
    TorvalineControlPanel *panel = m_program.panel();
    QTimer watch;
    watch.setInterval(10);
    // The break runs the engine's own event loop: the user acts from inside it.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (acted || !frontendPaused())
            return;
        acted = true;
        watch.stop();
        QPointer<QWebPage> page = panel->phoneChrome()->currentPage();
        const QString config = shownConfig();
        request();
        if (held && !QTest::qWaitFor([&] { return panel->requests().heldCount() > 0; }, kWaitMs))
            problem += QStringLiteral("the request did not wait; ");
        if (!page || page != panel->phoneChrome()->currentPage() || shownConfig() != config)
            problem += QStringLiteral("the page went while it stood at the break; ");
        if (!userResumes)
            return;
        if (!frontendPaused())
            problem += QStringLiteral("the page ran on before the resume; ");
        // The user resumes in the inspector window.
        resumeInFrontend();
    });
    watch.start();
    // The inspector may still be enabling its debugger: the page asks again.
    for (int attempt = 0; attempt < 50 && !acted; ++attempt) {
        m_program.evaluate(QStringLiteral("window.afterBreak = false; setTimeout(breakNow, 0)"));
        if (!QTest::qWaitFor(
                [&] { return acted || m_program.evaluate(QStringLiteral("window.afterBreak")).toBool(); }, kWaitMs))
            break;
    }
    if (!acted)
        return QStringLiteral("the page never stopped at its break");
    return problem;
}

void tst_JourneyBreakRoad::requestWaitsForTheResume_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("shown");

    QTest::newRow("open dialog") << "open dialog" << int(Shown::OtherApp);
    QTest::newRow("later instance") << "later instance" << int(Shown::OtherApp);
    QTest::newRow("IDE preview") << "IDE preview" << int(Shown::OtherApp);
    QTest::newRow("IDE reload") << "IDE reload" << int(Shown::SameAppAgain);
    QTest::newRow("IDE FilesModified") << "IDE FilesModified" << int(Shown::SameAppAgain);
    QTest::newRow("watcher's prompt") << "watcher's prompt" << int(Shown::SameAppAgain);
    QTest::newRow("Reload button") << "Reload button" << int(Shown::SameAppAgain);
    QTest::newRow("F5") << "F5" << int(Shown::SameAppAgain);
    QTest::newRow("Ctrl+R") << "Ctrl+R" << int(Shown::SameAppAgain);
    QTest::newRow("inspector's reload") << "inspector's reload" << int(Shown::SameAppAgain);
    QTest::newRow("inspector's own Ctrl+R") << "inspector's own Ctrl+R" << int(Shown::SameAppAgain);
    QTest::newRow("phone's Close") << "phone's Close" << int(Shown::StartPage);
    QTest::newRow("app's Exit") << "app's Exit" << int(Shown::StartPage);
    QTest::newRow("language change") << "language change" << int(Shown::SameAppAgain);
    QTest::newRow("device change") << "device change" << int(Shown::SameAppAgain);
    QTest::newRow("closing the phone") << "closing the phone" << int(Shown::PhoneClosed);
}

void tst_JourneyBreakRoad::requestWaitsForTheResume()
{
    QFETCH(QString, source);
    QFETCH(int, shown);

    QVERIFY(showFirstAppWithInspector());
    TorvalineControlPanel *panel = m_program.panel();
    PhoneUi *phone = panel->phoneChrome()->phoneUi();
    const QString skinBefore = skinName(m_program);
    m_program.markPage();

    // What the user does while the page stands at its break.
    std::function<void()> request;
    if (source == QLatin1String("open dialog")) {
        request = [this] {
            m_program.dialogs().pushFiles({m_other});
            m_program.pressShortcut(Qt::Key_F3, Qt::ControlModifier);
        };
    } else if (source == QLatin1String("later instance")) {
        request = [this] {
            m_later = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KORDANE_HEADLESS_DIALOGS"), QStringLiteral("1"));
            m_later->setProcessEnvironment(env);
            m_later->start(qEnvironmentVariable("KORDANE_PROGRAM_DIR") + QStringLiteral("/kordane"),
                           {QStringLiteral("-f"), m_other});
        };
    } else if (source == QLatin1String("IDE preview")) {
        request = [this] { m_ide.send(previewMessage(m_other)); };
    } else if (source == QLatin1String("IDE reload")) {
        request = [this] { m_ide.send(kIdeReload); };
    } else if (source == QLatin1String("IDE FilesModified")) {
        request = [this] { m_ide.send(kFilesModified); };
    } else if (source == QLatin1String("watcher's prompt")) {
        request = [this, panel] {
            QFile index(QFileInfo(m_first).absolutePath() + QStringLiteral("/index.html"));
            if (index.open(QIODevice::WriteOnly))
                index.write(breakingPage("first"));
            index.close();
            if (!QTest::qWaitFor([panel] { return panel->dirtyFlags() != 0; }, kWaitMs))
                return;
            // What the panel does when the user comes back to it without an IDE.
            m_program.dialogs().pushButton(QMessageBox::Ok);
            panel->displayPopupMessageBoxWhenDirtyAndNoPreviewing();
        };
    } else if (source == QLatin1String("Reload button")) {
        request = [panel] { QTest::mouseClick(panel->refreshButton, Qt::LeftButton); };
    } else if (source == QLatin1String("F5") || source == QLatin1String("Ctrl+R")) {
        const bool f5 = source == QLatin1String("F5");
        request = [this, f5] {
            m_program.activatePhone();
            m_program.pressShortcut(f5 ? Qt::Key_F5 : Qt::Key_R, f5 ? Qt::NoModifier : Qt::ControlModifier);
        };
    } else if (source == QLatin1String("inspector's reload")) {
        request = [this] { inspector()->inspector()->close(); };
    } else if (source == QLatin1String("inspector's own Ctrl+R")) {
        // What the engine's interface runs on its Ctrl+R and its reload button.
        request = [this] { frontend()->mainFrame()->evaluateJavaScript(QStringLiteral("WebInspector._reloadPage()")); };
    } else if (source == QLatin1String("device change") || source == QLatin1String("language change")) {
        const bool language = source == QLatin1String("language change");
        request = [this, language] {
            TorvalineDeviceUi *form = openDeviceForm(m_program);
            if (!form)
                return;
            if (language) {
                QComboBox *languages = form->settings_language_combo;
                languages->setCurrentIndex(languages->currentIndex() == 0 ? 1 : 0);
            } else {
                form->m_deviceCombo->setCurrentText(QStringLiteral("Non touch"));
                form->settings_resolution_combo->setCurrentText(QStringLiteral("320x240"));
            }
            m_program.dialogs().pushButton(QMessageBox::Ok);
            form->settings_apply_btn->click();
            form->close();
        };
    } else if (source == QLatin1String("phone's Close")) {
        request = [this] { m_program.clickKey(QStringLiteral("RightSoft")); };
    } else if (source == QLatin1String("app's Exit")) {
        request = [this] {
            auto *button = m_program.pageView()->findChild<QPushButton *>(QStringLiteral("m_touchOptionButton"));
            if (!button)
                return;
            QTest::mouseClick(button, Qt::LeftButton);
            auto *options = m_program.pageView()->findChild<OptionsWindow *>();
            if (options && QTest::qWaitFor([options] { return options->isVisible(); }, kWaitMs)) {
                if (auto *exit = options->findChild<QPushButton *>(QStringLiteral("exitButton")))
                    exit->click();
            }
        };
    } else if (source == QLatin1String("closing the phone")) {
        request = [phone] { phone->close(); };
    }
    QVERIFY(request);

    const QString problem = requestAtBreak(request);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // The page ran on; the request then ran, and shows what was asked for.
    switch (Shown(shown)) {
    case Shown::OtherApp:
        QVERIFY(m_program.waitForPage(kWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(pageTitle(m_program), QStringLiteral("other"), kWaitMs);
        QCOMPARE(shownConfig(), m_other);
        break;
    case Shown::SameAppAgain:
        QVERIFY(m_program.waitForPage(kWaitMs));
        QCOMPARE(pageTitle(m_program), QStringLiteral("first"));
        QVERIFY(!m_program.evaluate(QStringLiteral("window.afterBreak")).toBool());
        break;
    case Shown::StartPage:
        QTRY_VERIFY_WITH_TIMEOUT(BrinWidgetManager::instance()->isDefaultPageOpened(), kWaitMs);
        break;
    case Shown::PhoneClosed:
        QTRY_VERIFY_WITH_TIMEOUT(!phone->isVisible(), kWaitMs);
        break;
    }
    if (source == QLatin1String("device change"))
        QVERIFY(skinName(m_program) != skinBefore);
    if (const std::unique_ptr<QProcess> later = std::move(m_later)) {
        QVERIFY(later->state() == QProcess::NotRunning || later->waitForFinished(kWaitMs));
        QCOMPARE(later->exitStatus(), QProcess::NormalExit);
        QCOMPARE(later->exitCode(), 0);
    }
    QCOMPARE(panel->requests().heldCount(), 0);
}

// Each request that replaces or closes the page runs its unload handler
// once: the page hears that it goes, and the engine, tearing the page down
// afterwards, does not run the handler again.
void tst_JourneyBreakRoad::unloadRunsOncePerRequest_data()
{
    QTest::addColumn<QString>("request");
    QTest::newRow("hand-over") << "hand-over";
    QTest::newRow("close") << "close";
    QTest::newRow("device change") << "device change";
}

void tst_JourneyBreakRoad::unloadRunsOncePerRequest()
{
    QFETCH(QString, request);

    PhoneUi *phone = m_program.panel()->phoneChrome()->phoneUi();
    if (!phone->isVisible())
        phone->show();
    QVERIFY(m_program.openApp(m_first, kWaitMs));
    UnloadCounter counter;
    countUnloads(&counter);
    QPointer<QWebPage> page = m_program.panel()->phoneChrome()->currentPage();
    m_program.markPage();

    if (request == QLatin1String("hand-over")) {
        m_program.handOver({QStringLiteral("-f"), m_other});
        QVERIFY(m_program.waitForPage(kWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(pageTitle(m_program), QStringLiteral("other"), kWaitMs);
    } else if (request == QLatin1String("close")) {
        QVERIFY(m_program.clickKey(QStringLiteral("RightSoft")));
        QTRY_VERIFY_WITH_TIMEOUT(BrinWidgetManager::instance()->isDefaultPageOpened(), kWaitMs);
    } else {
        const bool nonTouch = BrinWidgetManager::instance()->touchType() == QLatin1String("Non touch");
        QVERIFY(applyDevice(m_program, nonTouch ? QStringLiteral("Touch and Type") : QStringLiteral("Non touch"),
                            QStringLiteral("240x320")));
    }
    // The old page is gone, and with it every chance of another run.
    QTRY_VERIFY_WITH_TIMEOUT(!page, kWaitMs);
    QCOMPARE(counter.runs, 1);
    QCOMPARE(counter.frameRuns, 1);
}

// A break in the unload handler during a hand-over from a later instance is
// an ordinary break: the later one waits while the page stands; after one
// resume the new app opens and runs, nothing stops again, and the later one
// is told the app opened.
void tst_JourneyBreakRoad::breakInUnloadIsAnOrdinaryBreak()
{
    QVERIFY(showFirstAppWithInspector());
    // The inspector's debugger is on once the page has stopped in it.
    const QString ready = requestAtBreak([] {}, true, false);
    QVERIFY2(ready.isEmpty(), qPrintable(ready));
    QTRY_VERIFY_WITH_TIMEOUT(!frontendPaused(), kWaitMs);
    UnloadCounter counter;
    countUnloads(&counter);
    QPointer<QWebPage> page = m_program.panel()->phoneChrome()->currentPage();
    m_program.evaluate(QStringLiteral("window.stopOnUnload = true"));
    m_program.markPage();

    QProcess later;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORDANE_HEADLESS_DIALOGS"), QStringLiteral("1"));
    later.setProcessEnvironment(env);
    int stops = 0;
    bool stopped = false;
    QString problem;
    QTimer watch;
    watch.setInterval(10);
    // Every stop is resumed, so a stop no debugger shows cannot hang the test.
    connect(&watch, &QTimer::timeout, this, [&] {
        const bool paused = frontendPaused();
        if (paused && !stopped) {
            ++stops;
            if (stops == 1) {
                if (later.state() == QProcess::NotRunning)
                    problem += QStringLiteral("the later instance ended at the break; ");
                if (page != m_program.panel()->phoneChrome()->currentPage())
                    problem += QStringLiteral("the page went at the break; ");
            }
            resumeInFrontend();
        }
        stopped = paused;
    });
    watch.start();
    later.start(qEnvironmentVariable("KORDANE_PROGRAM_DIR") + QStringLiteral("/kordane"),
                {QStringLiteral("-f"), m_other});

    QVERIFY(m_program.waitForPage(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(pageTitle(m_program), QStringLiteral("other"), kWaitMs);
    // The new app's script runs.
    QTRY_VERIFY_WITH_TIMEOUT(m_program.evaluate(QStringLiteral("typeof breakNow")).toString() == QLatin1String("function"),
                             kWaitMs);
    QVERIFY(later.waitForFinished(kWaitMs));
    QCOMPARE(later.exitStatus(), QProcess::NormalExit);
    QCOMPARE(later.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!page, kWaitMs);
    watch.stop();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(stops, 1);
    QCOMPARE(counter.runs, 1);
    QCOMPARE(m_program.panel()->requests().heldCount(), 0);
}

// The user pauses an app that runs no script, then asks for a reload: the
// program learns whether the page is paused without running a script of its
// own in it, so no such script is announced and none is where the page stops.
void tst_JourneyBreakRoad::pauseOnIdlePageStopsNotInTheProgram()
{
    QVERIFY(showFirstAppWithInspector());
    const QString ready = requestAtBreak([] {}, true, false);
    QVERIFY2(ready.isEmpty(), qPrintable(ready));
    QTRY_VERIFY_WITH_TIMEOUT(!frontendPaused(), kWaitMs);
    m_program.markPage();
    frontend()->mainFrame()->evaluateJavaScript(QLatin1String(kScriptRecorder));
    frontend()->mainFrame()->evaluateJavaScript(QStringLiteral("WebInspector.debuggerManager.pause()"));
    QTimer watch;
    watch.setInterval(10);
    bool stopped = false;
    // A stop, wherever it is, is recorded and resumed.
    connect(&watch, &QTimer::timeout, this, [&] {
        const bool paused = frontendPaused();
        if (paused && !stopped)
            resumeInFrontend();
        stopped = paused;
    });
    watch.start();
    m_program.activatePhone();
    m_program.pressShortcut(Qt::Key_F5);
    QVERIFY(m_program.waitForPage(kWaitMs));
    QCOMPARE(pageTitle(m_program), QStringLiteral("first"));
    const auto recorded = [this](const char *what) {
        return frontend()->mainFrame()->evaluateJavaScript(QStringLiteral("kordaneTest.") + QLatin1String(what));
    };
    QTRY_COMPARE_WITH_TIMEOUT(recorded("pending").toInt(), 0, kWaitMs);
    watch.stop();
    QCOMPARE(recorded("stopsInProbes()").toStringList(), QStringList());
    QCOMPARE(recorded("probes()").toStringList(), QStringList());
    QCOMPARE(m_program.panel()->requests().heldCount(), 0);
}

// The Debugger button (and Ctrl+I) at a break leaves the inspector on
// screen: the stopped page keeps the debugger that can resume it.
void tst_JourneyBreakRoad::debuggerButtonAtBreakKeepsInspector()
{
    QVERIFY(showFirstAppWithInspector());
    TorvalineControlPanel *panel = m_program.panel();
    bool shownAfterButton = false;
    bool shownAfterShortcut = false;
    const QString problem = requestAtBreak(
        [&] {
            QTest::mouseClick(panel->webInspectorButton, Qt::LeftButton);
            shownAfterButton = inspector()->isVisible();
            m_program.pressShortcut(Qt::Key_I, Qt::ControlModifier);
            shownAfterShortcut = inspector()->isVisible();
        },
        true, false);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(shownAfterButton);
    QVERIFY(shownAfterShortcut);
    QVERIFY(inspector()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(m_program.evaluate(QStringLiteral("window.afterBreak")).toBool(), kWaitMs);
}

// Turning a phone that can turn (Ctrl+F11) at a break waits for the resume,
// as the requests on the app do, and leaves the inspector where it is.
void tst_JourneyBreakRoad::rotationAtBreakWaits()
{
    QVERIFY(showFirstAppWithInspector());
    QVERIFY(applyDevice(m_program, QStringLiteral("Full Touch"), QStringLiteral("240x400")));
    QVERIFY(showFirstAppWithInspector());
    PhoneUi *phone = m_program.panel()->phoneChrome()->phoneUi();
    QVERIFY(phone->rotateAction()->isEnabled());
    const bool landscape = phone->isLandscape();
    bool turnedAtBreak = true;
    bool inspectorAtBreak = false;
    const QString problem = requestAtBreak([&] {
        m_program.activatePhone();
        m_program.pressShortcut(Qt::Key_F11, Qt::ControlModifier);
        turnedAtBreak = phone->isLandscape() != landscape;
        inspectorAtBreak = inspector()->isVisible();
    });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(!turnedAtBreak);
    QVERIFY(inspectorAtBreak);
    QTRY_VERIFY_WITH_TIMEOUT(phone->isLandscape() != landscape, kWaitMs);
    QVERIFY(inspector()->isVisible());
    QCOMPARE(m_program.panel()->requests().heldCount(), 0);
}

void tst_JourneyBreakRoad::closingThePanelLetsThePageGo()
{
    QVERIFY(showFirstAppWithInspector());
    TorvalineControlPanel *panel = m_program.panel();
    const QString problem = requestAtBreak([panel] { panel->close(); }, false);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The panel let the page go: it ran on, and the panel closed after it.
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), kWaitMs);
    QVERIFY(m_program.evaluate(QStringLiteral("window.afterBreak")).toBool());
}

JOURNEY_MAIN(tst_JourneyBreakRoad)
#include "tst_journey_breakroad.moc"
