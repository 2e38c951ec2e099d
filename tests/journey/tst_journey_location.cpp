#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "runtime/MapLocation.h"
#include "views/OptionsWindow.h"
#include "workbench/TorvalineControlPanel.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

using namespace PhoneJourney;

namespace {

const QString kDefaultPosition = QStringLiteral("at:77.596820024773,12.981119994074106");

// A platform app of runtime 2.0 (the Location window and the location access
// choice are offered from 2.0 on) whose "where" button asks for the position
// and shows the answer in the title.
QString writeLocationApp(const QString &folder)
{
    return writePlatformApp(
        folder, "Where", "2.0",
        pageOf("<button id=\"where\" style=\"display:block;height:40px;width:120px\" onclick=\""
               "navigator.geolocation.getCurrentPosition("
               "function (p) { document.title = 'at:' + p.coords.longitude + ',' + p.coords.latitude; },"
               "function (e) { document.title = 'error ' + e.code; })\">Where</button>\n"));
}

// Clicks an element of a page shown in a view, at its centre.
bool clickInView(QWebView *view, const QString &id)
{
    const QVariantList centre =
        view->page()
            ->mainFrame()
            ->evaluateJavaScript(QStringLiteral("(function(){var e=document.getElementById('%1');if(!e)return null;"
                                                "e.scrollIntoView();var r=e.getBoundingClientRect();"
                                                "return [r.left+r.width/2, r.top+r.height/2];})()")
                                     .arg(id))
            .toList();
    if (centre.size() != 2)
        return false;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(centre.at(0).toInt(), centre.at(1).toInt()));
    return true;
}

} // namespace

// The position a user picks on the Location window's map, and the location
// access chosen in the app's option menu, hold for the app: after a reload
// of the page and after the app is opened again.
class tst_JourneyLocation : public QObject
{
    Q_OBJECT

private slots:
    void pickedPositionAndAccessHold();

private:
    QString askWhere(JourneyFixture &program);
    OptionsWindow *openOptions(JourneyFixture &program);
};

QString tst_JourneyLocation::askWhere(JourneyFixture &program)
{
    program.evaluate(QStringLiteral("document.title = 'asking'"));
    // Back from the Location window or the open dialog to the phone.
    program.activatePhone();
    if (!activateElement(program, QStringLiteral("where")))
        return QStringLiteral("no button");
    if (!QTest::qWaitFor([&program] { return pageTitle(program) != QLatin1String("asking"); }, 10000))
        return QStringLiteral("no answer");
    return pageTitle(program);
}

OptionsWindow *tst_JourneyLocation::openOptions(JourneyFixture &program)
{
    auto *button = program.pageView()->findChild<QPushButton *>(QStringLiteral("m_touchOptionButton"));
    if (!button || !button->isVisible())
        return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    OptionsWindow *options = program.pageView()->findChild<OptionsWindow *>();
    return options && QTest::qWaitFor([options] { return options->isVisible(); }, 5000) ? options : nullptr;
}

void tst_JourneyLocation::pickedPositionAndAccessHold()
{
    QTemporaryDir folder;
    const QString app = writeLocationApp(folder.filePath(QStringLiteral("where")));
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(app));
    QCOMPARE(askWhere(program), kDefaultPosition);

    // The user picks a position on the Location window's map.
    TorvalineControlPanel *panel = program.panel();
    QVERIFY(panel->locationButton->isEnabled());
    QTest::mouseClick(panel->locationButton, Qt::LeftButton);
    MapLocation *location = panel->locationWindow();
    QVERIFY(location);
    QWebView *map = location->mapView();
    QVERIFY(QTest::qWaitFor(
        [map] {
            return map->url().path().endsWith(QLatin1String("qalo-map.html"))
                   && map->page()->mainFrame()->evaluateJavaScript(
                          QStringLiteral("typeof map !== 'undefined' && map.context !== null")).toBool();
        },
        20000));
    map->page()->mainFrame()->evaluateJavaScript(QStringLiteral(
        "document.getElementById('latitude').value = '60.17'; document.getElementById('longitude').value = '24.94';"));
    QVERIFY(clickInView(map, QStringLiteral("moveMarker")));
    QVERIFY(clickInView(map, QStringLiteral("setCurrent")));
    QTRY_COMPARE(location->statusText(), QStringLiteral("Current location: Latitude: 60.17 Longitude: 24.94"));
    auto *close = location->findChild<QAbstractButton *>(QStringLiteral("events_close_btn"));
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QTRY_VERIFY(!location->isVisible());
    QCOMPARE(askWhere(program), QStringLiteral("at:24.94,60.17"));

    // The page is loaded again: the pick holds.
    program.markPage();
    QTest::mouseClick(panel->refreshButton, Qt::LeftButton);
    QVERIFY(program.waitForPage());
    QCOMPARE(askWhere(program), QStringLiteral("at:24.94,60.17"));

    // The user never allows the app the location.
    OptionsWindow *options = openOptions(program);
    QVERIFY(options);
    auto *access = options->findChild<QPushButton *>(QStringLiteral("accessLocationButton"));
    QVERIFY(access && access->isEnabled());
    QTest::mouseClick(access, Qt::LeftButton);
    auto *always = options->findChild<QRadioButton *>(QStringLiteral("m_alwaysAllowRB"));
    auto *never = options->findChild<QRadioButton *>(QStringLiteral("m_neverAllowRB"));
    QVERIFY(always && never);
    QTRY_VERIFY(never->isVisible());
    QVERIFY(always->isChecked());
    QTest::mouseClick(never, Qt::LeftButton, Qt::NoModifier, QPoint(5, never->height() / 2));
    QVERIFY(never->isChecked());
    QVERIFY(program.clickKey(QStringLiteral("RightSoft")));
    QTRY_VERIFY(!options->isVisible());

    // Opened again, the app keeps both: the access refused, and the pick
    // once access is given back.
    QVERIFY(program.openApp(app));
    QCOMPARE(askWhere(program), QStringLiteral("error 1"));
    options = openOptions(program);
    QVERIFY(options);
    QTest::mouseClick(options->findChild<QPushButton *>(QStringLiteral("accessLocationButton")), Qt::LeftButton);
    never = options->findChild<QRadioButton *>(QStringLiteral("m_neverAllowRB"));
    always = options->findChild<QRadioButton *>(QStringLiteral("m_alwaysAllowRB"));
    QTRY_VERIFY(never->isVisible());
    QVERIFY(never->isChecked());
    QTest::mouseClick(always, Qt::LeftButton, Qt::NoModifier, QPoint(5, always->height() / 2));
    QVERIFY(program.clickKey(QStringLiteral("RightSoft")));
    QVERIFY(program.openApp(app));
    QCOMPARE(askWhere(program), QStringLiteral("at:24.94,60.17"));
}

JOURNEY_MAIN(tst_JourneyLocation)
#include "tst_journey_location.moc"
