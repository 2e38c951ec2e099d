#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "tests/common/HttpFixture.h"
#include "views/TorvalineMessageBox.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace PhoneJourney;

// A platform app from a URL starts on a touch-and-type phone with its forms:
// its confirm asks in the phone.
class tst_JourneyUrlApp : public QObject
{
    Q_OBJECT

private slots:
    void firstDeviceOfAUrlApp();
};

void tst_JourneyUrlApp::firstDeviceOfAUrlApp()
{
    QTemporaryDir folder;
    const QString config = writeApp(folder.filePath(QStringLiteral("app")), true);
    HttpFixture server;
    QVERIFY(server.listen());
    QFile index(folder.filePath(QStringLiteral("app/index.html")));
    QVERIFY(index.open(QIODevice::ReadOnly));
    server.setResponse("/index.html", index.readAll());

    JourneyFixture program;
    QVERIFY(program.start({QStringLiteral("-f"), config, QStringLiteral("-url"),
                           server.url(QStringLiteral("/index.html")).toString()}));
    QVERIFY(program.waitForPage());
    QCOMPARE(skinName(program), QStringLiteral("vesk_240x320_tt.skin"));

    QString title;
    whenBoxShows(program, [&](TorvalineMessageBox *box) {
        title = boxTitle(box);
        clickBoxButton(box, "m_pushButtonLeft");
    });
    QVERIFY(program.clickPage(elementCentre(program, QStringLiteral("confirm"))));
    QTRY_COMPARE(pageTitle(program), QStringLiteral("confirm:true"));
    QCOMPARE(title, QStringLiteral("confirm"));
    // The page came with the phone's user agent.
    QCOMPARE(server.requestsFor("/index.html").first().header("User-Agent"),
             program.evaluate(QStringLiteral("navigator.userAgent")).toString().toUtf8());
}

JOURNEY_MAIN(tst_JourneyUrlApp)
#include "tst_journey_urlapp.moc"
