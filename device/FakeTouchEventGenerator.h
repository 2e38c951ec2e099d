#ifndef FAKETOUCHEVENTGENERATOR_H
#define FAKETOUCHEVENTGENERATOR_H

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTouchEvent>

class QMouseEvent;
class QTimer;
class QWidget;
class QWindow;

// Lets the mouse touch a page: watches the mouse events of the page view it
// is a child of and sends the matching touch event to the view's page. The
// view still gets the mouse events, except a release that ends a drag or a
// long press, which would otherwise also click.
//
// The kinetic scroller of the view holds presses back and keeps the moves of
// a drag from the view, so the generator reads the mouse where it enters the
// view's window, before the scroller: the page feels every step of the finger
// while the page scrolls. Mouse events sent to the view itself (not through
// its window) are translated where they reach the view.
class FakeTouchEventGenerator : public QObject
{
    Q_OBJECT

public:
    // Watches target, which becomes the parent; a null target leaves the
    // generator inert.
    explicit FakeTouchEventGenerator(QObject *target);
    ~FakeTouchEventGenerator() override;

    // A release this long after the press, with no move between, ends a
    // long press rather than a tap.
    static constexpr int TapInterval = 2000;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Translation
    {
        bool swallow = false;
        // The page cancelled the default action of a move: no scrolling.
        bool movePrevented = false;
        // The page cancelled the touch's start or end: no mouse events.
        bool touchCancelled = false;
    };

    QWidget *view() const;
    void watchWindow();
    bool filterWindowEvent(const QMouseEvent *mouse);
    bool filterViewEvent(const QMouseEvent *mouse);
    bool touchesView(const QMouseEvent *mouse) const;
    Translation translate(const QMouseEvent *mouse, const QPointF &viewPos);
    Translation sendTouchEvent();
    void pageTakesTouch();

    QTimer *m_tapTimer = nullptr;
    QList<QTouchEvent::TouchPoint> m_touchPoints;
    QPointer<QWindow> m_window;
    // The last mouse event that entered the window, known again by type and
    // time when the window hands it to the view.
    QEvent::Type m_windowEventType = QEvent::None;
    ulong m_windowEventTime = 0;
    // The last press came through the window, so the press delay's replays
    // belong to a touch already translated.
    bool m_inputFromWindow = false;
    bool m_touchOpen = false;
    bool m_swallowRelease = false;
    bool m_pageOwnsTouch = false;
    // The page cancelled the touch's start or end: the view gets no more of
    // its mouse events.
    bool m_mouseWithheld = false;
};

#endif
