/*
 * Checks the geometry functions of SkinLayout against numbers worked out for one picture and one
 * screen. Portrait cases use no turn, landscape cases the quarter turn from landscape(), which
 * maps a point (x, y) to (y, 300 - x); the expected values of the turned rectangles follow from
 * that.
 */
#include "device/SkinFloatButton.h"
#include "device/SkinLayout.h"

#include <QtTest>

namespace {

const QSize Picture(300, 600);
const QRect Screen(10, 50, 240, 320);

// The rotation alone would carry the picture to negative y; pictureTransform() adds the shift that
// brings it back to the origin, which depends on the picture's size.
QTransform landscape()
{
    return SkinLayout::pictureTransform(SkinLayout::landscapeRotation(), Picture);
}

} // namespace

class tst_SkinLayout : public QObject
{
    Q_OBJECT

private slots:
    void pictureTransform();
    void viewGeometry_data();
    void viewGeometry();
    void statusbarGeometry_data();
    void statusbarGeometry();
    void keyRegion_data();
    void keyRegion();
    void floatButtonGeometry_data();
    void floatButtonGeometry();
};

void tst_SkinLayout::pictureTransform()
{
    QVERIFY(SkinLayout::pictureTransform(QTransform(), Picture).isIdentity());
    const QTransform turned = landscape();
    QCOMPARE(turned.mapRect(QRect(QPoint(0, 0), Picture)), QRect(0, 0, 600, 300));
    // A quarter turn against the clock: the top-left corner goes to the bottom-left.
    QCOMPARE(turned.map(QPoint(0, 0)), QPoint(0, 300));
    QCOMPARE(turned.map(QPoint(300, 0)), QPoint(0, 0));
}

void tst_SkinLayout::viewGeometry_data()
{
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<int>("statusbarHeight");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("portrait") << true << 0 << Screen;
    QTest::newRow("portrait below a status bar") << true << 20 << QRect(10, 70, 240, 300);
    // Left is the old top, 50; top is 300 - (10 + 240) = 50. That both are 50 comes from the
    // chosen numbers.
    QTest::newRow("landscape") << false << 0 << QRect(50, 50, 320, 240);
    // The bar is taken off after the turn, 20 pixels from the top as shown, so the height goes
    // from 240 to 220 and the width stays 320.
    QTest::newRow("landscape below a status bar") << false << 20 << QRect(50, 70, 320, 220);
}

void tst_SkinLayout::viewGeometry()
{
    QFETCH(bool, portrait);
    QFETCH(int, statusbarHeight);
    QFETCH(QRect, geometry);
    const QRect actual = portrait ? SkinLayout::portraitViewGeometry(Screen, statusbarHeight)
                                  : SkinLayout::landscapeViewGeometry(Screen, landscape(), statusbarHeight);
    QCOMPARE(actual, geometry);
}

// The bar fills the top 20 pixels of the screen, just what viewGeometry() expects to be left free:
// 50 + 20 = 70.
void tst_SkinLayout::statusbarGeometry_data()
{
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("portrait") << true << QRect(10, 50, 240, 20);
    QTest::newRow("landscape") << false << QRect(50, 50, 320, 20);
}

void tst_SkinLayout::statusbarGeometry()
{
    QFETCH(bool, portrait);
    QFETCH(QRect, geometry);
    QCOMPARE(SkinLayout::statusbarGeometry(Screen, portrait ? QTransform() : landscape(), 20), geometry);
}

void tst_SkinLayout::keyRegion_data()
{
    QTest::addColumn<QPolygon>("polygon");
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outside");
    QTest::addColumn<QRect>("bounds");

    const QPolygon rect(QVector<QPoint>{ QPoint(10, 20), QPoint(30, 40) });
    const QPolygon reversed(QVector<QPoint>{ QPoint(30, 40), QPoint(10, 20) });
    const QPolygon triangle(QVector<QPoint>{ QPoint(0, 0), QPoint(40, 0), QPoint(0, 40) });
    // Both corners belong to the area, so 10 to 30 is 21 pixels wide.
    QTest::newRow("two points span a rectangle") << rect << true << QPoint(30, 40) << QPoint(31, 40) << QRect(10, 20, 21, 21);
    QTest::newRow("corners in any order") << reversed << true << QPoint(10, 20) << QPoint(9, 20) << QRect(10, 20, 21, 21);
    // The two corners are turned first and span the rectangle afterwards: (10, 20) goes to (20,
    // 290) and (30, 40) to (40, 270), giving 20 to 40 across and 270 to 290 down.
    QTest::newRow("rectangle turned") << rect << false << QPoint(30, 280) << QPoint(30, 260) << QRect(20, 270, 21, 21);
    // A QRegion made from a polygon leaves out its right and bottom edge, hence 40 and not 41.
    QTest::newRow("polygon") << triangle << true << QPoint(5, 5) << QPoint(35, 35) << QRect(0, 0, 40, 40);
}

void tst_SkinLayout::keyRegion()
{
    QFETCH(QPolygon, polygon);
    QFETCH(bool, portrait);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);
    QFETCH(QRect, bounds);
    const QRegion region = SkinLayout::keyRegion(polygon, portrait ? QTransform() : landscape());
    QVERIFY(region.contains(inside));
    QVERIFY(!region.contains(outside));
    QCOMPARE(region.boundingRect(), bounds);
}

void tst_SkinLayout::floatButtonGeometry_data()
{
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<QPoint>("portrait");
    QTest::addColumn<QPoint>("landscape");
    const int top = SkinFloatButton::Top;
    const int bottom = SkinFloatButton::Bottom;
    const int left = SkinFloatButton::Left;
    const int right = SkinFloatButton::Right;
    QTest::newRow("top left") << top << left << QPoint(4, 4) << QPoint(4, 4);
    QTest::newRow("bottom left") << bottom << left << QPoint(4, 580) << QPoint(4, 280);
    // Anchors refer to the picture as it is shown and do not turn with it. In portrait 300 - 4 -
    // 16 = 280 and 600 - 4 - 16 = 580; in landscape the two sides swap.
    QTest::newRow("bottom right") << bottom << right << QPoint(280, 580) << QPoint(580, 280);
    QTest::newRow("top right") << top << right << QPoint(280, 4) << QPoint(580, 4);
}

void tst_SkinLayout::floatButtonGeometry()
{
    QFETCH(int, vertical);
    QFETCH(int, horizontal);
    QFETCH(QPoint, portrait);
    QFETCH(QPoint, landscape);

    SkinFloatButton button;
    button.position = QPoint(4, 4);
    button.size = QSize(16, 16);
    button.verticalAnchor = vertical;
    button.horizontalAnchor = horizontal;
    QCOMPARE(SkinLayout::floatButtonGeometry(button, Picture, true), QRect(portrait, QSize(16, 16)));
    QCOMPARE(SkinLayout::floatButtonGeometry(button, Picture, false), QRect(landscape, QSize(16, 16)));
}

// Geometry values need no window system, so no GUI application is started.
QTEST_GUILESS_MAIN(tst_SkinLayout)
#include "tst_skinlayout.moc"
