/*
 * Stateless geometry for a skin picture: callers build a matrix with pictureTransform, then pass
 * it to the functions that place keys, view and status bar.
 */
#include "device/SkinLayout.h"

#include "device/SkinFloatButton.h"

#include <QImage>

QTransform SkinLayout::pictureTransform(const QTransform &m, const QSize &picture)
{
    // Turning a 300 by 500 picture by -90 degrees puts y between -300 and 0; trueMatrix adds the
    // shift of 300 that brings it back to 0.
    return QImage::trueMatrix(m, picture.width(), picture.height());
}

QTransform SkinLayout::landscapeRotation()
{
    return QTransform().rotate(-90);
}

QRegion SkinLayout::keyRegion(const QPolygon &polygon, const QTransform &matrix)
{
    const QPolygon mapped = matrix.map(polygon);
    // A turn can swap which corner is top left, hence normalized().
    if (mapped.size() == 2)
        return QRegion(QRect(mapped.at(0), mapped.at(1)).normalized());
    return QRegion(mapped, Qt::OddEvenFill);
}

QRect SkinLayout::portraitViewGeometry(const QRect &screen, int statusbarHeight)
{
    return screen.adjusted(0, statusbarHeight, 0, 0);
}

QRect SkinLayout::landscapeViewGeometry(const QRect &screen, const QTransform &matrix, int statusbarHeight)
{
    const QPoint p = matrix.mapRect(screen).topLeft();
    // Width and height trade places: a 240 by 320 screen with a 20 pixel bar gives a view of 320
    // by 220.
    return QRect(p.x(), p.y() + statusbarHeight, screen.height(), screen.width() - statusbarHeight);
}

QRect SkinLayout::statusbarGeometry(const QRect &screen, const QTransform &matrix, int statusbarHeight)
{
    const QRect mapped = matrix.mapRect(screen);
    return QRect(mapped.topLeft(), QSize(mapped.width(), statusbarHeight));
}

QRect SkinLayout::floatButtonGeometry(const SkinFloatButton &button, const QSize &picture, bool portrait)
{
    const int width = portrait ? picture.width() : picture.height();
    const int height = portrait ? picture.height() : picture.width();
    const QSize size = button.size;
    // Right offsets count from the far edge: width 300, offset 10 and button width 40 give x =
    // 250.
    const int x = button.horizontalAnchor == SkinFloatButton::Left
        ? button.position.x() : width - button.position.x() - size.width();
    const int y = button.verticalAnchor == SkinFloatButton::Top
        ? button.position.y() : height - button.position.y() - size.height();
    return QRect(QPoint(x, y), size);
}
