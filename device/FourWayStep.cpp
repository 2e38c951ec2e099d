/*
 * Maps a phone direction key to a cursor step: the switch picks the direction and its bounds test,
 * and the shared tail derives target and probe from that direction.
 */
#include "device/FourWayStep.h"

#include "device/PhoneKeys.h"

FourWayStep FourWayStep::forKey(int keyCode, const QPoint &cursor, const QSize &cursorSize, const QSize &viewSize)
{
    FourWayStep step;
    switch (keyCode) {
    case PhoneKeyRight:
        step.direction = QPoint(1, 0);
        // Strict, so the far edge must stay short of the view's: with a 10-pixel cursor in a
        // 100-pixel view, x 74 may move (99) and x 75 may not (100).
        step.cursorMayMove = cursor.x() + Distance + cursorSize.width() < viewSize.width();
        break;
    case PhoneKeyLeft:
        step.direction = QPoint(-1, 0);
        step.cursorMayMove = cursor.x() - Distance >= 0;
        break;
    case PhoneKeyDown:
        step.direction = QPoint(0, 1);
        step.cursorMayMove = cursor.y() + Distance + cursorSize.height() < viewSize.height();
        break;
    case PhoneKeyUp:
        step.direction = QPoint(0, -1);
        step.cursorMayMove = cursor.y() - Distance >= 0;
        break;
    default:
        return step;
    }
    step.valid = true;
    step.target = cursor + step.direction * Distance;
    // Truncated like the page's own pixel maths: 22 pixels beyond the target.
    step.probe = step.target + QPoint(int(step.direction.x() * 1.5 * Distance), int(step.direction.y() * 1.5 * Distance));
    return step;
}
