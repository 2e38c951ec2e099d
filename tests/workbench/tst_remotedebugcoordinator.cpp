/*
 * Puts a coordinator between a real DebugAgent and a fake panel and checks which panel calls
 * follow from which debugger event, in exact order. Tests emit the agent's signals or call the
 * coordinator directly, then compare the fake's log. The start, end and grace-time paths finish in
 * the event loop, so those checks poll. Two users can hold remote mode, a debugger and a browser
 * inspector, and several tests check that one leaving does not end it for the other.
 */
#include "engine/debugger/DebugAgent.h"
#include "workbench/RemoteDebugCoordinator.h"
#include "workbench/RemoteDebugHost.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A panel that keeps the two modes and records what it is asked to do.
class FakeHost : public RemoteDebugHost
{
public:
    // The defaults are a local panel with an app open and no debugger, so a test changes only what
    // it is about.
    bool remote = false;
    bool connected = false;
    bool openApp = true;
    QString manifest = QStringLiteral("/apps/demo/config.xml");
    bool locked = false;
    // One entry per recorded call, in order. Flags are written as numbers, so
    // setRemoteDebugging(true) becomes "remote:1".
    QStringList calls;

    bool isRemoteDebugging() const override { return remote; }
    void setRemoteDebugging(bool on) override
    {
        remote = on;
        calls << QStringLiteral("remote:%1").arg(on);
    }
    bool isDebuggerConnected() const override { return connected; }
    void setDebuggerConnected(bool on) override
    {
        connected = on;
        calls << QStringLiteral("connected:%1").arg(on);
    }
    bool hasOpenApp() const override { return openApp; }
    QString manifestPath() const override { return manifest; }
    void updateWebInspector() override { calls << QStringLiteral("inspector"); }
    void updateTools() override { calls << QStringLiteral("tools"); }
    void closeInspectorWindow() override { calls << QStringLiteral("close"); }
    // Kept as state but not logged, so locking never shows up in an expected list of calls.
    void setInputLocked(bool on) override { locked = on; }
};

} // namespace

class tst_RemoteDebugCoordinator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void manifestUrls_data();
    void manifestUrls();
    void startNeedsAnOpenApp();
    void startAnnouncesALoadedBackEnd();
    void sessionEntersAndLeavesRemoteMode();
    void leavingWithoutRemoteModeChangesNothing();
    void browserInspectorKeepsRemoteMode();
    void browserInspectorGraceEndsRemoteMode();
    void browserInspectorBackInTime();
    void pauseLocksUntilTheDebuggerGoes();

private:
    QNetworkAccessManager *m_network = nullptr;
    DebugAgent *m_agent = nullptr;
    FakeHost m_host;
};

void tst_RemoteDebugCoordinator::init()
{
    m_network = new QNetworkAccessManager;
    // Servers on any free port.
    m_agent = new DebugAgent(m_network, 0, 0);
    // Assigning a new object resets the flags and empties the log left by the previous test.
    m_host = FakeHost();
}

void tst_RemoteDebugCoordinator::cleanup()
{
    // The agent goes before the network manager it was given. Each test's coordinator is a local
    // variable and is gone by now.
    delete m_agent;
    delete m_network;
}

void tst_RemoteDebugCoordinator::manifestUrls_data()
{
    QTest::addColumn<QString>("manifest");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("tabUrl");

    QTest::newRow("plain path") << "/apps/demo/config.xml" << "file:///apps/demo/config.xml"
                                << "file:///apps/demo/config.xml";
    // QUrl::toString() shows a space decoded, so the expected text has a plain space and not %20.
    QTest::newRow("path with a space") << "/apps/my demo/config.xml" << "file:///apps/my demo/config.xml"
                                       << "file:///apps/my demo/config.xml";
    QTest::newRow("file URL") << "file:///apps/demo/config.xml" << "file:///apps/demo/config.xml"
                              << "file:///apps/demo/config.xml";
    // QUrl lowers the case of the scheme, but the tab keeps the manifest's text as it was given.
    // That is why the two columns differ here.
    QTest::newRow("file URL in capitals") << "FILE:///apps/demo/config.xml" << "file:///apps/demo/config.xml"
                                          << "FILE:///apps/demo/config.xml";
}

void tst_RemoteDebugCoordinator::manifestUrls()
{
    QFETCH(QString, manifest);
    QFETCH(QString, url);
    QFETCH(QString, tabUrl);

    QCOMPARE(RemoteDebugCoordinator::manifestUrl(manifest).toString(), url);
    m_host.manifest = manifest;
    RemoteDebugCoordinator coordinator(m_agent, &m_host);
    // The coordinator answers this signal directly, so the tabs can be read on the next line
    // without running the event loop.
    emit m_agent->listTabsRequested();
    const DebugTabMap expected{{RemoteDebugCoordinator::TabId, tabUrl}};
    QCOMPARE(m_agent->tabs(), expected);
}

void tst_RemoteDebugCoordinator::startNeedsAnOpenApp()
{
    RemoteDebugCoordinator coordinator(m_agent, &m_host);
    m_host.openApp = false;
    // Leaves a start pending. The refusal has to clear it again, or the agent would go on looking
    // as if a debugger were on its way.
    m_agent->requestDebuggerStart();
    emit m_agent->startDebuggerRequested(QStringLiteral("ws://127.0.0.1:1/devtools"));
    QVERIFY(!m_agent->isDebuggerStartRequested());
    QVERIFY(!m_agent->isDebuggerStarted());
    QVERIFY(!m_host.remote);
    QVERIFY(m_host.calls.isEmpty());
}

