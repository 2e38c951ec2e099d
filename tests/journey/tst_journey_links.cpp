#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "runtime/BrinWidgetManager.h"
#include "workbench/ParentInspector.h"
#include "workbench/TorvalineControlPanel.h"

#include <QTemporaryDir>
#include <QWebView>
#include <QtTest>

using namespace PhoneJourney;

// A link to another file of the app opens it in the app's view; the phone's
// back goes back, and on the first page closes the app.
class tst_JourneyLinks : public QObject
{
    Q_OBJECT

private slots:
    void linksBetweenPagesAndBack();
};

void tst_JourneyLinks::linksBetweenPagesAndBack()
{
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeApp(folder.filePath(QStringLiteral("app")), true)));
    QWebView *appView = program.pageView();

    QVERIFY(followElement(program, QStringLiteral("link")));
    QCOMPARE(pageTitle(program), QStringLiteral("page2"));
    // The app's own page opens in the app's view, not in the browser view.
    QCOMPARE(program.pageView(), appView);

    QVERIFY(goBack(program));
    QCOMPARE(pageTitle(program), QStringLiteral("index"));
    QVERIFY(!BrinWidgetManager::instance()->isDefaultPageOpened());

    // The inspector opens beside the phone, not over its screen or keys
    // (the test's screen is small: the phone goes to its left edge first).
    QWidget *phone = program.panel()->phoneChrome()->phoneUi()->window();
    phone->move(0, phone->y());
    program.pressShortcut(Qt::Key_I, Qt::ControlModifier);
    QWidget *inspector = program.panel()->inspectorWindow();
    QTRY_VERIFY(inspector->isVisible());
    QVERIFY(!inspector->frameGeometry().intersects(phone->frameGeometry()));
    program.pressShortcut(Qt::Key_I, Qt::ControlModifier);

    // On the first page back closes the app, as before.
    QVERIFY(program.clickKey(QStringLiteral("RightSoft")));
    QTRY_VERIFY(BrinWidgetManager::instance()->isDefaultPageOpened());
}

JOURNEY_MAIN(tst_JourneyLinks)
#include "tst_journey_links.moc"
