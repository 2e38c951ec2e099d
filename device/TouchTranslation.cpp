/*
 * Keeps the list of touch points that mouse events feed and picks the touch event to send for it.
 * storePoint() enters the newest point, decide() reads the list, and dropReleasedPoints() clears
 * lifted points last, because decide() must still see a released point to end the touch.
 */
#include "device/TouchTranslation.h"

namespace TouchTranslation {

Qt::TouchPointState pointStateFor(QEvent::Type mouseEventType)
{
    switch (mouseEventType) {
    case QEvent::MouseButtonPress:
        return Qt::TouchPointPressed;
    case QEvent::MouseButtonRelease:
        return Qt::TouchPointReleased;
    default:
        return Qt::TouchPointMoved;
    }
}

void storePoint(TouchPoints &points, const QTouchEvent::TouchPoint &point)
{
    if (!points.isEmpty() && points.at(0).id() == 0)
        points[0] = point;
    else if (points.size() >= 2 && points.at(1).id() == 0)
        points[1] = point;
    else
        points.append(point);
}

TouchDecision decide(const TouchPoints &points, bool tapTimerRunning)
{
    // With two or more points the answer stays a plain TouchUpdate, and the mouse event still
    // reaches the view.
    TouchDecision decision{QEvent::TouchUpdate, false};
    if (points.size() != 1)
        return decision;
    switch (points.first().state()) {
    case Qt::TouchPointReleased:
        if (tapTimerRunning)
            decision.type = QEvent::TouchEnd;
        else
            decision.swallow = true;
        break;
    case Qt::TouchPointPressed:
        decision.type = QEvent::TouchBegin;
        break;
    default:
        break;
    }
    return decision;
}

void dropReleasedPoints(TouchPoints &points)
{
    if (!points.isEmpty() && points.first().state() == Qt::TouchPointReleased)
        points.removeFirst();
    if (points.size() > 1 && points.at(1).state() == Qt::TouchPointReleased)
        points.removeAt(1);
}

} // namespace TouchTranslation
