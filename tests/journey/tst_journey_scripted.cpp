#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"
#include "tests/journey/TouchJourney.h"

#include "tests/common/HttpFixture.h"
#include "runtime/BrinWidgetManager.h"

#include <QTemporaryDir>
#include <QWebView>
#include <QtTest>

using namespace PhoneJourney;

// A page's own script that goes to another page of the app after a tap (or OK
// on a non-touch phone) stays in the app's view, as a link there does, and a
// frame whose address a tap changes stays in its frame; a script that goes
// to a web address, and a link there, open the address in the browser view.
class tst_JourneyScripted : public QObject
{
    Q_OBJECT

private slots:
    void scriptedNavigationAfterTap();

private:
    // Closes the browser view as its user does: the close button on a touch
    // phone, the left soft key ("Close") on a non-touch one.
};

void tst_JourneyScripted::scriptedNavigationAfterTap()
{
    HttpFixture server;
    QVERIFY(server.listen());
    server.setResponse("/away.html", "<html><head><title>away</title></head><body>away</body></html>");
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(
        writeApp(folder.filePath(QStringLiteral("app")), true, server.url(QStringLiteral("/away.html")).toString())));

    // The first device is a touch-and-type phone; then a non-touch one.
    for (const QString &device : {QStringLiteral("Touch and Type"), QStringLiteral("Non touch")}) {
        QVERIFY(chooseDevice(program, device, QStringLiteral("240x320")));
        QWebView *appView = program.pageView();

        QVERIFY2(followElement(program, QStringLiteral("next")), qPrintable(device));
        QCOMPARE(pageTitle(program), QStringLiteral("page2"));
        QCOMPARE(program.pageView(), appView);

        QVERIFY(goBack(program));
        QCOMPARE(pageTitle(program), QStringLiteral("index"));
        QCOMPARE(program.pageView(), appView);

        // A frame of the page that changes its address after a tap stays
        // in its frame; the page around it stays too.
        QVERIFY(activateElement(program, QStringLiteral("swap")));
        QTRY_COMPARE(program.evaluate(QStringLiteral("frames[0].location.search")).toString(),
                     QStringLiteral("?swapped"));
        QCOMPARE(pageTitle(program), QStringLiteral("index"));
        QCOMPARE(program.pageView(), appView);

        for (const QString &id : {QStringLiteral("goAway"), QStringLiteral("away")}) {
            server.clearRequests();
            QVERIFY(activateElement(program, id));
            QTRY_VERIFY2(program.pageView() != appView, qPrintable(device + QLatin1Char(' ') + id));
            QVERIFY(program.waitForPage());
            QCOMPARE(pageTitle(program), QStringLiteral("away"));
            // The address is asked about first, then shown.
            const QList<HttpFixtureRequest> requests = server.requestsFor("/away.html");
            QCOMPARE(requests.size(), 2);
            QCOMPARE(requests.at(0).method, QByteArray("HEAD"));

            QVERIFY(closeBrowser(program));
            QTRY_COMPARE(program.pageView(), appView);
            QCOMPARE(pageTitle(program), QStringLiteral("index"));
        }
        QVERIFY(!BrinWidgetManager::instance()->isDefaultPageOpened());
    }
}

JOURNEY_MAIN(tst_JourneyScripted)
#include "tst_journey_scripted.moc"
