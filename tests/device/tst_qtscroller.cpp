/*
 * Drives QtScroller without a gesture, by feeding it press, move and release input with explicit
 * times, and checks its state and the scroll events it sends to a ScrollTarget. Input moves the
 * scroller between Inactive, Pressed, Dragging and Scrolling. Scroll events during a drag or a
 * flick come from the event loop, so tests that need them wait for them. Other tests cover the
 * scroller's lifetime, its scrollbar overlay, direct scrolling with scrollTo and ensureVisible,
 * and its properties.
 */
#include "device/QtScroller.h"
#include "device/QtScrollerPropertiesPrivate.h"
#include "tests/device/ScrollTarget.h"
#include "device/ScrollbarOverlay.h"

#include <QtTest>

namespace {

// Positions along y whose distance from 0 is the given number of metres on
// the scroller's screen.
qreal pixels(const QtScroller *scroller, qreal metres)
{
    // Thresholds and speeds are given in metres, so distances depend on the screen. At 100 pixels
    // per inch there are about 3937 pixels to a metre, and 0.006 metres comes to about 24 pixels.
    return metres * scroller->pixelsPerMetre().y();
}

} // namespace

class tst_QtScroller : public QObject
{
    Q_OBJECT

private slots:
    void nullTarget();
    void scrollerLivesWithTarget();
    void overlayOnWidgetTarget();
    void pressOnContent_data();
    void pressOnContent();
    void dragStartThreshold_data();
    void dragStartThreshold();
    void releaseAfterDrag_data();
    void releaseAfterDrag();
    void pressDuringFlick_data();
    void pressDuringFlick();
    void releaseInOvershootSpringsBack();
    void stoppedFlickLeavesNoPlan();
    void targetDeletedMidFlight_data();
    void targetDeletedMidFlight();
    void scrollToImmediately();
    void scrollToIgnoredWhileDragging();
    void ensureVisible_data();
    void ensureVisible();
    void propertiesChange();
};

void tst_QtScroller::nullTarget()
{
    // Each ignoreMessage() covers a single warning and fails the test if that warning does not
    // come, hence the second call below for grabGesture().
    QTest::ignoreMessage(QtWarningMsg, "QtScroller::scroller() was called with a null target.");
    QVERIFY(!QtScroller::scroller(nullptr));
    QTest::ignoreMessage(QtWarningMsg, "QtScroller::scroller() was called with a null target.");
    QCOMPARE(int(QtScroller::grabGesture(nullptr, QtScroller::GestureByLeftButton)), 0);
}

void tst_QtScroller::scrollerLivesWithTarget()
{
    auto *target = new QObject;
    // Asking whether a scroller exists does not create one; the first call of scroller() does, and
    // later calls return the same object.
    QVERIFY(!QtScroller::hasScroller(target));
    QPointer<QtScroller> scroller = QtScroller::scroller(target);
    QVERIFY(scroller);
    QCOMPARE(QtScroller::scroller(target), scroller.data());
    QVERIFY(QtScroller::hasScroller(target));
    // The scroller goes with its target, even a plain QObject; the QPointer shows this without
    // touching freed memory.
    delete target;
    QVERIFY(scroller.isNull());
}

void tst_QtScroller::overlayOnWidgetTarget()
{
    ScrollTarget target;
    QtScroller *scroller = QtScroller::scroller(&target);
    auto *overlay = target.findChild<ScrollbarOverlay *>();
    QVERIFY(overlay);
    QCOMPARE(overlay->scrollbarBackgroundBrush().color(), QColor(145, 145, 145, 175));
    QCOMPARE(overlay->visibility(), ScrollbarOverlay::VisibleWhenScrolling);
    scroller->setScrollbarOverlayVisible(true);
    QCOMPARE(overlay->visibility(), ScrollbarOverlay::VisibleAlways);
    // The event is handed over directly and the target keeps its size, so the overlay must take
    // its size from the event.
    QResizeEvent resize(QSize(100, 200), target.size());
    scroller->resizeScrollbarOverlay(&resize);
    QCOMPARE(overlay->size(), QSize(100, 200));
}

