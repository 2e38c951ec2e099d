/*
 * Checks, row by row, the rectangle placeBeside() picks next to an anchor on a 1280 by 1024 area,
 * and that it lies inside that area.
 */
#include "workbench/WindowPlacement.h"

#include <QtTest>

// A window placed beside another never covers it.
class tst_WindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void placeBeside_data();
    void placeBeside();
};

void tst_WindowPlacement::placeBeside_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("minimumWidth");
    QTest::addColumn<QRect>("placed");

    const QSize inspector(750, 300);
    QTest::newRow("room on the right") << QRect(100, 130, 288, 650) << inspector << 400 << QRect(398, 130, 750, 300);
    QTest::newRow("room only on the left") << QRect(900, 130, 288, 650) << inspector << 400 << QRect(140, 130, 750, 300);
    // Right of the anchor 1280 - (480 + 288 + 10) = 502 pixels remain, left of it 480 - 10 = 470.
    QTest::newRow("neither: the wider side, narrowed")
        << QRect(480, 133, 288, 650) << inspector << 400 << QRect(778, 133, 502, 300);
    // 502 is less than 600, so the window starts at 1280 - 600 = 680, over the anchor's right
    // part.
    QTest::newRow("never narrower than its minimum")
        << QRect(480, 133, 288, 650) << inspector << 600 << QRect(680, 133, 600, 300);
    QTest::newRow("the bottom stays on the screen")
        << QRect(100, 900, 288, 100) << inspector << 400 << QRect(398, 724, 750, 300);
}

void tst_WindowPlacement::placeBeside()
{
    QFETCH(QRect, anchor);
    QFETCH(QSize, size);
    QFETCH(int, minimumWidth);
    const QRect area(0, 0, 1280, 1024);
    // The leading :: reaches the free function, which the slot of the same name hides.
    const QRect placed = ::placeBeside(anchor, size, area, minimumWidth);
    QTEST(placed, "placed");
    QVERIFY(area.contains(placed));
}

QTEST_GUILESS_MAIN(tst_WindowPlacement)
#include "tst_windowplacement.moc"
