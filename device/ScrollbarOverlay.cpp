/*
 * Paints scroll indicators on a transparent widget. Each change of position, visibility or
 * scroller state is stored and repainted at once; painting then asks barsShown and takes the
 * rectangles from ScrollbarGeometry. Sizes, position and state are kept as members, so a paint
 * needs nothing from the scroller.
 */
#include "device/ScrollbarOverlay.h"

#include "device/ScrollbarGeometry.h"

#include <QPainter>

ScrollbarOverlay::ScrollbarOverlay(QWidget *parent, Visibility visibility)
    : QWidget(parent)
    , m_visibility(visibility)
{
    setPalette(QPalette(Qt::transparent));
    // Clicks pass through to the widgets beneath the indicators.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ScrollbarOverlay::setViewportPosition(const QPointF &position)
{
    m_viewportPosition = position;
    repaint();
}

void ScrollbarOverlay::setVisibility(Visibility visibility)
{
    m_visibility = visibility;
    repaint();
}

void ScrollbarOverlay::stateChanged(QtScroller::State state)
{
    m_scrollerState = state;
    repaint();
}

bool ScrollbarOverlay::barsShown() const
{
    switch (m_scrollerState) {
    case QtScroller::Dragging:
    case QtScroller::Scrolling:
        return true;
    case QtScroller::Inactive:
    case QtScroller::Pressed:
        // At rest or merely pressed, the bars appear only under VisibleAlways.
        return m_visibility == VisibleAlways;
    }
    return false;
}

void ScrollbarOverlay::paintEvent(QPaintEvent *)
{
    if (!barsShown())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(m_scrollbarBackgroundBrush);
    painter.setPen(m_scrollbarBorderPen);
    const QRectF bars[] = {
        ScrollbarGeometry::verticalBar(m_parentViewportSize, m_parentContentSize, m_viewportPosition),
        ScrollbarGeometry::horizontalBar(m_parentViewportSize, m_parentContentSize, m_viewportPosition),
    };
    for (const QRectF &bar : bars) {
        // An empty rectangle means the content fits in that direction.
        if (!bar.isNull())
            painter.drawRoundedRect(bar, 2, 2, Qt::AbsoluteSize);
    }
}
