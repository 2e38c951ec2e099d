#ifndef KORDANE_WORKBENCH_WINDOWPLACEMENT_H
#define KORDANE_WORKBENCH_WINDOWPLACEMENT_H

#include <QRect>
#include <QSize>

// Where a window of `size` goes beside `anchor` inside `area`, never over
// it: on the side with room for the whole width, the right one first; when
// neither side has it, on the wider side, narrowed to its room but never
// below minimumWidth. Top edges line up as far as the area lets them.
QRect placeBeside(const QRect &anchor, const QSize &size, const QRect &area, int minimumWidth);

#endif
