#include "tests/common/DebugWebApp.h"
#include "tests/journey/JourneyFixture.h"
#include "tests/common/LegacyDebugClient.h"
#include "tests/runtime/ZipFixture.h"

#include "engine/debugger/ChromeServer.h"
#include "engine/debugger/DebugAgent.h"
#include "workbench/ParentInspector.h"
#include "workbench/TorvalineControlPanel.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QToolButton>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

#include <atomic>

// A developer opens a web app in the program and debugs it from a legacy
// Chrome-protocol debugger on the same machine: attach, find the script,
// break in it, look at and change the page's state, run on and detach.
class tst_JourneyRemoteDebug : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void debuggerBreaksEvaluatesAndDetaches_data();
    void debuggerBreaksEvaluatesAndDetaches();
    void openDuringBreakWaitsUntilDebuggerLeaves();
    void debuggerAttachesAgainAfterDetach();
    void debuggerFollowsTheSourceFolderAndEvaluatedCode();
    void pauseOfAnAppThatWaitsForATap();
    void evaluationsAreNoScriptsOfTheApp();

private:
    // The app's files packed into a bundle next to its folder.
    QString bundle(const QString &folder) const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// The page counts its ticks in its title ("tick N").
int pageTicks(const JourneyFixture &program)
{
    return onProgramThread([&program] {
        const QWebView *view = program.pageView();
        return view ? view->page()->mainFrame()->title().section(QLatin1Char(' '), 1).toInt() : -1;
    });
}

// The panel's own record of a debugging session.
bool remoteMode(const JourneyFixture &program)
{
    return onProgramThread([&program] { return program.panel()->inspectorWindow()->isRemoteDebugging(); });
}

// Attaches and sets a breakpoint on main.js's title line; the break's body.
QJsonObject attachAndBreak(LegacyDebugClient &client, quint16 port)
{
    if (!client.connectTo(port))
        return QJsonObject();
    client.sendV8("{\"command\":\"attach\"}");
    if (client.reply(QStringLiteral("attach")).value("result").toInt(-1) != 0)
        return QJsonObject();
    client.request("scripts", {{"types", 4}, {"includeSource", true}});
    client.request("setbreakpoint",
                   {{"type", "script"}, {"target", "main.js"}, {"line", DebugWebApp::TickTitleLine}, {"enabled", true}});
    return client.event(QStringLiteral("break")).value("body").toObject();
}

// What the user sees of remote mode: the panel's Reload is off.
bool reloadEnabled(const JourneyFixture &program)
{
    return onProgramThread([&program] { return program.panel()->refreshButton->isEnabled(); });
}

// Detaches as the debugger does; the result of its reply, -1 without one.
int detach(LegacyDebugClient &client)
{
    client.sendV8("{\"command\":\"detach\"}");
    return client.reply(QStringLiteral("detach")).value("result").toInt(-1);
}

// True when the page goes on counting.
bool runsOn(const JourneyFixture &program)
{
    const int ticks = pageTicks(program);
    return QTest::qWaitFor([&] { return pageTicks(program) > ticks + 2; }, LegacyDebugClient::WaitMs);
}

} // namespace

void tst_JourneyRemoteDebug::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString tst_JourneyRemoteDebug::bundle(const QString &folder) const
{
    QVector<ZipFixtureEntry> entries;
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        QFile file(folder + QLatin1Char('/') + name);
        file.open(QIODevice::ReadOnly);
        entries.append(zipEntry(name.toUtf8(), file.readAll()));
    }
    const QString path = folder + QStringLiteral(".wgt");
    return writeZipFixture(path, entries) ? path : QString();
}

void tst_JourneyRemoteDebug::debuggerBreaksEvaluatesAndDetaches_data()
{
    QTest::addColumn<bool>("platformApp");
    QTest::addColumn<bool>("packed");

    QTest::newRow("plain folder app") << false << false;
    QTest::newRow("plain bundle") << false << true;
    QTest::newRow("platform folder app") << true << false;
}

