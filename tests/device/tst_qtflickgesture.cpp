/*
 * Checks how the left-button gesture of QtScroller shares mouse events with the widget it is
 * grabbed on. The gesture holds a press back at first, then either delivers it or turns the
 * movement into scrolling. Most tests use Fixture, which shows a ScrollTarget and grabs the
 * gesture on it. They send mouse input and compare the events the target recorded with the
 * scroller's state; where a flick must already be running, they feed the scroller directly.
 */
#include "device/QtScroller.h"
#include "tests/device/ScrollTarget.h"

#include <QtTest>

namespace {

const QPoint Press(50, 100);

struct Fixture
{
    Fixture()
    {
        target.resize(240, 320);
        target.show();
        scroller = QtScroller::scroller(&target);
        QtScroller::grabGesture(&target, QtScroller::GestureByLeftButton);
    }

    // Runs before the members are destroyed, so the gesture is released while the target still
    // exists.
    ~Fixture() { QtScroller::releaseGesture(&target); }

    // Reduces the recorded events to their types, so a whole sequence can be compared in one step.
    QList<QEvent::Type> mouseTypes() const
    {
        QList<QEvent::Type> types;
        for (const QMouseEvent &event : target.mouseEvents)
            types.append(event.type());
        return types;
    }

    ScrollTarget target;
    QtScroller *scroller;
};

} // namespace

class tst_QtFlickGesture : public QObject
{
    Q_OBJECT

private slots:
    void quickClickIsReplayed();
    void longPressGetsThrough();
    void dragCancelsDeliveredPress();
    void otherButtonCancels();
    void pressInsideOtherActiveScroller();
};

// A release that comes while the press is still held back makes the widget get both at once, in
// order and at the original position.
void tst_QtFlickGesture::quickClickIsReplayed()
{
    Fixture f;
    QTest::mousePress(&f.target, Qt::LeftButton, Qt::NoModifier, Press);
    QCOMPARE(f.scroller->state(), QtScroller::Pressed);
    QVERIFY(f.target.mouseEvents.isEmpty()); // held back
    QTest::mouseRelease(&f.target, Qt::LeftButton, Qt::NoModifier, Press);
    QCOMPARE(f.mouseTypes(), (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
    QCOMPARE(f.target.mouseEvents.first().pos(), Press);
    QCOMPARE(f.scroller->state(), QtScroller::Inactive);
}

void tst_QtFlickGesture::longPressGetsThrough()
{
    Fixture f;
    QTest::mousePress(&f.target, Qt::LeftButton, Qt::NoModifier, Press);
    QVERIFY(f.target.mouseEvents.isEmpty());
    // The button stays down, so the held press is delivered after a delay, without any further
    // input.
    QTRY_COMPARE(f.mouseTypes(), QList<QEvent::Type>{QEvent::MouseButtonPress});
    QTest::mouseRelease(&f.target, Qt::LeftButton, Qt::NoModifier, Press);
    QCOMPARE(f.mouseTypes(), (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
}

void tst_QtFlickGesture::dragCancelsDeliveredPress()
{
    Fixture f;
    QTest::mousePress(&f.target, Qt::LeftButton, Qt::NoModifier, Press);
    // The press must have been delivered before the move, or there would be nothing for the drag
    // to cancel.
    QTRY_COMPARE(f.target.mouseEvents.size(), 1);
    QTest::mouseMove(&f.target, Press + QPoint(0, 80));
    QCOMPARE(f.scroller->state(), QtScroller::Dragging);
    // The press already reached the widget: a release far away undoes it.
    QCOMPARE(f.mouseTypes(), (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
    QCOMPARE(f.target.mouseEvents.last().globalPos(), QPoint(-16777215, -16777215));
    QTest::mouseRelease(&f.target, Qt::LeftButton, Qt::NoModifier, Press + QPoint(0, 80));
    // The real release adds nothing, since the widget has already had one for this press.
    QCOMPARE(f.target.mouseEvents.size(), 2);
    f.scroller->stopScrolling();
}

void tst_QtFlickGesture::otherButtonCancels()
{
    Fixture f;
    // A fast flick under way.
    const QPointF end(Press.x(), Press.y() + 0.3 * f.scroller->pixelsPerMetre().y());
    // Feeding the scroller directly gives exact times: 0.3 metres within 1000 milliseconds is a
    // speed of 0.3 metres per second.
    f.scroller->feedInput(QtScroller::PressInput, Press, 0);
    f.scroller->feedInput(QtScroller::MoveInput, end, 1000);
    f.scroller->feedInput(QtScroller::ReleaseInput, end, 1000);
    QCOMPARE(f.scroller->state(), QtScroller::Scrolling);

    // A press of another button stops the flick and reaches the widget at once, without being held
    // back.
    QTest::mousePress(&f.target, Qt::RightButton, Qt::NoModifier, Press);
    QCOMPARE(f.scroller->state(), QtScroller::Inactive);
    QCOMPARE(f.mouseTypes(), QList<QEvent::Type>{QEvent::MouseButtonPress});
    QCOMPARE(f.target.mouseEvents.first().button(), Qt::RightButton);
    QTest::mouseRelease(&f.target, Qt::RightButton, Qt::NoModifier, Press);
}

void tst_QtFlickGesture::pressInsideOtherActiveScroller()
{
    ScrollTarget outer;
    outer.resize(240, 320);
    auto *inner = new ScrollTarget;
    // Done before outer.show(), because a child added to a visible widget stays hidden until it is
    // shown itself. The parent also deletes it.
    inner->setParent(&outer);
    inner->setGeometry(20, 20, 200, 200);
    outer.show();
    QtScroller *outerScroller = QtScroller::scroller(&outer);
    QtScroller *innerScroller = QtScroller::scroller(inner);
    QtScroller::grabGesture(inner, QtScroller::GestureByLeftButton);

    // Only the outer scroller is set moving; the gesture is grabbed on the inner widget alone.
    const QPointF end(Press.x(), Press.y() + 0.3 * outerScroller->pixelsPerMetre().y());
    outerScroller->feedInput(QtScroller::PressInput, Press, 0);
    outerScroller->feedInput(QtScroller::MoveInput, end, 1000);
    outerScroller->feedInput(QtScroller::ReleaseInput, end, 1000);
    QCOMPARE(outerScroller->state(), QtScroller::Scrolling);

    // The flying outer page owns the place: the inner scroller stays out.
    QTest::mousePress(inner, Qt::LeftButton, Qt::NoModifier, Press);
    QCOMPARE(innerScroller->state(), QtScroller::Inactive);
    // The press is there without any waiting, so the gesture did not hold it back.
    QCOMPARE(inner->mouseEvents.size(), 1);
    QTest::mouseRelease(inner, Qt::LeftButton, Qt::NoModifier, Press);
    outerScroller->stopScrolling();
    // Has to come before the end of the function, where outer is destroyed and takes inner with
    // it.
    QtScroller::releaseGesture(inner);
}

QTEST_MAIN(tst_QtFlickGesture)
#include "tst_qtflickgesture.moc"
