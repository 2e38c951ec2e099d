#ifndef FOURWAYSTEP_H
#define FOURWAYSTEP_H

#include <QPoint>
#include <QSize>

// Where one press of a four-way key takes the cursor, and the point ahead of
// it that tells whether the cursor is about to leave a scrollable box.
struct FourWayStep
{
    // The cursor moves this many pixels per press.
    static constexpr int Distance = 15;

    // False for a key that is not one of the four directions.
    bool valid = false;
    // A unit vector: (1, 0) right, (-1, 0) left, (0, 1) down, (0, -1) up.
    QPoint direction;
    QPoint target;
    // The cursor stays wholly inside the view at the target.
    bool cursorMayMove = false;
    // One and a half steps beyond the target.
    QPoint probe;

    // The target when the cursor may move there, else where it is.
    QPoint newPosition(const QPoint &cursor) const { return cursorMayMove ? target : cursor; }

    // cursor is the cursor's top-left corner in the view.
    static FourWayStep forKey(int keyCode, const QPoint &cursor, const QSize &cursorSize, const QSize &viewSize);
};

#endif