void tst_JourneyRemoteDebug::debuggerBreaksEvaluatesAndDetaches()
{
    QFETCH(bool, platformApp);
    QFETCH(bool, packed);

    QString app = DebugWebApp::write(m_dir->filePath(QStringLiteral("app")), platformApp);
    if (packed)
        app = bundle(QFileInfo(app).absolutePath());
    QVERIFY(!app.isEmpty());

    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(app));
    QTRY_VERIFY_WITH_TIMEOUT(pageTicks(program) > 2, LegacyDebugClient::WaitMs);
    QVERIFY(reloadEnabled(program));
    const quint16 port = program.panel()->debugAgent()->chromeServer()->serverPort();

    QVERIFY(runLegacyDebugger([&](LegacyDebugClient &client) {
        // The debugger connects as the real one does: version, tabs, attach.
        QVERIFY(client.connectTo(port));
        client.sendDevTools("{\"command\":\"version\"}");
        QCOMPARE(client.reply(QStringLiteral("version")).value("data"), QJsonValue("0.1"));
        client.sendDevTools("{\"command\":\"list_tabs\"}");
        const QJsonArray tabs = client.reply(QStringLiteral("list_tabs")).value("data").toArray();
        QCOMPARE(tabs.size(), 1);
        QCOMPARE(tabs.at(0).toArray().at(0), QJsonValue(1));
        QVERIFY(reloadEnabled(program));

        client.sendV8("{\"command\":\"attach\"}");
        QCOMPARE(client.reply(QStringLiteral("attach")), QJsonObject({{"command", "attach"}, {"result", 0}}));
        QTRY_VERIFY_WITH_TIMEOUT(!reloadEnabled(program), LegacyDebugClient::WaitMs);
        QVERIFY(client.request("version").value("running").toBool());

        // The app's script is listed with its source; a breakpoint by its file name.
        const QJsonObject scripts = client.request("scripts", {{"types", 4}, {"includeSource", true}});
        QString mainUrl;
        for (const QJsonValue &script : scripts.value("body").toArray()) {
            if (script.toObject().value("source").toString().startsWith(QStringLiteral("var counter = 0;")))
                mainUrl = script.toObject().value("name").toString();
        }
        QVERIFY2(mainUrl.endsWith(QStringLiteral("/main.js")), QJsonDocument(scripts).toJson());
        const QJsonObject set = client.request(
            "setbreakpoint",
            {{"type", "script"}, {"target", "main.js"}, {"line", DebugWebApp::TickTitleLine}, {"enabled", true}});
        QVERIFY2(set.value("success").toBool(), QJsonDocument(set).toJson());
        const int breakpoint = set.value("body").toObject().value("breakpoint").toInt();

        // The break: the page stands still while the debugger looks at it.
        const QJsonObject breakBody = client.event(QStringLiteral("break")).value("body").toObject();
        QCOMPARE(breakBody.value("breakpoints").toArray(), QJsonArray({breakpoint}));
        QCOMPARE(breakBody.value("sourceLine").toInt(), DebugWebApp::TickTitleLine);
        QCOMPARE(breakBody.value("script").toObject().value("name").toString(), mainUrl);
        const int ticksAtBreak = pageTicks(program);
        const QJsonObject frames = client.request("backtrace", {{"inlineRefs", true}});
        QCOMPARE(frames.value("body").toObject().value("frames").toArray().at(0).toObject().value("func")
                     .toObject().value("name").toString(),
                 QStringLiteral("tick"));

        // Evaluating in the frame sees tick's local and the counter it has just
        // counted; an assignment changes what the page shows next.
        const QJsonObject seen = client.request("evaluate", {{"expression", "label + counter"}, {"frame", 0}});
        QCOMPARE(seen.value("body").toObject().value("value").toString(),
                 QStringLiteral("tick %1").arg(ticksAtBreak + 1));
        const QJsonObject set500 = client.request("evaluate", {{"expression", "counter = 500"}, {"frame", 0}});
        QVERIFY2(set500.value("success").toBool(), QJsonDocument(set500).toJson());
        QCOMPARE(pageTicks(program), ticksAtBreak);
        QVERIFY(!reloadEnabled(program));

        // The global scope lists every global as the client shows it, and the
        // app's array of 1,000 shows all its elements.
        int global = -1;
        for (const QJsonValue &scope :
             frames.value("body").toObject().value("frames").toArray().at(0).toObject().value("scopes").toArray()) {
            if (scope.toObject().value("type").toInt() == 0)
                global = scope.toObject().value("index").toInt();
        }
        const QJsonObject scope =
            client.request("scope", {{"frameNumber", 0}, {"number", global}, {"inlineRefs", true}});
        QStringList globals;
        for (const LegacyDebugClient::Property &variable : client.properties(
                 scope.value("body").toObject().value("object").toObject(), scope.value("refs").toArray()))
            globals.append(variable.name.toString());
        QVERIFY2(globals.contains(QStringLiteral("numbers")) && globals.contains(QStringLiteral("counter")),
                 qPrintable(globals.join(',')));
        const QJsonObject numbers =
            client.request("evaluate", {{"expression", "numbers"}, {"frame", 0}, {"inlineRefs", true}});
        QCOMPARE(LegacyDebugClient::arrayLength(
                     client.properties(numbers.value("body").toObject(), numbers.value("refs").toArray())),
                 1000);

        // Run on without the breakpoint: the page counts on from the new value.
        QVERIFY(client.request("clearbreakpoint", {{"breakpoint", breakpoint}}).value("success").toBool());
        QVERIFY(client.request("continue").value("running").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(pageTicks(program) > 502, LegacyDebugClient::WaitMs);

        client.sendV8("{\"command\":\"detach\"}");
        QCOMPARE(client.reply(QStringLiteral("detach")), QJsonObject({{"command", "detach"}, {"result", 0}}));
        QVERIFY2(client.error().isEmpty(), client.error());
    }));

    // Remote mode ends with the detach; the page runs on.
    QTRY_VERIFY_WITH_TIMEOUT(reloadEnabled(program), LegacyDebugClient::WaitMs);
    QVERIFY(!remoteMode(program));
    QVERIFY(pageTicks(program) > 502);
    QVERIFY(runsOn(program));
}

