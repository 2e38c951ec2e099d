#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"
#include "tests/journey/TouchJourney.h"

#include "device/QtScroller.h"

#include <QTemporaryDir>
#include <QWebView>
#include <QtTest>

#include <memory>

namespace {

// A long page under a scrollable box, both made of rows 40 pixels high; it
// logs the touch and mouse events it gets, and cancels touch starts, moves
// and ends when asked.
const char TouchPage[] =
    "<html><head><style>"
    "body { margin: 0 } .row { height: 39px; border-bottom: 1px solid gray }"
    "#box { height: 120px; overflow: auto }"
    "</style></head><body><div id='box'></div><div id='rows'></div><script>"
    "function fill(id, count) {"
    "  for (var i = 0; i < count; ++i) {"
    "    var row = document.createElement('div'); row.className = 'row'; row.textContent = id + i;"
    "    document.getElementById(id).appendChild(row);"
    "  }"
    "}"
    "fill('box', 10); fill('rows', 40);"
    "window.events = []; window.cancelMoves = false; window.cancelStarts = false; window.cancelEnds = false;"
    "['touchstart', 'touchmove', 'touchend', 'mousedown', 'mouseup', 'click', 'dblclick'].forEach(function(name) {"
    "  document.addEventListener(name, function(e) {"
    "    var p = e.changedTouches ? e.changedTouches[0] : e;"
    "    events.push(name + ' ' + p.pageX + ',' + p.pageY);"
    "    if ((name == 'touchmove' && cancelMoves) || (name == 'touchstart' && cancelStarts)"
    "        || (name == 'touchend' && cancelEnds))"
    "      e.preventDefault();"
    "  });"
    "});"
    "</script></body></html>";

// In the page view: a row of the page below the box, and one inside the box.
const QPoint OnPage(100, 300);
const QPoint InBox(100, 100);

} // namespace

// On a touch phone the mouse is the finger: the page gets touch events for
// every press, move and release while the phone scrolls it kinetically, and
// a tap still clicks.
class tst_JourneyTouch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void gestures_data();
    void gestures();
    void cancelledTouchGivesNoMouseEvents_data();
    void cancelledTouchGivesNoMouseEvents();
    void firstTapAfterLoadClicks_data();
    void firstTapAfterLoadClicks();
    void reloadReturnsToTop();

private:
    QWebView *view() const { return m_program->pageView(); }
    QtScroller *scroller() const { return QtScroller::scroller(view()); }
    // The page's event names, a run of touch moves counted as one.
    QStringList eventNames() const;
    int pageScroll() const;

    QTemporaryDir m_folder;
    std::unique_ptr<JourneyFixture> m_program;
};

void tst_JourneyTouch::initTestCase()
{
    m_program = std::make_unique<JourneyFixture>();
    QVERIFY(m_program->start());
    const QString app =
        PhoneJourney::writePlatformApp(m_folder.filePath(QStringLiteral("touch")), "Journey", "2.0", TouchPage);
    QVERIFY(m_program->openApp(app));
    QVERIFY(chooseDevice(*m_program, QStringLiteral("Full Touch"), QStringLiteral("240x400")));
    QVERIFY(m_program->activatePhone());
}

void tst_JourneyTouch::cleanupTestCase()
{
    m_program.reset();
}

void tst_JourneyTouch::init()
{
    QTRY_COMPARE(scroller()->state(), QtScroller::Inactive);
    m_program->evaluate(QStringLiteral("scrollTo(0, 0); box.scrollTop = 0; events = []; cancelMoves = false;"
                                       "cancelStarts = false; cancelEnds = false"));
}

QStringList tst_JourneyTouch::eventNames() const
{
    QStringList names;
    const QStringList events = m_program->evaluate(QStringLiteral("events")).toStringList();
    for (const QString &event : events) {
        const QString name = event.section(QLatin1Char(' '), 0, 0);
        if (name == QLatin1String("touchmove") && names.value(names.size() - 1) == QLatin1String("touchmove+"))
            continue;
        names << (name == QLatin1String("touchmove") ? QStringLiteral("touchmove+") : name);
    }
    return names;
}

int tst_JourneyTouch::pageScroll() const
{
    return m_program->evaluate(QStringLiteral("scrollY")).toInt();
}

void tst_JourneyTouch::gestures_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("events");
    // The page's scroll after the gesture settled: at least, at most.
    QTest::addColumn<int>("scrollAtLeast");
    QTest::addColumn<int>("scrollAtMost");
    QTest::addColumn<bool>("boxScrolls");

    const QString tap = QStringLiteral("touchstart touchend mousedown mouseup click");
    const QString drag = QStringLiteral("touchstart touchmove+ touchend");
    QTest::newRow("tap") << "tap" << tap << 0 << 0 << false;
    // The widgets get a double-click in place of the second press, which
    // the page's view takes at once.
    QTest::newRow("double tap") << "double tap"
                                << tap + QStringLiteral(" touchstart mousedown touchend mouseup click dblclick") << 0
                                << 0 << false;
    QTest::newRow("long press") << "long press" << "touchstart mousedown touchend" << 0 << 0 << false;
    // 200 pixels at 10 pixels per 25 ms, held still before the finger lifts.
    QTest::newRow("slow drag") << "slow drag" << drag << 150 << 230 << false;
    // 120 pixels in 40 ms: the page flies on after the finger lifted.
    QTest::newRow("quick flick") << "quick flick" << drag << 200 << 100000 << false;
    QTest::newRow("drag on inner box") << "inner box" << drag << 0 << 0 << true;
    QTest::newRow("drag with preventDefault") << "cancelled drag" << drag << 0 << 0 << false;
}

