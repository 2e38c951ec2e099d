#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "runtime/BrinWidgetManager.h"
#include "views/TorvalineMessageBox.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace PhoneJourney;

// A page's alert and confirm on the first device of a platform app: they ask
// in the phone, OK answers true, and back cancels without closing the app.
class tst_JourneyQuestions : public QObject
{
    Q_OBJECT

private slots:
    void questionsLiveInThePhone();
};

void tst_JourneyQuestions::questionsLiveInThePhone()
{
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeApp(folder.filePath(QStringLiteral("app")), true)));
    // The first device of a platform app is a touch-and-type phone with its own skin.
    QCOMPARE(skinName(program), QStringLiteral("vesk_240x320_tt.skin"));

    QString title;
    QString text;
    whenBoxShows(program, [&](TorvalineMessageBox *box) {
        title = boxTitle(box);
        text = boxText(box);
        clickBoxButton(box, "m_pushButtonLeft");
    });
    QVERIFY(program.clickPage(elementCentre(program, QStringLiteral("confirm"))));
    QTRY_COMPARE(pageTitle(program), QStringLiteral("confirm:true"));
    QCOMPARE(title, QStringLiteral("confirm"));
    QVERIFY2(text.contains(QStringLiteral("Sure?")), qPrintable(text));

    whenBoxShows(program, [&](TorvalineMessageBox *box) {
        title = boxTitle(box);
        clickBoxButton(box, "m_pushButtonCenter");
    });
    QVERIFY(program.clickPage(elementCentre(program, QStringLiteral("alert"))));
    QTRY_COMPARE(pageTitle(program), QStringLiteral("alerted"));
    QCOMPARE(title, QStringLiteral("alert"));

    // Back while a question is open cancels the question; the app stays.
    whenBoxShows(program, [&](TorvalineMessageBox *) { program.clickKey(QStringLiteral("RightSoft")); });
    QVERIFY(program.clickPage(elementCentre(program, QStringLiteral("confirm"))));
    QTRY_COMPARE(pageTitle(program), QStringLiteral("confirm:false"));
    QVERIFY(!shownBox(program));
    QVERIFY(!BrinWidgetManager::instance()->isDefaultPageOpened());
    QVERIFY(program.evaluate(QStringLiteral("location.href")).toString().endsWith(QStringLiteral("index.html")));

    // Nothing but the open dialog was shown on the desktop.
    for (const DialogRequest &request : program.dialogs().requests())
        QCOMPARE(request.title, QStringLiteral("Open Web App"));
}

JOURNEY_MAIN(tst_JourneyQuestions)
#include "tst_journey_questions.moc"