void tst_JourneyRemoteDebug::openDuringBreakWaitsUntilDebuggerLeaves()
{
    const QString first = DebugWebApp::write(m_dir->filePath(QStringLiteral("first")), false);
    const QString second = DebugWebApp::write(m_dir->filePath(QStringLiteral("second")), false);
    QFile secondPage(m_dir->filePath(QStringLiteral("second/index.html")));
    QVERIFY(secondPage.open(QIODevice::WriteOnly));
    secondPage.write("<html><head><title>tick 0</title><script src=\"main.js\"></script></head><body>second</body></html>");
    secondPage.close();

    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(first));
    QTRY_VERIFY_WITH_TIMEOUT(pageTicks(program) > 2, LegacyDebugClient::WaitMs);
    const quint16 port = program.panel()->debugAgent()->chromeServer()->serverPort();

    QVERIFY(runLegacyDebugger([&](LegacyDebugClient &client) {
        QVERIFY(!attachAndBreak(client, port).isEmpty());
        // The user opens another app while the page stands at the break: the
        // open waits, the page stays where it stopped.
        const int ticksAtBreak = pageTicks(program);
        QVERIFY(onProgramThread([&program, second] {
            program.dialogs().pushFiles({second});
            program.pressShortcut(Qt::Key_F3, Qt::ControlModifier);
            return true;
        }));
        QVERIFY(client.request("backtrace", {{"inlineRefs", true}}).value("success").toBool());
        QCOMPARE(pageTicks(program), ticksAtBreak);
        QVERIFY(!reloadEnabled(program));
        // The debugger goes away without a detach.
        client.socket().abort();
    }));

    // The page is let go, the session ends and the open that waited shows the other app.
    QTRY_COMPARE_WITH_TIMEOUT(program.evaluate(QStringLiteral("document.body.textContent")).toString(),
                              QStringLiteral("second"), LegacyDebugClient::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(reloadEnabled(program), LegacyDebugClient::WaitMs);
    QVERIFY(!remoteMode(program));
    QTRY_VERIFY_WITH_TIMEOUT(pageTicks(program) > 2, LegacyDebugClient::WaitMs);

    // A new session debugs the app now shown.
    QVERIFY(runLegacyDebugger([&](LegacyDebugClient &client) {
        QVERIFY(!attachAndBreak(client, port).isEmpty());
        const QJsonObject seen =
            client.request("evaluate", {{"expression", "document.body.textContent + ' ' + label"}, {"frame", 0}});
        QCOMPARE(seen.value("body").toObject().value("value").toString(), QStringLiteral("second tick "));
        QVERIFY(!reloadEnabled(program));
        QCOMPARE(detach(client), 0);
    }));
    QTRY_VERIFY_WITH_TIMEOUT(reloadEnabled(program), LegacyDebugClient::WaitMs);
    QVERIFY(runsOn(program));
}

