/*
 * Builds a DebugAgent with no peer connected and checks what it then holds: two servers, four
 * empty connection pointers, the state of tab and debugger, and the queues for the front ends.
 * Each test makes its own agent on the stack, so none starts with what another recorded.
 */
#include "engine/debugger/ChromeServer.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpServer.h"

#include <QNetworkAccessManager>
#include <QtTest>

// The agent's shared state without any connection.
class tst_DebugAgent : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty();
    void slotsWithoutConnectionsOnlyRecord();
    void tabsListedKeepsItsOwnCopy();
    void jsObjectMapHoldsTheTwoServers();
    void queuesDropTheirOldestBeyondTheLimit();

private:
    QNetworkAccessManager m_nam;
};

void tst_DebugAgent::startsEmpty()
{
    DebugAgent agent(&m_nam, 0, 0);
    // The servers are children of the agent, so Qt deletes them with it.
    QCOMPARE(agent.httpServer()->parent(), &agent);
    QCOMPARE(agent.chromeServer()->parent(), &agent);
    QVERIFY(!agent.chromeFrontend() && !agent.chromeBackend() && !agent.httpFrontend() && !agent.httpBackend());
    QVERIFY(!agent.isTabLaunchRequested() && !agent.isNewTabConnected());
    QVERIFY(!agent.isDebuggerStartRequested() && !agent.isDebuggerStarted());
    QVERIFY(agent.tabs().isEmpty());
}

void tst_DebugAgent::slotsWithoutConnectionsOnlyRecord()
{
    DebugAgent agent(&m_nam, 0, 0);
    // No back end is connected, so these two calls have nobody to reach and must simply return.
    agent.detachDebugger();
    agent.chromeBackendConnected();
    agent.debuggerStopped(1, QStringLiteral("u"));
    agent.debuggerStarted(5, QStringLiteral("u"));
    QCOMPARE(agent.tabId(), 5L);
    QCOMPARE(agent.tabUrl(), QStringLiteral("u"));
    QVERIFY(agent.isDebuggerStarted());
    // A launched tab replaces both recorded values: 5 and "u" become 6 and "v".
    agent.tabLaunched(6, QStringLiteral("v"));
    QCOMPARE(agent.tabId(), 6L);
    QCOMPARE(agent.tabUrl(), QStringLiteral("v"));
}

void tst_DebugAgent::tabsListedKeepsItsOwnCopy()
{
    DebugAgent agent(&m_nam, 0, 0);
    DebugTabMap tabs{{1, QStringLiteral("a")}};
    agent.tabsListed(tabs);
    tabs.insert(2, QStringLiteral("b"));
    QCOMPARE(agent.tabs(), DebugTabMap({{1, QStringLiteral("a")}}));
}

void tst_DebugAgent::jsObjectMapHoldsTheTwoServers()
{
    DebugAgent agent(&m_nam, 0, 0);
    const QVariantMap map = agent.jsObjectMap();
    // QVariantMap sorts its keys, so this order is fixed.
    QCOMPARE(map.keys(), QStringList({QStringLiteral("_chromeConnection"), QStringLiteral("_inspectorConnection")}));
    QCOMPARE(map.value(QStringLiteral("_chromeConnection")).value<QObject *>(), agent.chromeServer());
    QCOMPARE(map.value(QStringLiteral("_inspectorConnection")).value<QObject *>(), agent.httpServer());
}

void tst_DebugAgent::queuesDropTheirOldestBeyondTheLimit()
{
    DebugAgent agent(&m_nam, 0, 0);
    // The bound is inclusive, so each queue gets one message more than it holds: "0" is dropped
    // and "1" becomes the first.
    for (int i = 0; i <= DebugAgent::MaxQueuedMessages; ++i) {
        agent.deliverToHttpFrontend(QByteArray::number(i));
        agent.deliverToChromeFrontend(QByteArray::number(i));
    }
    QCOMPARE(agent.toHttpFrontendQueue().size(), DebugAgent::MaxQueuedMessages);
    QCOMPARE(agent.toChromeFrontendQueue().size(), DebugAgent::MaxQueuedMessages);
    QCOMPARE(agent.toHttpFrontendQueue().first(), QByteArray("1"));
    QCOMPARE(agent.toChromeFrontendQueue().first(), QByteArray("1"));
}

QTEST_GUILESS_MAIN(tst_DebugAgent)
#include "tst_debugagent.moc"
