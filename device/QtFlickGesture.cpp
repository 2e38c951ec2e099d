/*
 * Ties a gesture to the scroller its receiver already has and records where the receiver's window
 * moves.
 */
#include "device/QtFlickGesture.h"

#include "device/QtScroller.h"

#include <QMoveEvent>
#include <QWidget>

// hasScroller() is asked first because scroller() would create one; a null scroller makes the
// recognizer ignore the gesture's input.
QtFlickGesture::QtFlickGesture(QObject *receiver, Qt::MouseButton button, QObject *parent)
    : QGesture(parent)
    , receiver(receiver)
    , scroller(QtScroller::hasScroller(receiver) ? QtScroller::scroller(receiver) : nullptr)
    , button(button)
{
}

bool QtFlickGesture::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move && watched == topLevel)
        topLevelPos = static_cast<QMoveEvent *>(event)->pos();
    return QGesture::eventFilter(watched, event);
}