void tst_JourneyRemoteDebug::debuggerAttachesAgainAfterDetach()
{
    const QString app = DebugWebApp::write(m_dir->filePath(QStringLiteral("app")), false);
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(app));
    QTRY_VERIFY_WITH_TIMEOUT(pageTicks(program) > 2, LegacyDebugClient::WaitMs);
    const quint16 port = program.panel()->debugAgent()->chromeServer()->serverPort();

    // The developer debugs, detaches, edits nothing and debugs the same page again.
    for (int session = 0; session < 2; ++session) {
        QVERIFY(runLegacyDebugger([&](LegacyDebugClient &client) {
            QCOMPARE(attachAndBreak(client, port).value("sourceLine").toInt(), DebugWebApp::TickTitleLine);
            QVERIFY(!reloadEnabled(program));
            QCOMPARE(detach(client), 0);
        }));
        QTRY_VERIFY_WITH_TIMEOUT(reloadEnabled(program), LegacyDebugClient::WaitMs);
        QVERIFY(runsOn(program));
    }

    // The panel's Debugger button shows the engine's own inspector again, not the back end.
    QTest::mouseClick(program.panel()->webInspectorButton, Qt::LeftButton);
    ParentInspector *inspector = program.panel()->inspectorWindow();
    QTRY_VERIFY_WITH_TIMEOUT(inspector->isVisible(), LegacyDebugClient::WaitMs);
    QWebView *frontend = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((frontend = inspector->findChild<QWebView *>()) && !frontend->url().isEmpty(),
                             LegacyDebugClient::WaitMs);
    QCOMPARE(frontend->url().scheme(), QStringLiteral("qrc"));
    QVERIFY2(frontend->url() != ParentInspector::remoteFrontendUrl(), qPrintable(frontend->url().toString()));
}

void tst_JourneyRemoteDebug::debuggerFollowsTheSourceFolderAndEvaluatedCode()
{
    // The developer's app evaluates code when the page is clicked; the
    // developer knows main.js by its place in the app's source folder.
    const QString app = DebugWebApp::write(m_dir->filePath(QStringLiteral("app")), false);
    QFile page(m_dir->filePath(QStringLiteral("app/index.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>tick 0</title><script src=\"main.js\"></script><script>"
               "document.addEventListener('click', function () {"
               " eval('window.pressed = 1;\\ndebugger;\\nwindow.pressed = 2;'); });"
               "</script></head><body>debugged</body></html>");
    page.close();
    const QString sourceUrl = QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("app/main.js"))).toString();

    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(app));
    QTRY_VERIFY_WITH_TIMEOUT(pageTicks(program) > 2, LegacyDebugClient::WaitMs);
    const quint16 port = program.panel()->debugAgent()->chromeServer()->serverPort();
    std::atomic<bool> clicked{false};

    QVERIFY(runLegacyDebugger([&](LegacyDebugClient &client) {
        QVERIFY(client.connectTo(port));
        client.sendV8("{\"command\":\"attach\"}");
        QCOMPARE(client.reply(QStringLiteral("attach")).value("result").toInt(-1), 0);
        client.request("scripts", {{"types", 4}, {"includeSource", true}});

        // A breakpoint by the source folder's URL stops the app's running copy.
        const QJsonObject set = client.request(
            "setbreakpoint", {{"type", "script"}, {"target", sourceUrl}, {"line", DebugWebApp::TickTitleLine}});
        QVERIFY2(set.value("success").toBool(), QJsonDocument(set).toJson());
        const int breakpoint = set.value("body").toObject().value("breakpoint").toInt();
        QCOMPARE(client.event(QStringLiteral("break")).value("body").toObject().value("breakpoints").toArray(),
                 QJsonArray({breakpoint}));
        QVERIFY(client.request("clearbreakpoint", {{"breakpoint", breakpoint}}).value("success").toBool());
        QVERIFY(client.request("continue").value("running").toBool());

        // The user clicks the page: it stops in the code it evaluates, and
        // the debugger shows where. (The click returns only once the page
        // runs on, so it is not waited for here.)
        QMetaObject::invokeMethod(
            qApp, [&program, &clicked] { clicked = program.clickPage(QPoint(10, 10)); }, Qt::QueuedConnection);
        const QJsonObject breakBody = client.event(QStringLiteral("break")).value("body").toObject();
        QCOMPARE(breakBody.value("sourceLine").toInt(), 1);
        QVERIFY(breakBody.value("script").toObject().value("id").toInt() > 0);
        const QJsonObject frames = client.request("backtrace", {{"inlineRefs", true}});
        QCOMPARE(frames.value("body").toObject().value("frames").toArray().at(0).toObject()
                     .value("sourceLineText").toString(),
                 QStringLiteral("debugger;"));

        // Run on: the evaluated code finishes and the app counts again.
        QVERIFY(client.request("continue").value("running").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(onProgramThread([&program] { return program.evaluate("window.pressed").toInt(); }),
                                  2, LegacyDebugClient::WaitMs);
        QVERIFY(clicked);
        QVERIFY2(client.error().isEmpty(), client.error());
        QCOMPARE(detach(client), 0);
    }));
    QTRY_VERIFY_WITH_TIMEOUT(reloadEnabled(program), LegacyDebugClient::WaitMs);
    QVERIFY(runsOn(program));
}

