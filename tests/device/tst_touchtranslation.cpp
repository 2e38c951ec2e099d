/*
 * Runs table-driven tests of four TouchTranslation functions: a slot ending in _data supplies
 * rows, and the slot without that ending calls the function under test once per row. The rows are
 * built from small hand-made touch points and depend on nothing a previous row did. Lists are
 * compared through describe(), so a failing row prints ids, states and positions.
 */
#include "device/TouchTranslation.h"

#include <QtTest>

using TouchTranslation::TouchPoints;

// QTest::addColumn and QFETCH carry values by their meta type, so the list type has to be declared
// before a column can hold it.
Q_DECLARE_METATYPE(TouchPoints)

namespace {

// y stays 0, so x alone tells apart two points with the same id and state, such as an old entry
// and the one that replaces it.
QTouchEvent::TouchPoint point(int id, Qt::TouchPointState state, qreal x = 0)
{
    QTouchEvent::TouchPoint p(id);
    p.setState(state);
    p.setPos(QPointF(x, 0));
    return p;
}

// Ids, states and x positions, for comparing lists of points.
QString describe(const TouchPoints &points)
{
    QStringList parts;
    for (const QTouchEvent::TouchPoint &p : points)
        parts << QStringLiteral("%1:%2@%3").arg(p.id()).arg(int(p.state())).arg(p.pos().x());
    // A moved point with id 0 at x 9 reads "0:2@9". An empty list gives an empty text.
    return parts.join(QLatin1Char(' '));
}

} // namespace

class tst_TouchTranslation : public QObject
{
    Q_OBJECT

private slots:
    void pointState_data();
    void pointState();
    void storePoint_data();
    void storePoint();
    void decide_data();
    void decide();
    void dropReleasedPoints_data();
    void dropReleasedPoints();
};

void tst_TouchTranslation::pointState_data()
{
    QTest::addColumn<QEvent::Type>("mouse");
    QTest::addColumn<int>("state");
    QTest::newRow("press") << QEvent::MouseButtonPress << int(Qt::TouchPointPressed);
    QTest::newRow("release") << QEvent::MouseButtonRelease << int(Qt::TouchPointReleased);
    QTest::newRow("move") << QEvent::MouseMove << int(Qt::TouchPointMoved);
}

void tst_TouchTranslation::pointState()
{
    QFETCH(QEvent::Type, mouse);
    QFETCH(int, state);
    QCOMPARE(int(TouchTranslation::pointStateFor(mouse)), state);
}

void tst_TouchTranslation::storePoint_data()
{
    QTest::addColumn<TouchPoints>("before");
    QTest::addColumn<TouchPoints>("after");
    // Must stay equal to the point that storePoint() passes in, because the expected lists contain
    // this one.
    const auto next = point(0, Qt::TouchPointMoved, 9);
    QTest::newRow("empty list: appended") << TouchPoints() << TouchPoints{next};
    QTest::newRow("first has id 0: overwritten")
        << TouchPoints{point(0, Qt::TouchPointPressed, 1)} << TouchPoints{next};
    QTest::newRow("second has id 0: overwritten")
        << TouchPoints{point(3, Qt::TouchPointPressed, 1), point(0, Qt::TouchPointPressed, 2)}
        << TouchPoints{point(3, Qt::TouchPointPressed, 1), next};
    QTest::newRow("no id 0 among the first two: appended")
        << TouchPoints{point(3, Qt::TouchPointPressed, 1)}
        << TouchPoints{point(3, Qt::TouchPointPressed, 1), next};
    // Only the first two entries are searched for id 0. With ids 3, 4, 0 the new point is added at
    // the end, and the list then holds id 0 twice.
    QTest::newRow("id 0 only third: appended")
        << TouchPoints{point(3, Qt::TouchPointPressed, 1), point(4, Qt::TouchPointPressed, 2),
                       point(0, Qt::TouchPointPressed, 3)}
        << TouchPoints{point(3, Qt::TouchPointPressed, 1), point(4, Qt::TouchPointPressed, 2),
                       point(0, Qt::TouchPointPressed, 3), next};
}