void tst_QtScroller::pressOnContent_data()
{
    QTest::addColumn<QRectF>("range");
    QTest::addColumn<bool>("accept");
    // Given as a number for both axes: by the row names, 2 allows overshoot always and 0 only if
    // the content can scroll.
    QTest::addColumn<int>("policy");
    QTest::addColumn<QtScroller::State>("state");
    QTest::newRow("scrollable") << QRectF(0, 0, 0, 1000) << true << 2 << QtScroller::Pressed;
    QTest::newRow("fits, overshoot always") << QRectF() << true << 2 << QtScroller::Pressed;
    // With an empty range there is nothing to scroll, and this policy gives no other reason to
    // react, so the press is ignored.
    QTest::newRow("fits, overshoot if scrollable") << QRectF() << true << 0 << QtScroller::Inactive;
    // The target declines to be scrolled, which outweighs both the range and the policy.
    QTest::newRow("prepare refused") << QRectF(0, 0, 0, 1000) << false << 2 << QtScroller::Inactive;
}

void tst_QtScroller::pressOnContent()
{
    QFETCH(QRectF, range);
    QFETCH(bool, accept);
    QFETCH(int, policy);
    QFETCH(QtScroller::State, state);
    ScrollTarget target;
    target.range = range;
    target.acceptPrepare = accept;
    QtScroller *scroller = QtScroller::scroller(&target);
    QtScrollerProperties properties;
    properties.d_func()->horizontalOvershoot = policy;
    properties.d_func()->verticalOvershoot = policy;
    scroller->setScrollerProperties(properties);
    // A press is never consumed: the page still gets it.
    QVERIFY(!scroller->feedInput(QtScroller::PressInput, QPointF(10, 10), 0));
    QCOMPARE(scroller->state(), state);
}

void tst_QtScroller::dragStartThreshold_data()
{
    QTest::addColumn<qreal>("metres");
    QTest::addColumn<QRectF>("range");
    QTest::addColumn<QtScroller::State>("state");
    // The comparison is strict: a move of exactly 5 millimetres does not start a drag yet.
    QTest::newRow("exactly the threshold") << 0.005 << QRectF(0, 0, 0, 1000) << QtScroller::Pressed;
    QTest::newRow("beyond the threshold") << 0.006 << QRectF(0, 0, 0, 1000) << QtScroller::Dragging;
    QTest::newRow("content that fits refuses the drag") << 0.006 << QRectF() << QtScroller::Inactive;
}

void tst_QtScroller::dragStartThreshold()
{
    QFETCH(qreal, metres);
    QFETCH(QRectF, range);
    QFETCH(QtScroller::State, state);
    ScrollTarget target;
    target.range = range;
    QtScroller *scroller = QtScroller::scroller(&target);
    scroller->feedInput(QtScroller::PressInput, QPointF(10, 100), 0);
    const bool consumed =
        scroller->feedInput(QtScroller::MoveInput, QPointF(10, 100 + pixels(scroller, metres)), 50);
    // Only a move that starts a drag is consumed; otherwise the caller may still use the event.
    QCOMPARE(consumed, state == QtScroller::Dragging);
    QCOMPARE(scroller->state(), state);
}

void tst_QtScroller::releaseAfterDrag_data()
{
    QTest::addColumn<bool>("waitForFrame");
    QTest::newRow("before any frame") << false;
    QTest::newRow("after a drag frame") << true;
}

