#include "runtime/BrinWidgetManager.h"
#include "widgets/ScriptedDialogs.h"
#include "workbench/MessageBoxRaiser.h"
#include "workbench/WebAppRequests.h"

#include <QStringList>
#include <QtTest>

// The one road of every request to open, reload or close an app, with the
// program's own model of the shown app.
class tst_WebAppRequests : public QObject
{
    Q_OBJECT

private slots:
    void outcomeIsReportedOneWay_data();
    void outcomeIsReportedOneWay();
    void requestsFromInsideWaitInOrder();
    void waitingRequestMayAskForAnother();

private:
    // A road whose requests change the model before they end.
    struct Road
    {
        ScriptedDialogs dialogs;
        BrinWidgetManager manager;
        MessageBoxRaiser boxes;
        WebAppRequests requests{nullptr, &manager, boxes, [] { return nullptr; }};
    };
};

void tst_WebAppRequests::outcomeIsReportedOneWay_data()
{
    QTest::addColumn<int>("kind");
    // Whoever asked hears the outcome (a later instance does).
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("result");
    // The box the user sees: its title and text, under it the reason.
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("stateKept");

    QTest::newRow("done") << int(WebAppRequests::Outcome::Done) << true << true << QString() << false;
    // A refusal is told once: to whoever asked, else in the panel's box.
    QTest::newRow("refused, told") << int(WebAppRequests::Outcome::Refused) << true << false << QString() << true;
    QTest::newRow("refused") << int(WebAppRequests::Outcome::Refused) << false << false << QStringLiteral("|why|")
                             << true;
    QTest::newRow("failed") << int(WebAppRequests::Outcome::Failed) << true << false
                            << QStringLiteral("Error|Invalid Web App|why") << true;
}

void tst_WebAppRequests::outcomeIsReportedOneWay()
{
    QFETCH(int, kind);
    QFETCH(bool, answered);
    QFETCH(bool, result);
    QFETCH(QString, box);
    QFETCH(bool, stateKept);

    Road road;
    const ScriptedDialogs &dialogs = road.dialogs;
    road.manager.setManifestPath(QStringLiteral("/apps/running/config.xml"));
    road.manager.setDefaultPageOpened(false);
    road.manager.setVeskApp(true);
    QStringList heard;
    const bool returned = road.requests.submit(
        "A request",
        [&] {
            // What a road sets on its way to an open.
            road.manager.setManifestPath(QStringLiteral("/apps/next/config.xml"));
            road.manager.setVeskApp(false);
            road.manager.setLaunchPath(QStringLiteral("http://127.0.0.1/"));
            return WebAppRequests::Outcome{WebAppRequests::Outcome::Kind(kind), QStringLiteral("why")};
        },
        answered ? WebAppRequests::Answer([&](const WebAppRequests::Outcome &outcome) {
            // The requester hears before the user is asked to read a box.
            heard << QStringLiteral("%1:%2:%3").arg(outcome.kind).arg(outcome.reason).arg(dialogs.requests().size());
        })
                 : WebAppRequests::Answer());

    QCOMPARE(returned, result);
    QCOMPARE(heard, answered ? QStringList{QStringLiteral("%1:why:0").arg(kind)} : QStringList());
    QStringList boxes;
    for (const DialogRequest &request : dialogs.requests())
        boxes << request.title + QLatin1Char('|') + request.text + QLatin1Char('|') + request.detail;
    QCOMPARE(boxes, box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(road.manager.manifestPath(), stateKept ? QStringLiteral("/apps/running/config.xml")
                                                     : QStringLiteral("/apps/next/config.xml"));
    QCOMPARE(road.manager.isVeskApp(), stateKept);
    QCOMPARE(road.manager.launchPath().isEmpty(), stateKept);
    QVERIFY(!road.manager.isDefaultPageOpened());
}

void tst_WebAppRequests::requestsFromInsideWaitInOrder()
{
    Road road;
    QStringList order;
    bool runningInside = false;
    QList<bool> waitingResults;
    int waitingInside = 0;
    const bool result = road.requests.submit("first", [&] {
        order << QStringLiteral("first begins");
        runningInside = road.requests.isRunning();
        // Arrive while the first one runs (from a nested event loop): they
        // wait, and their callers hear "true".
        waitingResults << road.requests.submit("second", [&] {
            order << QStringLiteral("second");
            return WebAppRequests::done();
        });
        waitingResults << road.requests.submit("third", [&] {
            order << QStringLiteral("third");
            return WebAppRequests::done();
        });
        waitingInside = road.requests.waitingCount();
        order << QStringLiteral("first ends");
        return WebAppRequests::refused(QString());
    });
    QVERIFY(runningInside);
    QCOMPARE(waitingResults, (QList<bool>{true, true}));
    QCOMPARE(waitingInside, 2);
    // The first one's own result, not a waiting one's.
    QVERIFY(!result);
    QCOMPARE(order, (QStringList{"first begins", "first ends", "second", "third"}));
    QCOMPARE(road.requests.waitingCount(), 0);
    QVERIFY(!road.requests.isRunning());
}

void tst_WebAppRequests::waitingRequestMayAskForAnother()
{
    Road road;
    QStringList order;
    road.requests.submit("first", [&] {
        road.requests.submit("second", [&] {
            order << QStringLiteral("second");
            road.requests.submit("third", [&] {
                order << QStringLiteral("third");
                return WebAppRequests::done();
            });
            return WebAppRequests::done();
        });
        order << QStringLiteral("first");
        return WebAppRequests::done();
    });
    QCOMPARE(order, (QStringList{"first", "second", "third"}));
}

QTEST_MAIN(tst_WebAppRequests)
#include "tst_webapprequests.moc"
