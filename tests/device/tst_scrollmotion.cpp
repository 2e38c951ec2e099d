/*
 * Checks the arithmetic of scrolling without a widget or a real clock. A drag goes through
 * press(), collectDrag() and release(), which yield a speed; planFlick() and planScrollTo() turn a
 * speed or a target into a queue of timed segments per axis; applyScrollStep() then moves the
 * content to where the segments put it at the current time. Distances are in pixels, speeds in
 * metres per second and clock times in milliseconds, so the pixels-per-metre value links the first
 * two. prepare() supplies the viewport size, range and start position before anything is planned.
 */
#include "device/QtScrollerPropertiesPrivate.h"
#include "device/ScrollMotion.h"

#include <QtTest>

namespace {

const qreal Ppm96 = 96 / 0.0254; // about 3779.53 pixels per metre

// A motion on a clock the test moves by hand.
struct Fixture
{
    explicit Fixture(const QRectF &range, const QPointF &position = QPointF(), qreal ppm = Ppm96)
        : motion([this]() { return now; })
    {
        motion.setPixelPerMetre(QPointF(ppm, ppm));
        motion.prepare(QSizeF(240, 320), range, position);
    }

    // Declared before the motion so that it is initialised first, as the clock function reads it.
    // That function captures this, so a Fixture must not be copied or moved.
    qint64 now = 0;
    ScrollMotion motion;
};

} // namespace

class tst_ScrollMotion : public QObject
{
    Q_OBJECT

private slots:
    void curveSlope();
    void progressForValue();
    void flickPlan();
    void slowReleasePlansNothing();
    void flickOvershootIsLimited();
    void springBackFromOvershoot();
    void fastSampleIsLimited();
    void boostedFlick();
    void axisLock();
    void dragPastEdge();
    void scrollToSteps_data();
    void scrollToSteps();
    void replanAfterContentShrinks();
    void segmentVelocity();
};

void tst_ScrollMotion::curveSlope()
{
    // The exact slope at 0 is 2. Measured over a step of 0.01 it is (1 - 0.99 * 0.99) / 0.01 =
    // 1.99, and the flick durations below build on that figure.
    QCOMPARE(ScrollMotion::curveSlope(QEasingCurve::OutQuad, 0), 1.99);
    QCOMPARE(ScrollMotion::curveSlope(QEasingCurve::Linear, 0.7), 1.0);
}

void tst_ScrollMotion::progressForValue()
{
    const QEasingCurve outQuad(QEasingCurve::OutQuad);
    const qreal progress = ScrollMotion::progressForValue(outQuad, 0.75);
    // The inverse is approximate, hence the tolerance; the exact progress for 0.75 is 0.5.
    QVERIFY(qAbs(outQuad.valueForProgress(progress) - 0.75) < 0.02);
    // Values beyond 1 come back unchanged.
    QCOMPARE(ScrollMotion::progressForValue(outQuad, 1.5), 1.5);
    // Has to be announced before the call that prints it. The value is then handed back as it
    // came.
    QTest::ignoreMessage(QtWarningMsg, "progressForValue(): QEasingCurves of type 29 do not have an inverse, "
                                       "since they are not injective.");
    QCOMPARE(ScrollMotion::progressForValue(QEasingCurve::InElastic, 0.4), 0.4);
}

void tst_ScrollMotion::flickPlan()
{
    Fixture f(QRectF(0, 0, 0, 100000));
    f.motion.planFlick(QPointF(0, 0.5));
    QVERIFY(f.motion.segments(Qt::Horizontal).isEmpty());
    QCOMPARE(f.motion.segments(Qt::Vertical).size(), 1);
    // A copy, because the step at the end takes the segment off the queue.
    const MotionSegment segment = f.motion.segments(Qt::Vertical).head();
    QCOMPARE(segment.duration, qint64(4020)); // T = 2 * 0.5 / (0.125 * 1.99) s
    // The distance makes the curve start at the release speed: 0.5 m/s * 4.0201 s / 1.99 = 1.0101
    // m, times 3779.53 px/m.
    QVERIFY(qAbs(segment.distance - 3817.6) < 0.1);
    QCOMPARE(segment.stopPos, segment.distance);
    QCOMPARE(f.motion.finalPosition().y(), segment.stopPos);

    f.now = 4020;
    f.motion.applyScrollStep();
    QCOMPARE(f.motion.contentPosition().y(), segment.stopPos);
    QVERIFY(!f.motion.hasSegments());
}

void tst_ScrollMotion::slowReleasePlansNothing()
{
    Fixture f(QRectF(0, 0, 1000, 1000), QPointF(500, 500));
    // The start is in the middle of the range with room on both sides, so it is the low speed that
    // prevents a plan, whatever the direction.
    f.motion.planFlick(QPointF(0.049, -0.049));
    QVERIFY(!f.motion.hasSegments());
}