void tst_QtScroller::releaseAfterDrag()
{
    QFETCH(bool, waitForFrame);
    ScrollTarget target;
    target.position = QPointF(0, 500);
    QtScroller *scroller = QtScroller::scroller(&target);
    // Slow enough to fly nowhere after the release.
    scroller->feedInput(QtScroller::PressInput, QPointF(10, 100), 0);
    // 0.01 metres in ten seconds is 0.001 metres per second, while the distance is still twice the
    // drag threshold.
    QVERIFY(scroller->feedInput(QtScroller::MoveInput, QPointF(10, 100 + pixels(scroller, 0.01)), 10000));
    QCOMPARE(scroller->state(), QtScroller::Dragging);
    if (waitForFrame) {
        // feedInput() only changes the state; the scroll event itself follows with a frame, so the
        // event loop must run first.
        QTRY_VERIFY(!target.scrolls.isEmpty());
        QCOMPARE(target.scrolls.constFirst().phase, QtScrollEvent::ScrollBegins);
        // Moving the finger down the screen moves the scroll position towards the start.
        QVERIFY(target.position.y() < 500);
    }
    const int before = target.scrolls.size();
    QVERIFY(scroller->feedInput(QtScroller::ReleaseInput, QPointF(10, 100 + pixels(scroller, 0.01)), 20000));
    QCOMPARE(scroller->state(), QtScroller::Inactive);
    // An end is sent only if a beginning was. Without a frame the target has seen nothing, so it
    // gets nothing; otherwise exactly one event is added, as the event loop does not run between
    // the two counts.
    QCOMPARE(target.scrolls.size(), waitForFrame ? before + 1 : 0);
    if (waitForFrame)
        QCOMPARE(target.scrolls.constLast().phase, QtScrollEvent::ScrollEnds);
}

void tst_QtScroller::pressDuringFlick_data()
{
    QTest::addColumn<qreal>("speed");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<QtScroller::State>("state");
    // At 0.06 metres per second the press stops the flick and is left to the page.
    QTest::newRow("slow flick lets the press through") << 0.06 << false << QtScroller::Inactive;
    // At 0.3 metres per second the press is taken as catching the content, and dragging starts at
    // once, without any move past the threshold.
    QTest::newRow("fast flick is caught") << 0.3 << true << QtScroller::Dragging;
}

void tst_QtScroller::pressDuringFlick()
{
    QFETCH(qreal, speed);
    QFETCH(bool, consumed);
    QFETCH(QtScroller::State, state);
    ScrollTarget target;
    target.position = QPointF(0, 5000);
    QtScroller *scroller = QtScroller::scroller(&target);
    // One move over one second: the release velocity is the distance in metres.
    scroller->feedInput(QtScroller::PressInput, QPointF(10, 100), 0);
    const QPointF end(10, 100 + pixels(scroller, speed));
    scroller->feedInput(QtScroller::MoveInput, end, 1000);
    // Same place and time as the move, so the release adds no distance and the speed stays as set.
    scroller->feedInput(QtScroller::ReleaseInput, end, 1000);
    QCOMPARE(scroller->state(), QtScroller::Scrolling);
    // Disallowed while a flick runs and allowed again below, whether the press ended the flick or
    // caught it.
    QVERIFY(!scroller->overflowScrollAllowed());
    QCOMPARE(scroller->feedInput(QtScroller::PressInput, end, 1100), consumed);
    QCOMPARE(scroller->state(), state);
    QVERIFY(scroller->overflowScrollAllowed());
}

void tst_QtScroller::releaseInOvershootSpringsBack()
{
    ScrollTarget target;
    target.range = QRectF(0, 0, 0, 1000);
    // Starts 50 pixels before the beginning of the range, as if the content had been pulled past
    // its edge.
    target.position = QPointF(0, -50);
    QtScroller *scroller = QtScroller::scroller(&target);
    scroller->feedInput(QtScroller::PressInput, QPointF(10, 100), 0);
    QCOMPARE(scroller->state(), QtScroller::Pressed);
    // The release is consumed although no drag took place, because the scroller has to bring the
    // content back.
    QVERIFY(scroller->feedInput(QtScroller::ReleaseInput, QPointF(10, 100), 50));
    QCOMPARE(scroller->state(), QtScroller::Scrolling);
    QCOMPARE(scroller->finalPosition(), QPointF(0, 0));
    QTRY_COMPARE(scroller->state(), QtScroller::Inactive);
    // Position and overshoot are reported separately, and both must end exactly at zero.
    QCOMPARE(target.scrolls.constLast().position, QPointF(0, 0));
    QCOMPARE(target.scrolls.constLast().overshoot, QPointF(0, 0));
}

