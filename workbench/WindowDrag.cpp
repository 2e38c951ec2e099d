/*
 * Turns press, move and release events into steps for the callback, which does the actual moving.
 */
#include "workbench/WindowDrag.h"

#include <QMouseEvent>

WindowDrag::WindowDrag(MoveBy moveBy)
    : m_moveBy(std::move(moveBy))
{
}

void WindowDrag::press(const QMouseEvent &event)
{
    if (event.button() != Qt::LeftButton)
        return;
    m_position = event.globalPos();
    m_dragging = true;
}

void WindowDrag::release(const QMouseEvent &event)
{
    if (event.button() == Qt::LeftButton)
        m_dragging = false;
}

void WindowDrag::move(const QMouseEvent &event, const QRect &area)
{
    // The event's own button state is checked as well, so a release that never reached this object
    // does not leave the window following the pointer.
    if (!m_dragging || !(event.buttons() & Qt::LeftButton))
        return;
    const int y = event.globalPos().y();
    // The title bar must stay reachable below the top of the screen.
    if (area.top() + 10 < y && y <= area.bottom()) {
        m_moveBy(m_position, event.globalPos());
        m_position = event.globalPos();
    }
}