void tst_JourneyRemoteDebug::pauseOfAnAppThatWaitsForATap()
{
    // An app that runs no script until the user taps it.
    const QString folder = m_dir->filePath(QStringLiteral("taps"));
    QVERIFY(QDir().mkpath(folder));
    QFile config(folder + QStringLiteral("/config.xml"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<widget xmlns=\"http://www.w3.org/ns/widgets\" id=\"taps\" version=\"1.0\">\n"
                 "  <name>Taps</name>\n  <content src=\"index.html\"/>\n</widget>\n");
    config.close();
    QFile page(folder + QStringLiteral("/index.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>taps 0</title><script src=\"main.js\"></script></head><body>tap me</body></html>");
    page.close();
    QFile script(folder + QStringLiteral("/main.js"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("var taps = 0;\n"
                 "function tapped() {\n"
                 "    taps = taps + 1;\n"
                 "    document.title = \"taps \" + taps;\n"
                 "}\n"
                 "document.addEventListener(\"click\", tapped);\n");
    script.close();

    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(config.fileName()));
    const auto title = [&program] {
        return onProgramThread([&program] { return program.pageView()->page()->mainFrame()->title(); });
    };
    QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("taps 0"), LegacyDebugClient::WaitMs);
    const quint16 port = program.panel()->debugAgent()->chromeServer()->serverPort();
    std::atomic<bool> tapped{false};

    QVERIFY(runLegacyDebugger([&](LegacyDebugClient &client) {
        QVERIFY(client.connectTo(port));
        client.sendV8("{\"command\":\"attach\"}");
        QCOMPARE(client.reply(QStringLiteral("attach")).value("result").toInt(-1), 0);

        // The developer presses Pause while the app waits: the debugger is
        // answered at once, the app still running, without any other stop.
        const QJsonObject suspend = client.request("suspend");
        QVERIFY2(suspend.value("success").toBool(), QJsonDocument(suspend).toJson());
        QVERIFY(suspend.value("running").toBool(false));
        QVERIFY(!onProgramThread([&program] { return program.panel()->debugAgent()->isPaused(); }));

        // As the real clients do, it asks for the frames at once: they come
        // when the app stops, at the user's tap, and tell the stop.
        const int backtrace = client.sendDebuggerCommand("backtrace", {{"inlineRefs", true}});
        QVERIFY(client.response(backtrace, 500).isEmpty());
        QMetaObject::invokeMethod(
            qApp, [&program, &tapped] { tapped = program.clickPage(QPoint(10, 10)); }, Qt::QueuedConnection);
        const QJsonObject frames = client.response(backtrace);
        QVERIFY2(frames.value("success").toBool() && !frames.value("running").toBool(true),
                 QJsonDocument(frames).toJson());
        const QJsonObject top = frames.value("body").toObject().value("frames").toArray().at(0).toObject();
        QCOMPARE(top.value("func").toObject().value("name").toString(), QStringLiteral("tapped"));
        QCOMPARE(top.value("line").toInt(), 2);
        QVERIFY(title() == QStringLiteral("taps 0"));

        // Run on: the tap is counted, and the stop was told once.
        QVERIFY(client.request("continue").value("running").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("taps 1"), LegacyDebugClient::WaitMs);
        QVERIFY(client.request("version").value("running").toBool());
        for (const LegacyDebugClient::Message &message : client.aside())
            QVERIFY2(message.body.value("data").toObject().value("type").toString() != QLatin1String("event"),
                     QJsonDocument(message.body).toJson());
        QVERIFY2(client.error().isEmpty(), client.error());
        QCOMPARE(detach(client), 0);
    }));
    QVERIFY(tapped);
    QTRY_VERIFY_WITH_TIMEOUT(reloadEnabled(program), LegacyDebugClient::WaitMs);
}

void tst_JourneyRemoteDebug::evaluationsAreNoScriptsOfTheApp()
{
    const QString app = DebugWebApp::write(m_dir->filePath(QStringLiteral("app")), false);
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(app));
    QTRY_VERIFY_WITH_TIMEOUT(pageTicks(program) > 2, LegacyDebugClient::WaitMs);
    const quint16 port = program.panel()->debugAgent()->chromeServer()->serverPort();

    QVERIFY(runLegacyDebugger([&](LegacyDebugClient &client) {
        const auto scriptIds = [&client] {
            QList<int> ids;
            for (const QJsonValue &script :
                 client.request("scripts", {{"types", 4}, {"includeSource", false}}).value("body").toArray())
                ids.append(script.toObject().value("id").toInt());
            return ids;
        };
        // The developer breaks in the app and evaluates what the debugger
        // shows: values, objects and arrays in the frame and globally, and
        // the page's own code from the running app.
        const int breakpoint = attachAndBreak(client, port).value("breakpoints").toArray().at(0).toInt(-1);
        QVERIFY(breakpoint >= 0);
        const QList<int> before = scriptIds();
        QCOMPARE(before.size(), 1);
        client.request("backtrace", {{"inlineRefs", true}});
        for (const char *expression : {"counter + 1", "nested", "numbers", "({list: nested, f: add})"}) {
            for (const bool global : {false, true}) {
                QJsonObject arguments{{"expression", expression}, {"inlineRefs", true}};
                arguments.insert(global ? QStringLiteral("global") : QStringLiteral("frame"),
                                 global ? QJsonValue(true) : QJsonValue(0));
                const QJsonObject value = client.request("evaluate", arguments);
                QVERIFY2(value.value("success").toBool(), QJsonDocument(value).toJson());
                client.properties(value.value("body").toObject(), value.value("refs").toArray());
            }
        }
        QCOMPARE(scriptIds(), before);
        QVERIFY(client.request("clearbreakpoint", {{"breakpoint", breakpoint}}).value("success").toBool());
        QVERIFY(client.request("continue").value("running").toBool());
        for (int i = 0; i < 3; ++i) {
            client.sendV8("{\"command\":\"evaluate_javascript\",\"data\":\"document.title = 'evaluated';\"}");
            QVERIFY(client.request("evaluate", {{"expression", "counter"}, {"global", true}}).value("success").toBool());
        }

        // None of it is told of or listed as a script of the app.
        QCOMPARE(scriptIds(), before);
        for (const LegacyDebugClient::Message &message : client.aside())
            QVERIFY2(message.body.value("data").toObject().value("event").toString() != QLatin1String("afterCompile"),
                     QJsonDocument(message.body).toJson());
        QVERIFY2(client.error().isEmpty(), client.error());
        QCOMPARE(detach(client), 0);
    }));
}

JOURNEY_MAIN(tst_JourneyRemoteDebug)
#include "tst_journey_remotedebug.moc"