void tst_QtScroller::stoppedFlickLeavesNoPlan()
{
    ScrollTarget target;
    target.position = QPointF(0, 5000);
    QtScroller *scroller = QtScroller::scroller(&target);
    const QPointF end(10, 100 + pixels(scroller, 0.3));
    scroller->feedInput(QtScroller::PressInput, QPointF(10, 100), 0);
    scroller->feedInput(QtScroller::MoveInput, end, 1000);
    scroller->feedInput(QtScroller::ReleaseInput, end, 1000);
    QCOMPARE(scroller->state(), QtScroller::Scrolling);
    // The planned end lies over 1000 pixels from the start at 5000, so it is easy to tell from the
    // place where the content stops.
    QVERIFY(scroller->finalPosition().y() < 4000);
    scroller->stopScrolling();
    QCOMPARE(scroller->state(), QtScroller::Inactive);
    // A later ensure-visible starts from where the content stopped, not
    // from where the abandoned flick would have ended.
    QVERIFY(scroller->finalPosition().y() > 4500);
    QCOMPARE(scroller->currentVelocity(), QPointF());
}

void tst_QtScroller::targetDeletedMidFlight_data()
{
    QTest::addColumn<bool>("cutConnections");
    QTest::newRow("target tells it goes") << false;
    // A careless owner once disconnected everything from the target before
    // deleting it, destroyed included.
    QTest::newRow("target goes without telling") << true;
}

void tst_QtScroller::targetDeletedMidFlight()
{
    QFETCH(bool, cutConnections);
    // Enough rounds for a flight into freed memory to show, sanitized or not.
    for (int round = 0; round < 20; ++round) {
        auto *target = new ScrollTarget;
        target->position = QPointF(0, 5000);
        // Becomes null when the scroller is deleted, so its end can be observed safely from
        // outside.
        QPointer<QtScroller> scroller = QtScroller::scroller(target);
        const QPointF end(10, 100 + pixels(scroller, 0.3));
        scroller->feedInput(QtScroller::PressInput, QPointF(10, 100), 0);
        scroller->feedInput(QtScroller::MoveInput, end, 1000);
        scroller->feedInput(QtScroller::ReleaseInput, end, 1000);
        QCOMPARE(scroller->state(), QtScroller::Scrolling);
        // Waits until the flight has sent at least two scroll events, so the deletion falls in the
        // middle of a running animation.
        QTRY_VERIFY(target->scrolls.size() >= 2);

        // Removes the connections made to the target's signals, so the scroller is not told
        // through destroyed().
        if (cutConnections)
            target->disconnect();
        delete target;
        // Polls, since a scroller that was not told need not be gone by the time delete returns.
        QTRY_VERIFY_WITH_TIMEOUT(scroller.isNull(), 30000);
        // A scroller left in this shared list would outlive its target there and affect later
        // rounds.
        QVERIFY(QtScroller::activeScrollers().isEmpty());
    }
}