void tst_RemoteDebugCoordinator::startAnnouncesALoadedBackEnd()
{
    RemoteDebugCoordinator coordinator(m_agent, &m_host);
    emit m_agent->startDebuggerRequested(QString());
    QVERIFY(m_agent->isDebuggerStarted());
    QCOMPARE(m_agent->tabId(), RemoteDebugCoordinator::TabId);
    QCOMPARE(m_agent->tabUrl(), QStringLiteral("file:///apps/demo/config.xml"));
    // The mode changes before the inspector is updated, since the inspector picks its front end by
    // the mode.
    QCOMPARE(m_host.calls, (QStringList{"remote:1", "inspector"}));
    // Remote mode waits for the back end's attach.
    QVERIFY(!m_host.connected);
}

void tst_RemoteDebugCoordinator::sessionEntersAndLeavesRemoteMode()
{
    RemoteDebugCoordinator coordinator(m_agent, &m_host);
    emit m_agent->startDebuggerRequested(QString());
    // Drops the calls made by the start, so the next comparison sees those of the attach alone.
    m_host.calls.clear();

    // Both arrive from inside the back-end page's script: handled later.
    m_agent->debuggerSessionStarted();
    QVERIFY(!m_host.connected);
    // The check before this one proves that nothing happened inside the call; this one runs the
    // event loop until the queued step has.
    QTRY_VERIFY(m_host.connected);
    QCOMPARE(m_host.calls, (QStringList{"connected:1", "tools", "inspector"}));

    m_host.calls.clear();
    m_agent->debuggerSessionEnded();
    QTRY_VERIFY(!m_host.connected);
    QVERIFY(!m_host.remote);
    // Both flags are off before the inspector is updated, so it is already local by then, and the
    // tools are refreshed last from the final state.
    QCOMPARE(m_host.calls, (QStringList{"connected:0", "remote:0", "close", "inspector", "tools"}));
}

void tst_RemoteDebugCoordinator::leavingWithoutRemoteModeChangesNothing()
{
    RemoteDebugCoordinator coordinator(m_agent, &m_host);
    // The host is not in remote mode, so entering is ignored, and leaving then has nothing to
    // undo.
    coordinator.enterRemoteDebugging();
    coordinator.leaveRemoteDebugging();
    QVERIFY(m_host.calls.isEmpty());
}

void tst_RemoteDebugCoordinator::browserInspectorKeepsRemoteMode()
{
    RemoteDebugCoordinator coordinator(m_agent, &m_host);
    coordinator.browserInspectorAttached();
    QVERIFY(coordinator.isBrowserInspectorAttached());
    QCOMPARE(m_host.calls, (QStringList{"remote:1", "inspector"}));

    // A debugger comes and goes meanwhile: the browser inspector still goes
    // through the back-end page, which stays.
    coordinator.enterRemoteDebugging();
    m_host.calls.clear();
    coordinator.leaveRemoteDebugging();
    QVERIFY(m_host.remote);
    // Compared with a normal end, "remote:0", "close" and "inspector" are absent: the debugger is
    // gone, but the browser inspector still holds the back-end page.
    QCOMPARE(m_host.calls, (QStringList{"connected:0", "tools"}));
}

void tst_RemoteDebugCoordinator::browserInspectorGraceEndsRemoteMode()
{
    RemoteDebugCoordinator coordinator(m_agent, &m_host);
    coordinator.setBrowserInspectorGrace(10);
    coordinator.browserInspectorAttached();
    coordinator.browserInspectorDetached();
    QVERIFY(coordinator.isBrowserInspectorGraceRunning());
    // Detaching only starts the grace time. Remote mode lasts until the 10 ms are over.
    QVERIFY(m_host.remote);
    QTRY_VERIFY(!m_host.remote);
    // The inspector is updated after the mode has gone back, so it returns to the local front end.
    QCOMPARE(m_host.calls.last(), QStringLiteral("inspector"));
}

void tst_RemoteDebugCoordinator::browserInspectorBackInTime()
{
    RemoteDebugCoordinator coordinator(m_agent, &m_host);
    coordinator.setBrowserInspectorGrace(50);
    coordinator.browserInspectorAttached();
    coordinator.browserInspectorDetached();
    // Coming back within the 50 ms stops the timer, so remote mode is never left.
    coordinator.browserInspectorAttached();
    QVERIFY(!coordinator.isBrowserInspectorGraceRunning());

    // A debugger that is being started keeps the back-end page as well.
    coordinator.browserInspectorDetached();
    m_agent->requestDebuggerStart();
    // The grace time runs out here, yet the pending debugger start keeps remote mode on.
    QTRY_VERIFY(!coordinator.isBrowserInspectorGraceRunning());
    QVERIFY(m_host.remote);
}

void tst_RemoteDebugCoordinator::pauseLocksUntilTheDebuggerGoes()
{
    RemoteDebugCoordinator coordinator(m_agent, &m_host);
    coordinator.pauseReported();
    QVERIFY(m_host.locked);
    // The disconnect is what unlocks the input, both after a pause reported directly and after one
    // that came through the agent.
    emit m_agent->debuggerDisconnected();
    QVERIFY(!m_host.locked);
    // A framed back end's break reaches the coordinator through the agent.
    emit m_agent->framedBackendPaused();
    QVERIFY(m_host.locked);
    emit m_agent->debuggerDisconnected();
    QVERIFY(!m_host.locked);
}

QTEST_GUILESS_MAIN(tst_RemoteDebugCoordinator)
#include "tst_remotedebugcoordinator.moc"
