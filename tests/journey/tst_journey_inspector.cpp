#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "runtime/BrinWidgetManager.h"
#include "workbench/ParentInspector.h"
#include "workbench/TorvalineControlPanel.h"
#include "workbench/WebInspector.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace PhoneJourney;

// The inspector window follows the app it inspects: through its links and
// its scripts' navigation to another of its pages, as through a reload; it
// closes when the app does.
class tst_JourneyInspector : public QObject
{
    Q_OBJECT

private slots:
    void inspectorFollowsTheAppsPages_data();
    void inspectorFollowsTheAppsPages();
};

void tst_JourneyInspector::inspectorFollowsTheAppsPages_data()
{
    QTest::addColumn<bool>("platformApp");
    QTest::newRow("platform app") << true;
    QTest::newRow("plain app") << false;
}

void tst_JourneyInspector::inspectorFollowsTheAppsPages()
{
    QFETCH(bool, platformApp);

    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeApp(folder.filePath(QStringLiteral("app")), platformApp)));
    program.pressShortcut(Qt::Key_I, Qt::ControlModifier);
    ParentInspector *inspector = program.panel()->inspectorWindow();
    QTRY_VERIFY(inspector->isVisible());
    const auto inspectsShownPage = [&program, inspector] {
        return inspector->isVisible()
               && inspector->inspector()->page() == program.panel()->phoneChrome()->currentPage();
    };

    // A link of the app, followed from its script.
    program.markPage();
    program.evaluate(QStringLiteral("document.getElementById('link').click()"));
    QVERIFY(program.waitForPage());
    QCOMPARE(pageTitle(program), QStringLiteral("page2"));
    QTRY_VERIFY(inspectsShownPage());

    // The phone's back, and a button whose script goes to another page.
    QVERIFY(goBack(program));
    QCOMPARE(pageTitle(program), QStringLiteral("index"));
    QTRY_VERIFY(inspectsShownPage());
    QVERIFY(followElement(program, QStringLiteral("next")));
    QCOMPARE(pageTitle(program), QStringLiteral("page2"));
    QTRY_VERIFY(inspectsShownPage());

    // A reload, as before.
    QVERIFY(program.activatePhone());
    program.markPage();
    program.pressShortcut(Qt::Key_F5);
    QVERIFY(program.waitForPage());
    QTRY_VERIFY(inspectsShownPage());

    // Another app opened closes it.
    QVERIFY(program.openApp(writeApp(folder.filePath(QStringLiteral("other")), platformApp)));
    QTRY_VERIFY(!inspector->isVisible());
}

JOURNEY_MAIN(tst_JourneyInspector)
#include "tst_journey_inspector.moc"
