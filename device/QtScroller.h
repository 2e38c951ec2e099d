#ifndef QTSCROLLER_H
#define QTSCROLLER_H

#include "device/QtScrollerProperties.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QWebElement>

class QResizeEvent;
class QtScrollerPrivate;

// Kinetic scrolling of one target: follows a drag, lets the content fly on
// after the release, overshoot the edges and spring back. It moves nothing
// itself; it asks the target for its geometry with prepare events and tells
// it where the content goes with scroll events.
class QtScroller : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QtScrollerProperties scrollerProperties READ scrollerProperties WRITE setScrollerProperties
               NOTIFY scrollerPropertiesChanged)

public:
    enum State { Inactive = 0, Pressed = 1, Dragging = 2, Scrolling = 3 };
    Q_ENUM(State)

    enum ScrollInput { PressInput = 1, MoveInput = 2, ReleaseInput = 3 };

    enum ScrollGestureKind {
        GestureByTouch = 0,
        GestureByLeftButton = 1,
        GestureByRightButton = 2,
        GestureByMiddleButton = 3
    };

    // The target's scroller, created on first use; it dies with the target.
    static QtScroller *scroller(QObject *target);
    static bool hasScroller(QObject *target);
    // The scrollers that are dragging or flying.
    static QList<QtScroller *> activeScrollers();
    // Returns the gesture type registered for the target, 0 without one.
    static Qt::GestureType grabGesture(QObject *target, ScrollGestureKind kind);
    static void releaseGesture(QObject *target);

    ~QtScroller() override;

    State state() const;
    QObject *scrollTarget() const;
    QtScrollerProperties scrollerProperties() const;

    // Returns whether the input was consumed.
    bool feedInput(ScrollInput input, const QPointF &position, qint64 timestamp);

    QPointF currentVelocity() const;
    QPointF pixelsPerMetre() const;
    QPointF finalPosition() const;
    void stopScrolling();

    void setScrollbarOverlayVisible(bool visible);
    void resizeScrollbarOverlay(QResizeEvent *event);
    void syncToWebViewScrollPosition();

    // A released flick scrolls the page, never a page element.
    bool overflowScrollAllowed() const;
    QWebElement pressedBlockElement() const;
    // Where the finger last went down, in the target's coordinates.
    QPointF fingerDownPosition() const;

public slots:
    void setScrollerProperties(const QtScrollerProperties &prop);
    void scrollTo(const QPointF &pos);
    void scrollTo(const QPointF &pos, int scrollTime);
    void ensureVisible(const QRectF &rect, qreal xmargin, qreal ymargin);
    void ensureVisible(const QRectF &rect, qreal xmargin, qreal ymargin, int scrollTime);
    void resendPrepareEvent();

signals:
    void stateChanged(QtScroller::State newstate);
    void scrollerPropertiesChanged(const QtScrollerProperties &properties);

private:
    explicit QtScroller(QObject *target);

    QtScrollerPrivate *d;
    friend class QtScrollerPrivate;
};

#endif