void tst_ScrollMotion::flickOvershootIsLimited()
{
    Fixture f(QRectF(0, 0, 0, 1000), QPointF(0, 900));
    // Unlimited, the flick would go 3817.6 px from 900, far beyond the edge at 1000.
    f.motion.planFlick(QPointF(0, 0.5));
    const QQueue<MotionSegment> &segments = f.motion.segments(Qt::Vertical);
    QCOMPARE(segments.size(), 2);
    // Half the viewport's height past the edge, then back in 0.7 of 0.7 s.
    QCOMPARE(segments.at(0).stopPos, 1160.0);
    QCOMPARE(segments.at(1).kind, MotionSegment::Overshoot);
    QVERIFY(qAbs(segments.at(1).duration - 490) <= 1); // 0.7 * 0.7 s, truncated to ms
    QCOMPARE(segments.at(1).stopPos, 1000.0);
    // The first segment is cut off at the progress where it reaches 1160, and the spring-back
    // starts at that moment rather than after the full duration.
    QCOMPARE(segments.at(1).startTime, segments.at(0).startTime
             + qint64(segments.at(0).duration * segments.at(0).stopProgress));

    // Copied, since its values are still needed after the steps have emptied the queue.
    const MotionSegment springBack = segments.at(1);
    f.now = springBack.startTime;
    f.motion.applyScrollStep();
    // Position 1160 is reported in two parts: the content held at the edge, 1000, and an overshoot
    // of 160.
    QCOMPARE(f.motion.contentPosition().y(), 1000.0);
    QCOMPARE(f.motion.overshootPosition().y(), 160.0);
    f.now += springBack.duration;
    QCOMPARE(f.motion.applyScrollStep().y(), 160.0); // the overshoot before the step
    QCOMPARE(f.motion.overshootPosition().y(), 0.0);
    QVERIFY(!f.motion.hasSegments());
}

void tst_ScrollMotion::springBackFromOvershoot()
{
    Fixture f(QRectF(0, 0, 0, 1000), QPointF(0, -50));
    QCOMPARE(f.motion.overshootPosition(), QPointF(0, -50));
    // Even at zero speed a plan is made when the content is out of range, or it would stay there.
    f.motion.planFlick(QPointF());
    QCOMPARE(f.motion.segments(Qt::Vertical).size(), 1);
    QCOMPARE(f.motion.segments(Qt::Vertical).head().kind, MotionSegment::Overshoot);
    QCOMPARE(f.motion.finalPosition(), QPointF(0, 0));
}

void tst_ScrollMotion::fastSampleIsLimited()
{
    // At 1000 px/m one pixel is one millimetre, which keeps the speeds easy to work out.
    Fixture f(QRectF(0, 0, 0, 100000), QPointF(), 1000);
    QtScrollerProperties properties;
    properties.d_func()->maxFlickVelocity = 10;
    f.motion.setProperties(properties);
    f.motion.press(QPointF(0, 0), 0);
    // 100 px in 10 ms at 1000 px/m is 10 m/s; it enters at 2.5 m/s.
    f.motion.collectDrag(QPointF(0, -100), 10);
    // The speed has the opposite sign to the finger: moving up scrolls towards larger positions.
    // The drag distance below keeps the finger's own sign.
    QCOMPARE(f.motion.releaseVelocity(), QPointF(0, 2.5));
    // The drag itself keeps its full length.
    QCOMPARE(f.motion.takeDragDistance(), QPointF(0, -100));
}

void tst_ScrollMotion::boostedFlick()
{
    Fixture f(QRectF(0, 0, 0, 100000), QPointF(0, 50000), 1000);
    f.motion.press(QPointF(0, 0), 0);
    f.motion.collectDrag(QPointF(0, -1), 10);
    QCOMPARE(f.motion.releaseVelocity(), QPointF(0, 0.1));
    // Keeps the first flick's 0.1 m/s across the next press().
    f.motion.keepVelocityForBoost();

    f.motion.press(QPointF(0, 0), 100);
    // On its own this drag is 20 px in 100 ms, or 0.2 m/s; the result below comes from the kept
    // speed instead.
    f.motion.collectDrag(QPointF(0, -20), 200);
    f.motion.release(QPointF(0, -20), 200);
    QCOMPARE(f.motion.releaseVelocity(), QPointF(0, 0.3)); // 0.1 times the boost factor 3
    QVERIFY(f.motion.hasSegments());
}

