/*
 * Picks the side, then the width, then clamps the position into the area.
 */
#include "workbench/WindowPlacement.h"

#include <QtGlobal>

namespace {

const int gGap = 10;

} // namespace

QRect placeBeside(const QRect &anchor, const QSize &size, const QRect &area, int minimumWidth)
{
    const int rightRoom = area.right() - anchor.right() - gGap;
    const int leftRoom = anchor.left() - area.left() - gGap;
    // With an area from 0 to 999 and an anchor from 300 to 699, both rooms are 290: a width of 350
    // goes right, cut to 290 if the minimum allows, at x 710.
    const bool right = size.width() <= rightRoom || (size.width() > leftRoom && rightRoom >= leftRoom);
    const int room = right ? rightRoom : leftRoom;
    const int width = qMax(minimumWidth, qMin(size.width(), room));
    int x = right ? anchor.right() + 1 + gGap : anchor.left() - gGap - width;
    // A window wider than the area starts at the area's left edge.
    x = qBound(area.left(), x, qMax(area.left(), area.right() + 1 - width));
    const int y = qBound(area.top(), anchor.top(), qMax(area.top(), area.bottom() + 1 - size.height()));
    return QRect(x, y, width, size.height());
}