void tst_TouchTranslation::storePoint()
{
    QFETCH(TouchPoints, before);
    QFETCH(TouchPoints, after);
    // The list is changed in place, so after this call "before" holds the result.
    TouchTranslation::storePoint(before, point(0, Qt::TouchPointMoved, 9));
    QCOMPARE(describe(before), describe(after));
}

void tst_TouchTranslation::decide_data()
{
    QTest::addColumn<TouchPoints>("points");
    QTest::addColumn<bool>("timerRunning");
    QTest::addColumn<QEvent::Type>("type");
    QTest::addColumn<bool>("swallow");
    const auto pressed = point(0, Qt::TouchPointPressed);
    const auto moved = point(0, Qt::TouchPointMoved);
    const auto released = point(0, Qt::TouchPointReleased);
    QTest::newRow("press begins") << TouchPoints{pressed} << false << QEvent::TouchBegin << false;
    QTest::newRow("move updates") << TouchPoints{moved} << false << QEvent::TouchUpdate << false;
    // This row and the next differ only in the timer: running, the release ends the touch;
    // stopped, it is an update to be swallowed.
    QTest::newRow("release while the tap timer runs: tap")
        << TouchPoints{released} << true << QEvent::TouchEnd << false;
    QTest::newRow("release after a drag or a long press: swallowed")
        << TouchPoints{released} << false << QEvent::TouchUpdate << true;
    // With a second point in the list, neither the released first point nor the running timer
    // makes a tap.
    QTest::newRow("two points only update")
        << TouchPoints{released, point(3, Qt::TouchPointPressed)} << true << QEvent::TouchUpdate << false;
}

void tst_TouchTranslation::decide()
{
    QFETCH(TouchPoints, points);
    QFETCH(bool, timerRunning);
    QFETCH(QEvent::Type, type);
    QFETCH(bool, swallow);
    const TouchTranslation::TouchDecision decision = TouchTranslation::decide(points, timerRunning);
    QCOMPARE(decision.type, type);
    QCOMPARE(decision.swallow, swallow);
}

void tst_TouchTranslation::dropReleasedPoints_data()
{
    QTest::addColumn<TouchPoints>("before");
    QTest::addColumn<TouchPoints>("after");
    const auto pressed = point(0, Qt::TouchPointPressed, 1);
    const auto released = point(0, Qt::TouchPointReleased, 2);
    const auto otherReleased = point(3, Qt::TouchPointReleased, 3);
    QTest::newRow("released alone") << TouchPoints{released} << TouchPoints();
    QTest::newRow("pressed kept") << TouchPoints{pressed} << TouchPoints{pressed};
    QTest::newRow("released second") << TouchPoints{pressed, otherReleased} << TouchPoints{pressed};
    // Taking out the first moves id 3 to the front, where it is not looked at again, so it stays
    // although it is released.
    QTest::newRow("both released: the second moves up and stays")
        << TouchPoints{released, otherReleased} << TouchPoints{otherReleased};
    // The same skipping with three: of ids 0, 3 and 4, the first and last go and 3 stays.
    QTest::newRow("three released: two go")
        << TouchPoints{released, otherReleased, point(4, Qt::TouchPointReleased, 4)}
        << TouchPoints{otherReleased};
}

void tst_TouchTranslation::dropReleasedPoints()
{
    QFETCH(TouchPoints, before);
    QFETCH(TouchPoints, after);
    TouchTranslation::dropReleasedPoints(before);
    QCOMPARE(describe(before), describe(after));
}

// Points and lists need no application object or event loop, so none is created.
QTEST_APPLESS_MAIN(tst_TouchTranslation)
#include "tst_touchtranslation.moc"
