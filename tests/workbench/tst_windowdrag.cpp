/*
 * Feeds WindowDrag hand-made mouse events and records the steps its callback receives. A left
 * press sets the starting spot, and a move inside the area's band then reports a step from the
 * last accepted spot to the new one. One test tries rows at the band's edges, the other the button
 * states that must give no step.
 */
#include "workbench/WindowDrag.h"

#include <QMouseEvent>
#include <QtTest>

namespace {

// A screen whose room for windows starts below a 20-pixel bar.
const QRect kArea(0, 20, 1000, 780);

QMouseEvent mouse(QEvent::Type type, const QPoint &global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The local position stays at (5, 5), so the expected steps can come from the global one
    // alone.
    return QMouseEvent(type, QPointF(5, 5), QPointF(global), button, buttons, Qt::NoModifier);
}

} // namespace

class tst_WindowDrag : public QObject
{
    Q_OBJECT

private slots:
    void band_data();
    void band();
    void onlyTheLeftButtonDrags();
};

void tst_WindowDrag::band_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("moves");

    QTest::newRow("inside") << 400 << true;
    // The area's top is 20: y = 30 is still ignored, y = 31 is the first row that moves.
    QTest::newRow("ten below the top") << kArea.top() + 10 << false;
    QTest::newRow("eleven below the top") << kArea.top() + 11 << true;
    // QRect::bottom() is top + height - 1, here 799, so row 800 is already outside.
    QTest::newRow("last row") << kArea.bottom() << true;
    QTest::newRow("below the area") << kArea.bottom() + 1 << false;
}

void tst_WindowDrag::band()
{
    QFETCH(int, y);
    QFETCH(bool, moves);

    QList<QPair<QPoint, QPoint>> steps;
    WindowDrag drag([&steps](const QPoint &from, const QPoint &to) { steps.append({from, to}); });
    const QPoint press(500, 300);
    drag.press(mouse(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton));
    drag.move(mouse(QEvent::MouseMove, QPoint(510, y), Qt::NoButton, Qt::LeftButton), kArea);
    drag.move(mouse(QEvent::MouseMove, QPoint(520, 350), Qt::NoButton, Qt::LeftButton), kArea);

    // The step after an ignored one counts from the last spot inside the band.
    const QPoint last = moves ? QPoint(510, y) : press;
    QList<QPair<QPoint, QPoint>> expected;
    if (moves)
        expected.append({press, last});
    // With y = 30 the one step runs from (500, 300); with y = 31 this step starts at (510, 31).
    expected.append({last, QPoint(520, 350)});
    QCOMPARE(steps, expected);
}

void tst_WindowDrag::onlyTheLeftButtonDrags()
{
    int steps = 0;
    WindowDrag drag([&steps](const QPoint &, const QPoint &) { ++steps; });
    drag.press(mouse(QEvent::MouseButtonPress, QPoint(500, 300), Qt::RightButton, Qt::RightButton));
    drag.move(mouse(QEvent::MouseMove, QPoint(510, 310), Qt::NoButton, Qt::RightButton), kArea);
    QCOMPARE(steps, 0);

    drag.press(mouse(QEvent::MouseButtonPress, QPoint(500, 300), Qt::LeftButton, Qt::LeftButton));
    // A move that no longer holds the button (its release went elsewhere).
    drag.move(mouse(QEvent::MouseMove, QPoint(510, 310), Qt::NoButton, Qt::NoButton), kArea);
    QCOMPARE(steps, 0);
    drag.release(mouse(QEvent::MouseButtonRelease, QPoint(510, 310), Qt::LeftButton, Qt::NoButton));
    // After the release, a held left button alone gives no step: a new press is needed.
    drag.move(mouse(QEvent::MouseMove, QPoint(520, 320), Qt::NoButton, Qt::LeftButton), kArea);
    QCOMPARE(steps, 0);
}

QTEST_GUILESS_MAIN(tst_WindowDrag)
#include "tst_windowdrag.moc"
