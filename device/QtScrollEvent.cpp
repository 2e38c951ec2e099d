/*
 * Stores the values of one scroll instruction at construction; there are no setters, so the target
 * can only read them.
 */
#include "device/QtScrollEvent.h"

struct QtScrollEvent::Data
{
    QPointF contentPosition;
    QPointF overshoot;
    ScrollState phase;
    QPointF step;
};

QtScrollEvent::QtScrollEvent(const QPointF &contentPosition, const QPointF &overshoot, ScrollState phase,
                             const QPointF &step)
    : QEvent(Type)
    , d(new Data{contentPosition, overshoot, phase, step})
{
}

// Defined here, where Data is complete, because unique_ptr needs the full type to delete it.
QtScrollEvent::~QtScrollEvent() = default;

QPointF QtScrollEvent::contentPosition() const
{
    return d->contentPosition;
}

QPointF QtScrollEvent::overshoot() const
{
    return d->overshoot;
}

QtScrollEvent::ScrollState QtScrollEvent::phase() const
{
    return d->phase;
}

QPointF QtScrollEvent::step() const
{
    return d->step;
}
