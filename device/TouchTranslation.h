#ifndef TOUCHTRANSLATION_H
#define TOUCHTRANSLATION_H

#include <QEvent>
#include <QList>
#include <QTouchEvent>

// The rules that turn one mouse button's presses, moves and releases into a
// single-finger touch sequence. Every point made from the mouse has id 0.
namespace TouchTranslation {

using TouchPoints = QList<QTouchEvent::TouchPoint>;

// The touch event to send for the points, and whether the mouse event that
// made them is to be kept from the view.
struct TouchDecision
{
    QEvent::Type type;
    bool swallow;
};

// Pressed for a button press, Released for a release, Moved otherwise.
Qt::TouchPointState pointStateFor(QEvent::Type mouseEventType);

// Replaces the point with id 0 among the first two, or appends the point.
void storePoint(TouchPoints &points, const QTouchEvent::TouchPoint &point);

// A single released point ends the touch as a tap while the tap timer runs;
// after a drag or a long press it only updates the touch, and the release is
// swallowed so that it does not also click. points must not be empty.
TouchDecision decide(const TouchPoints &points, bool tapTimerRunning);

// Drops released points from the first two places, once a touch event for
// them has gone out.
void dropReleasedPoints(TouchPoints &points);

} // namespace TouchTranslation

#endif