void tst_QtScroller::scrollToImmediately()
{
    ScrollTarget target;
    QtScroller *scroller = QtScroller::scroller(&target);
    QSignalSpy states(scroller, &QtScroller::stateChanged);
    // A time of zero means no animation: a single scroll event is sent before the call returns.
    scroller->scrollTo(QPointF(0, 20000), 0);
    // The scroller never left Inactive, so no end of the scroll is sent.
    QCOMPARE(scroller->state(), QtScroller::Inactive);
    QCOMPARE(states.size(), 0);
    QCOMPARE(target.scrolls.size(), 1);
    QCOMPARE(target.scrolls.at(0).phase, QtScrollEvent::ScrollBegins);
    QCOMPARE(target.scrolls.at(0).position, QPointF(0, 10000)); // clamped into the content

    // Already there: nothing to do while the bars are hidden.
    scroller->scrollTo(QPointF(0, 10000), 0);
    QCOMPARE(target.scrolls.size(), 1);
    // With the bars always shown, the same scroll runs to show them.
    scroller->setScrollbarOverlayVisible(true);
    scroller->scrollTo(QPointF(0, 10000), 0);
    QCOMPARE(target.scrolls.size(), 2);

    // The target is asked before each scroll; if it refuses, no scroll event is sent.
    target.acceptPrepare = false;
    scroller->scrollTo(QPointF(0, 0), 0);
    QCOMPARE(target.scrolls.size(), 2);
}

void tst_QtScroller::scrollToIgnoredWhileDragging()
{
    ScrollTarget target;
    QtScroller *scroller = QtScroller::scroller(&target);
    scroller->feedInput(QtScroller::PressInput, QPointF(10, 100), 0);
    // Twice the 5 millimetre threshold, so the drag is certain to start.
    scroller->feedInput(QtScroller::MoveInput, QPointF(10, 100 + pixels(scroller, 0.01)), 100);
    QCOMPARE(scroller->state(), QtScroller::Dragging);
    scroller->scrollTo(QPointF(0, 3000), 0);
    QCOMPARE(scroller->state(), QtScroller::Dragging);
    // The drag may or may not have sent a frame by now. If it has, the position must come from the
    // drag and not from the ignored request for 3000.
    QVERIFY(target.scrolls.isEmpty() || target.scrolls.constLast().position.y() < 3000);
}

void tst_QtScroller::ensureVisible_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QPointF>("position");
    // The view shows (0, 0, 200, 300) of content 2000 wide and 10000 tall.
    QTest::newRow("already visible") << QRectF(10, 10, 50, 50) << QPointF(0, 0);
    // A rectangle taller than the view cannot fit, so its top is lined up with the view's top and
    // no margin is added.
    QTest::newRow("taller than the view, below its top") << QRectF(0, 1000, 100, 600) << QPointF(0, 1000);
    // Only the axis on which the rectangle sticks out moves, and only as far
    // as needed.
    QTest::newRow("below, in view across") << QRectF(30, 1000, 50, 50) << QPointF(0, 760);
    QTest::newRow("right, in view down") << QRectF(500, 100, 50, 50) << QPointF(360, 0);
}

void tst_QtScroller::ensureVisible()
{
    QFETCH(QRectF, rect);
    QFETCH(QPointF, position);
    ScrollTarget target;
    target.resize(200, 300);
    // The range holds scroll positions, not the content size: 2000 - 200 is 1800 and 10000 - 300
    // is 9700.
    target.range = QRectF(0, 0, 1800, 9700);
    QtScroller *scroller = QtScroller::scroller(&target);
    // Margins of 10 pixels and no animation. For the rectangle below, its bottom 1050 plus 10 less
    // the height 300 gives 760; for the one to the right, 550 plus 10 less the width 200 gives
    // 360.
    scroller->ensureVisible(rect, 10, 10, 0);
    QCOMPARE(target.position, position);
}

void tst_QtScroller::propertiesChange()
{
    ScrollTarget target;
    QtScroller *scroller = QtScroller::scroller(&target);
    QSignalSpy changes(scroller, &QtScroller::scrollerPropertiesChanged);
    // Setting properties equal to the current ones counts as no change, so no signal is sent.
    scroller->setScrollerProperties(QtScrollerProperties());
    QCOMPARE(changes.size(), 0);
    QtScrollerProperties properties;
    // One differing value is enough for the signal.
    properties.d_func()->deceleration = 1;
    scroller->setScrollerProperties(properties);
    QCOMPARE(changes.size(), 1);
    QVERIFY(scroller->scrollerProperties() == properties);
}

QTEST_MAIN(tst_QtScroller)
#include "tst_qtscroller.moc"
