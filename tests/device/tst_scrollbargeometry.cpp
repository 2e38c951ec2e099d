/*
 * Checks where scroll bars are placed and when the overlay paints them. The geometry functions
 * take the viewport size, content size and scroll position and return a rectangle, empty when
 * there is nothing to scroll. The overlay test feeds in the same kind of sizes, renders the widget
 * into an image and probes one pixel inside the expected bar.
 */
#include "device/ScrollbarGeometry.h"
#include "device/ScrollbarOverlay.h"

#include <QtTest>

class tst_ScrollbarGeometry : public QObject
{
    Q_OBJECT

private slots:
    void verticalBar_data();
    void verticalBar();
    void horizontalBar();
    void overlayPaintsOnlyWhenShown();
};

void tst_ScrollbarGeometry::verticalBar_data()
{
    QTest::addColumn<QSizeF>("content");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QRectF>("bar");
    // A 240x320 viewport throughout.
    QTest::newRow("sizes not known yet") << QSizeF(-1, -1) << QPointF() << QRectF();
    QTest::newRow("content as tall as the viewport") << QSizeF(240, 320) << QPointF() << QRectF();
    // The length is the visible share of the content, 320 * 320 / 640 = 160. The bar is 4 px wide
    // and keeps 1 px from the right edge: 240 - 4 - 1 = 235.
    QTest::newRow("twice as tall, at the top") << QSizeF(240, 640) << QPointF() << QRectF(235, 0, 4, 160);
    // At the bottom the bar ends one pixel above the viewport's bottom.
    QTest::newRow("twice as tall, at the bottom")
        << QSizeF(240, 640) << QPointF(0, 320) << QRectF(235, 159, 4, 160);
    // The visible share would be 320 * 320 / 100000, about 1 px, so the minimum of 320 / 5 = 64
    // applies.
    QTest::newRow("very long page gets a fifth of the viewport")
        << QSizeF(240, 100000) << QPointF() << QRectF(235, 0, 4, 64);
    // The minimum length must also count in the placement: 320 - 64 - 1 = 255.
    QTest::newRow("very long page, at the bottom")
        << QSizeF(240, 100000) << QPointF(0, 100000 - 320) << QRectF(235, 255, 4, 64);
}

void tst_ScrollbarGeometry::verticalBar()
{
    QFETCH(QSizeF, content);
    QFETCH(QPointF, position);
    QFETCH(QRectF, bar);
    // A content size of (-1, -1) marks the row where the viewport is unknown too.
    const QSizeF viewport = content == QSizeF(-1, -1) ? QSizeF(-1, -1) : QSizeF(240, 320);
    QCOMPARE(ScrollbarGeometry::verticalBar(viewport, content, position), bar);
}

void tst_ScrollbarGeometry::horizontalBar()
{
    QCOMPARE(ScrollbarGeometry::horizontalBar(QSizeF(240, 320), QSizeF(240, 320), QPointF()), QRectF());
    // Same rules with the axes swapped: length 240 * 240 / 480 = 120, x = 240 - 120 - 1 = 119, y =
    // 320 - 4 - 1 = 315.
    QCOMPARE(ScrollbarGeometry::horizontalBar(QSizeF(240, 320), QSizeF(480, 320), QPointF(240, 0)),
             QRectF(119, 315, 120, 4));
}

void tst_ScrollbarGeometry::overlayPaintsOnlyWhenShown()
{
    QWidget parent;
    parent.resize(240, 320);
    // Declared after its parent, so it is destroyed first and the parent does not try to delete an
    // object on the stack.
    ScrollbarOverlay overlay(&parent, ScrollbarOverlay::VisibleWhenScrolling);
    overlay.resize(240, 320);
    overlay.setScrollbarBackgroundBrush(QBrush(Qt::red));
    overlay.setScrollbarBorderPen(QPen(Qt::red));
    overlay.setParentViewportSize(QSizeF(240, 320));
    overlay.setParentContentSize(QSizeF(240, 640));

    auto barPixel = [&overlay]() {
        QImage image(overlay.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Without DrawWindowBackground the image stays transparent where the overlay paints
        // nothing, so alpha 0 means no bar. The probed pixel (237, 80) lies in the middle of the
        // bar at (235, 0), sized 4x160.
        overlay.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(237, 80);
    };
    QCOMPARE(barPixel().alpha(), 0);
    overlay.setVisibility(ScrollbarOverlay::VisibleAlways);
    QCOMPARE(barPixel(), QColor(Qt::red));
    overlay.setVisibility(ScrollbarOverlay::VisibleWhenScrolling);
    // In this mode the scroller's state decides: Dragging shows the bar, and going to Pressed
    // hides it again.
    overlay.stateChanged(QtScroller::Dragging);
    QCOMPARE(barPixel(), QColor(Qt::red));
    overlay.stateChanged(QtScroller::Pressed);
    QCOMPARE(barPixel().alpha(), 0);
    // The overlay covers the whole parent and would otherwise take its mouse events.
    QVERIFY(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
}

QTEST_MAIN(tst_ScrollbarGeometry)
#include "tst_scrollbargeometry.moc"
