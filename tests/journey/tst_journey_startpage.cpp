#include "tests/journey/JourneyFixture.h"

#include <QtTest>

// The program started without an app shows its start page in the phone.
class tst_JourneyStartPage : public QObject
{
    Q_OBJECT

private slots:
    void startPageShows();
};

void tst_JourneyStartPage::startPageShows()
{
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QCOMPARE(program.evaluate(QStringLiteral("document.querySelector('h1').textContent")).toString(),
             QStringLiteral("Kordane"));
    QVERIFY(program.dialogs().requests().isEmpty());
}

JOURNEY_MAIN(tst_JourneyStartPage)
#include "tst_journey_startpage.moc"
