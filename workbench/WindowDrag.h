#ifndef KORDANE_WORKBENCH_WINDOWDRAG_H
#define KORDANE_WORKBENCH_WINDOWDRAG_H

#include <QPoint>
#include <QRect>

#include <functional>

class QMouseEvent;

// Drags a frameless window with the left mouse button: each move while the
// button is held moves the window by the pointer's step, as long as the
// pointer stays in the band that keeps the window's top reachable (more than
// ten pixels below the top of the area, not below its bottom). A move
// outside the band is ignored and the next step counts from the last spot
// inside it.
class WindowDrag
{
public:
    using MoveBy = std::function<void(const QPoint &from, const QPoint &to)>;

    explicit WindowDrag(MoveBy moveBy);

    void press(const QMouseEvent &event);
    void release(const QMouseEvent &event);
    // `area` is the screen's room for windows.
    void move(const QMouseEvent &event, const QRect &area);

private:
    MoveBy m_moveBy;
    bool m_dragging = false;
    QPoint m_position;
};

#endif