void tst_JourneyTouch::gestures()
{
    QFETCH(QString, gesture);
    QFETCH(QString, events);
    QFETCH(int, scrollAtLeast);
    QFETCH(int, scrollAtMost);
    QFETCH(bool, boxScrolls);

    Finger finger(view());
    if (gesture == QLatin1String("tap")) {
        finger.tap(OnPage);
    } else if (gesture == QLatin1String("double tap")) {
        QTest::mouseDClick(view()->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                           view()->mapTo(view()->window(), OnPage));
    } else if (gesture == QLatin1String("long press")) {
        finger.press(OnPage);
        finger.release(2200);
    } else if (gesture == QLatin1String("slow drag") || gesture == QLatin1String("cancelled drag")) {
        m_program->evaluate(QStringLiteral("cancelMoves = %1").arg(gesture == QLatin1String("cancelled drag")));
        finger.press(OnPage);
        finger.drag(OnPage - QPoint(0, 200), 20, 25);
        finger.release(150);
    } else if (gesture == QLatin1String("quick flick")) {
        finger.press(OnPage);
        finger.drag(OnPage - QPoint(0, 120), 4, 10);
        finger.release();
    } else {
        finger.press(InBox);
        finger.drag(InBox - QPoint(0, 80), 8, 15);
        finger.release();
    }
    QTRY_COMPARE(scroller()->state(), QtScroller::Inactive);

    QTRY_COMPARE(eventNames().join(QLatin1Char(' ')), events);
    const int scroll = pageScroll();
    QVERIFY2(scroll >= scrollAtLeast && scroll <= scrollAtMost, qPrintable(QString::number(scroll)));
    QCOMPARE(m_program->evaluate(QStringLiteral("box.scrollTop")).toInt() > 0, boxScrolls);
}

// A page that cancels a touch's start or end makes what the touch does
// itself (as map and fast-click libraries do): as on a touch screen, it gets
// no mouse events of that touch, so no second click. A touch held until the
// page had its press loses the release and the click, as a long press does.
void tst_JourneyTouch::cancelledTouchGivesNoMouseEvents_data()
{
    QTest::addColumn<bool>("cancelStarts");
    QTest::addColumn<bool>("cancelEnds");
    QTest::addColumn<int>("hold");
    QTest::addColumn<QString>("events");

    const QString touch = QStringLiteral("touchstart touchend");
    QTest::newRow("not cancelled") << false << false << 0
                                   << QStringLiteral("touchstart touchend mousedown mouseup click");
    QTest::newRow("start cancelled") << true << false << 0 << touch;
    QTest::newRow("end cancelled") << false << true << 0 << touch;
    QTest::newRow("start and end cancelled") << true << true << 0 << touch;
    QTest::newRow("start cancelled, held") << true << false << 400 << touch;
    QTest::newRow("end cancelled, held") << false << true << 400 << QStringLiteral("touchstart mousedown touchend");
}

void tst_JourneyTouch::cancelledTouchGivesNoMouseEvents()
{
    QFETCH(bool, cancelStarts);
    QFETCH(bool, cancelEnds);
    QFETCH(int, hold);
    QFETCH(QString, events);

    m_program->evaluate(QStringLiteral("cancelStarts = %1; cancelEnds = %2").arg(cancelStarts).arg(cancelEnds));
    Finger finger(view());
    finger.press(OnPage);
    finger.release(hold);
    QTRY_COMPARE(scroller()->state(), QtScroller::Inactive);
    QTRY_COMPARE(eventNames().join(QLatin1Char(' ')), events);
    QCOMPARE(pageScroll(), 0);
}

// The first tap on a page that has just loaded clicks like every later one,
// also when the page was flung just before it reloaded: the fling ends with
// the page it flung, or the tap would only stop it.
void tst_JourneyTouch::firstTapAfterLoadClicks_data()
{
    QTest::addColumn<bool>("flung");
    QTest::addColumn<bool>("byPage");
    QTest::newRow("reload") << false << false;
    QTest::newRow("reload during a fling") << true << false;
    QTest::newRow("page reloads itself during a fling") << true << true;
}

void tst_JourneyTouch::firstTapAfterLoadClicks()
{
    QFETCH(bool, flung);
    QFETCH(bool, byPage);
    if (flung) {
        Finger finger(view());
        finger.press(OnPage);
        finger.drag(OnPage - QPoint(0, 200), 4, 10);
        finger.release();
        QCOMPARE(scroller()->state(), QtScroller::Scrolling);
    }
    m_program->markPage();
    if (byPage)
        m_program->evaluate(QStringLiteral("location.reload()"));
    else
        m_program->pressShortcut(Qt::Key_F5);
    QVERIFY(m_program->waitForPage());
    Finger(view()).tap(OnPage);
    // Touches and mouse events alike carry the point of the page.
    const QString at = QStringLiteral(" %1,%2").arg(OnPage.x()).arg(OnPage.y() + pageScroll());
    QTRY_COMPARE(m_program->evaluate(QStringLiteral("events")).toStringList(),
                 QStringList({"touchstart" + at, "touchend" + at, "mousedown" + at, "mouseup" + at, "click" + at}));
}

void tst_JourneyTouch::reloadReturnsToTop()
{
    Finger finger(view());
    finger.press(OnPage);
    finger.drag(OnPage - QPoint(0, 200), 20, 25);
    finger.release(150);
    QTRY_COMPARE(scroller()->state(), QtScroller::Inactive);
    QVERIFY(pageScroll() > 100);

    m_program->markPage();
    m_program->pressShortcut(Qt::Key_F5);
    QVERIFY(m_program->waitForPage());
    QCOMPARE(pageScroll(), 0);
    QCOMPARE(scroller()->finalPosition(), QPointF(0, 0));
}

QTEST_MAIN(tst_JourneyTouch)
#include "tst_journey_touch.moc"
