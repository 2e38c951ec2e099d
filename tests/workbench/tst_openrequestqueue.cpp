/*
 * Checks the order in which OpenRequestQueue runs its requests. A request made while none runs is
 * executed inside run(), which returns its result; one made from inside another waits until that
 * one has ended. The nested run() calls stand in for requests that arrive through a nested event
 * loop.
 */
#include "workbench/OpenRequestQueue.h"

#include <QStringList>
#include <QtTest>

class tst_OpenRequestQueue : public QObject
{
    Q_OBJECT

private slots:
    void runsAtOnceWithItsResult_data();
    void runsAtOnceWithItsResult();
    void requestsFromInsideWaitInOrder();
    void waitingRequestMayAskForAnother();
};

void tst_OpenRequestQueue::runsAtOnceWithItsResult_data()
{
    QTest::addColumn<bool>("result");
    QTest::newRow("opened") << true;
    QTest::newRow("failed") << false;
}

void tst_OpenRequestQueue::runsAtOnceWithItsResult()
{
    QFETCH(bool, result);
    OpenRequestQueue queue;
    bool ran = false;
    // Both results are tried, so a run() that returned a constant would fail one of the rows.
    QCOMPARE(queue.run([&] {
        ran = true;
        return result;
    }),
             result);
    QVERIFY(ran);
    QVERIFY(!queue.isRunning());
}

void tst_OpenRequestQueue::requestsFromInsideWaitInOrder()
{
    OpenRequestQueue queue;
    QStringList order;
    bool runningInside = false;
    QList<bool> waitingResults;
    int waitingInside = 0;
    const bool result = queue.run([&] {
        order << QStringLiteral("first begins");
        runningInside = queue.isRunning();
        // Arrive while the first one runs (from a nested event loop): they
        // wait, and their callers hear "true".
        waitingResults << queue.run([&] {
            order << QStringLiteral("second");
            // Its false must not show anywhere: the caller has already been told true.
            return false;
        });
        waitingResults << queue.run([&] {
            order << QStringLiteral("third");
            return true;
        });
        waitingInside = queue.waitingCount();
        order << QStringLiteral("first ends");
        return false;
    });
    QVERIFY(runningInside);
    QCOMPARE(waitingResults, (QList<bool>{true, true}));
    QCOMPARE(waitingInside, 2);
    // The first one's own result, not a waiting one's.
    QVERIFY(!result);
    // The waiting ones start after "first ends", in the order they came, and are done before the
    // outer run() returns.
    QCOMPARE(order, (QStringList{"first begins", "first ends", "second", "third"}));
    QCOMPARE(queue.waitingCount(), 0);
    QVERIFY(!queue.isRunning());
}

void tst_OpenRequestQueue::waitingRequestMayAskForAnother()
{
    OpenRequestQueue queue;
    QStringList order;
    queue.run([&] {
        queue.run([&] {
            order << QStringLiteral("second");
            // Asked for while a waiting request runs, so it has to be picked up in the same round,
            // with no further call from outside.
            queue.run([&] {
                order << QStringLiteral("third");
                return true;
            });
            return true;
        });
        return true;
    });
    QCOMPARE(order, (QStringList{"second", "third"}));
    QVERIFY(!queue.isRunning());
    // Once all have run, the next request runs at once again.
    bool ran = false;
    // The assignment yields true, which is also the request's result.
    queue.run([&] { return ran = true; });
    QVERIFY(ran);
}

QTEST_GUILESS_MAIN(tst_OpenRequestQueue)
#include "tst_openrequestqueue.moc"
