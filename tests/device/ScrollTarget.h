/*
 * Stands in for a scrollable page when scroll events are tested. Each scroll event overwrites the
 * position that the next prepare event reports, so a new gesture starts where the last one ended.
 * A test sets the range and position beforehand and reads the two lists afterwards.
 */
#ifndef SCROLLTARGET_H
#define SCROLLTARGET_H

#include "device/QtScrollEvent.h"
#include "device/QtScrollPrepareEvent.h"

#include <QList>
#include <QMouseEvent>
#include <QWidget>

// A widget that scrolls like a page view: it answers prepare events with
// its geometry, follows scroll events and records both, and the mouse
// events it gets.
class ScrollTarget : public QWidget
{
public:
    struct Scroll
    {
        QPointF position;
        QPointF overshoot;
        QtScrollEvent::ScrollState phase;
    };

    // Zero width leaves only vertical travel, from 0 to 10000.
    QRectF range = QRectF(0, 0, 0, 10000);
    QPointF position;
    bool acceptPrepare = true;
    QList<Scroll> scrolls;
    QList<QMouseEvent> mouseEvents;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QtScrollPrepareEvent::Type) {
            // Refusing leaves the event without geometry and not accepted here.
            if (!acceptPrepare)
                return false;
            auto *prepare = static_cast<QtScrollPrepareEvent *>(event);
            prepare->setViewportSize(size());
            prepare->setContentRange(range);
            prepare->setContentPosition(position);
            prepare->accept();
            return true;
        }
        if (event->type() == QtScrollEvent::Type) {
            auto *scroll = static_cast<QtScrollEvent *>(event);
            position = scroll->contentPosition();
            scrolls.append({scroll->contentPosition(), scroll->overshoot(), scroll->phase()});
            return true;
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // Stored as a copy, because the sender owns the event and it may be gone once this
            // returns.
            mouseEvents.append(*static_cast<QMouseEvent *>(event));
            return true;
        default:
            return QWidget::event(event);
        }
    }
};

#endif
