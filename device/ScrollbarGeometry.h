#ifndef SCROLLBARGEOMETRY_H
#define SCROLLBARGEOMETRY_H

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the thin scroll indicators lie over a viewport showing part of the
// content; an empty rectangle where the content fits.
class ScrollbarGeometry
{
public:
    static constexpr int Thickness = 4;

    static QRectF verticalBar(const QSizeF &viewport, const QSizeF &content, const QPointF &position);
    static QRectF horizontalBar(const QSizeF &viewport, const QSizeF &content, const QPointF &position);
};

#endif