void tst_ScrollMotion::axisLock()
{
    Fixture f(QRectF(0, 0, 1000, 1000), QPointF(), 1000);
    QtScrollerProperties properties;
    properties.d_func()->axisLockRatio = 0.5;
    f.motion.setProperties(properties);
    f.motion.press(QPointF(0, 0), 0);
    // 3 / 10 = 0.3 is under the ratio of 0.5, so the smaller axis is dropped.
    f.motion.collectDrag(QPointF(3, 10), 100);
    QCOMPARE(f.motion.takeDragDistance(), QPointF(0, 10));
    // The step since the last sample is (7, 8), and 7 / 8 is above the ratio, so both axes count.
    // The 3 px dropped earlier are not made up for, and taking the distance has reset it.
    f.motion.collectDrag(QPointF(10, 18), 200);
    QCOMPARE(f.motion.takeDragDistance(), QPointF(7, 8));
}

void tst_ScrollMotion::dragPastEdge()
{
    Fixture f(QRectF(0, 0, 0, 1000));
    f.motion.applyDragStep(QPointF(0, -100), true);
    QCOMPARE(f.motion.contentPosition(), QPointF(0, 0));
    // Beyond the edge the content follows at half the drag's length.
    QCOMPARE(f.motion.overshootPosition(), QPointF(0, -50));
    f.motion.applyDragStep(QPointF(0, -2000), true);
    // Limited to one viewport height.
    QCOMPARE(f.motion.overshootPosition(), QPointF(0, -320));
    // Back inside: the overshoot is used up before the content moves.
    f.motion.applyDragStep(QPointF(0, 1000), true);
    QCOMPARE(f.motion.overshootPosition(), QPointF(0, 0));
    // An overshoot of 320 stands for 640 px of drag at half rate, which leaves 1000 - 640 = 360
    // for the content.
    QCOMPARE(f.motion.contentPosition(), QPointF(0, 360));

    QtScrollerProperties never;
    never.d_func()->verticalOvershoot = QtScrollerProperties::OvershootNever;
    f.motion.setProperties(never);
    // From 360 this drag would pass the edge by 640 px, but the policy stops it there.
    f.motion.applyDragStep(QPointF(0, -1000), true);
    QCOMPARE(f.motion.overshootPosition(), QPointF(0, 0));
}

void tst_ScrollMotion::scrollToSteps_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<qreal>("position");
    QTest::newRow("start") << qint64(0) << 0.0;
    // The first part covers half the distance in 30% of the time. Halfway through it a quadratic
    // ease-in has done a quarter: 250 * 0.25 = 62.5.
    QTest::newRow("half of the eased-in first part") << qint64(150) << 62.5;
    QTest::newRow("end of the first part") << qint64(300) << 250.0;
    QTest::newRow("end") << qint64(1000) << 500.0;
    QTest::newRow("long after") << qint64(5000) << 500.0;
}

void tst_ScrollMotion::scrollToSteps()
{
    QFETCH(qint64, time);
    QFETCH(qreal, position);
    Fixture f(QRectF(0, 0, 0, 1000));
    f.motion.planScrollTo(QPointF(0, 500), 1.0);
    QVERIFY(f.motion.segments(Qt::Horizontal).isEmpty());
    QCOMPARE(f.motion.finalPosition(), QPointF(0, 500));
    // One jump straight to the requested time; a single step has to get through both parts if
    // their time is over.
    f.now = time;
    f.motion.applyScrollStep();
    QCOMPARE(f.motion.contentPosition().y(), position);
    QCOMPARE(f.motion.hasSegments(), time < 1000);
}

void tst_ScrollMotion::replanAfterContentShrinks()
{
    Fixture f(QRectF(0, 0, 0, 100000), QPointF(0, 500));
    f.motion.planFlick(QPointF(0, 0.5));
    // The plan still fits the range, so replanning must leave it alone.
    f.motion.replanInvalid(QPointF(0, 0.5));
    QVERIFY(qAbs(f.motion.finalPosition().y() - (500 + 3817.6)) < 0.1);
    f.motion.prepare(QSizeF(240, 320), QRectF(0, 0, 0, 1000), QPointF(0, 500));
    // The old target of 4317.6 now lies outside the range, so the flick is planned again and ends
    // at the new edge, after any spring-back.
    f.motion.replanInvalid(QPointF(0, 0.5));
    QCOMPARE(f.motion.finalPosition().y(), 1000.0);
}

void tst_ScrollMotion::segmentVelocity()
{
    Fixture f(QRectF(0, 0, 0, 100000), QPointF(0, 50000));
    f.motion.planFlick(QPointF(0, -0.5));
    QVERIFY(qAbs(f.motion.segmentVelocity().y() + 0.5) < 0.01);
    // Half of the 4020 ms. The slope of OutQuad falls evenly to zero, so half the speed is left.
    f.now = 2010;
    QVERIFY(qAbs(f.motion.segmentVelocity().y() + 0.25) < 0.01);
    QCOMPARE(f.motion.segmentVelocity().x(), 0.0);
}

QTEST_GUILESS_MAIN(tst_ScrollMotion)
#include "tst_scrollmotion.moc"
