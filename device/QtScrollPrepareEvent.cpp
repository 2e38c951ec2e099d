/*
 * Carries the press position to the target and the target's geometry back in the same object, so
 * the sender can read the answer once delivery returns.
 */
#include "device/QtScrollPrepareEvent.h"

struct QtScrollPrepareEvent::Data
{
    QPointF pressPosition;
    // Invalid until set, so a size nobody filled in differs from an empty one: isValid() is false
    // for (-1, -1) but true for (0, 0).
    QSizeF viewportSize = QSizeF(-1, -1);
    QRectF contentRange;
    QPointF contentPosition;
};

QtScrollPrepareEvent::QtScrollPrepareEvent(const QPointF &pressPosition)
    : QEvent(Type)
    , d(new Data)
{
    d->pressPosition = pressPosition;
}

QtScrollPrepareEvent::~QtScrollPrepareEvent() = default;

QPointF QtScrollPrepareEvent::pressPosition() const
{
    return d->pressPosition;
}

QSizeF QtScrollPrepareEvent::viewportSize() const
{
    return d->viewportSize;
}

void QtScrollPrepareEvent::setViewportSize(const QSizeF &size)
{
    d->viewportSize = size;
}

QRectF QtScrollPrepareEvent::contentRange() const
{
    return d->contentRange;
}

void QtScrollPrepareEvent::setContentRange(const QRectF &range)
{
    d->contentRange = range;
}

QPointF QtScrollPrepareEvent::contentPosition() const
{
    return d->contentPosition;
}

void QtScrollPrepareEvent::setContentPosition(const QPointF &position)
{
    d->contentPosition = position;
}
