/*
 * Places each bar along its edge of the viewport, sized by the visible share of the content and
 * moved by the scroll position.
 */
#include "device/ScrollbarGeometry.h"

#include <QtGlobal>

QRectF ScrollbarGeometry::verticalBar(const QSizeF &viewport, const QSizeF &content, const QPointF &position)
{
    const qreal vw = viewport.width();
    const qreal vh = viewport.height();
    const qreal ch = content.height();
    if (!(ch > vh))
        return QRectF();
    const int minimum = int(vh / 5);
    // For a view of 100 on content of 400, the length is 25, above the minimum of 20; position 300
    // puts the top at 74, so the bar ends at 99.
    const int length = qMax(int(vh * vh / ch), minimum);
    return QRectF(vw - Thickness - 1, position.y() * (vh - length - 1) / (ch - vh), Thickness, length);
}

QRectF ScrollbarGeometry::horizontalBar(const QSizeF &viewport, const QSizeF &content, const QPointF &position)
{
    const qreal vw = viewport.width();
    const qreal vh = viewport.height();
    const qreal cw = content.width();
    if (!(cw > vw))
        return QRectF();
    const int minimum = int(vw / 5);
    const int length = qMax(int(vw * vw / cw), minimum);
    return QRectF(position.x() * (vw - length - 1) / (cw - vw), vh - Thickness - 1, length, Thickness);
}
