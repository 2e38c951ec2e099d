/*
 * Holds the state from which scroll indicators are drawn: the sizes of the viewport and its
 * content, the viewport's position, the brush and pen, and the state of a QtScroller. The owner
 * pushes these values in through the setters and the stateChanged slot; the widget does not fetch
 * them here. Whether bars show is asked through barsShown.
 */
#ifndef SCROLLBAROVERLAY_H
#define SCROLLBAROVERLAY_H

#include "device/QtScroller.h"

#include <QBrush>
#include <QPen>
#include <QWidget>

// Thin rounded scroll indicators drawn over a scrolled widget in place of its
// own scroll bars; clicks pass through to the widget underneath.
class ScrollbarOverlay : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QBrush scrollbarBackgroundBrush READ scrollbarBackgroundBrush WRITE setScrollbarBackgroundBrush)
    Q_PROPERTY(QPen scrollbarBorderPen READ scrollbarBorderPen WRITE setScrollbarBorderPen)
    Q_PROPERTY(QSizeF parentViewportSize READ parentViewportSize WRITE setParentViewportSize)
    Q_PROPERTY(QSizeF parentContentSize READ parentContentSize WRITE setParentContentSize)
    Q_PROPERTY(QPointF viewportPosition READ viewportPosition WRITE setViewportPosition)
    Q_PROPERTY(Visibility visibility READ visibility WRITE setVisibility)

public:
    enum Visibility { VisibleWhenScrolling = 0, VisibleAlways = 1 };
    Q_ENUM(Visibility)

    ScrollbarOverlay(QWidget *parent, Visibility visibility);

    QBrush scrollbarBackgroundBrush() const { return m_scrollbarBackgroundBrush; }
    // The inline setters just store the value and ask for no repaint.
    void setScrollbarBackgroundBrush(const QBrush &brush) { m_scrollbarBackgroundBrush = brush; }
    QPen scrollbarBorderPen() const { return m_scrollbarBorderPen; }
    void setScrollbarBorderPen(const QPen &pen) { m_scrollbarBorderPen = pen; }
    QSizeF parentViewportSize() const { return m_parentViewportSize; }
    void setParentViewportSize(const QSizeF &size) { m_parentViewportSize = size; }
    QSizeF parentContentSize() const { return m_parentContentSize; }
    void setParentContentSize(const QSizeF &size) { m_parentContentSize = size; }
    QPointF viewportPosition() const { return m_viewportPosition; }
    void setViewportPosition(const QPointF &position);
    Visibility visibility() const { return m_visibility; }
    void setVisibility(Visibility visibility);

    // Whether the bars show in the current state.
    bool barsShown() const;

public slots:
    void stateChanged(QtScroller::State state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Counts as not scrolling until stateChanged reports otherwise.
    QtScroller::State m_scrollerState = QtScroller::Inactive;
    QBrush m_scrollbarBackgroundBrush = QBrush(Qt::black);
    // Width 0 makes a cosmetic pen: one pixel wide under any painter scaling.
    QPen m_scrollbarBorderPen = QPen(Qt::white, 0);
    // A negative size is invalid in Qt, so "not set yet" stays distinct from a real size of 0 by
    // 0.
    QSizeF m_parentViewportSize = QSizeF(-1, -1);
    QSizeF m_parentContentSize = QSizeF(-1, -1);
    QPointF m_viewportPosition;
    // Has no initializer, so the constructor must set it from its argument.
    Visibility m_visibility;
};

#endif
