/*
 * Drives one scroller through Inactive, Pressed, Dragging and Scrolling and sends the resulting
 * positions to the target. A press or a scroll-to from rest first sends a prepare event, whose
 * answer gives ScrollMotion the range, viewport and position it calculates with. While dragging,
 * feedInput() collects finger movement, and frame(), called on timer ticks, turns it or the
 * planned flight into scroll events. State changes go through changeState(), which also controls
 * the timer, the set of active scrollers and the closing event.
 */
#include "device/QtScrollerPrivate.h"

#include "device/QScrollTimer.h"
#include "device/QtScrollEvent.h"
#include "device/QtScrollPrepareEvent.h"
#include "device/QtScrollerPropertiesPrivate.h"
#include "device/ScrollbarOverlay.h"
#include "device/WebOverflowScroll.h"

#include <QCoreApplication>
#include <QGestureRecognizer>
#include <QGuiApplication>
#include <QScreen>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWebPage>
#include <QWebView>
#include <QWidget>

namespace {

QPointF pixelPerMetreOf(const QScreen *screen)
{
    if (!screen)
        return QPointF(1, 1);
    // There are 0.0254 metres to an inch, so 96 dots per inch give about 3780 pixels per metre.
    // The fallback of 1 keeps later divisions by this value defined.
    return QPointF(screen->physicalDotsPerInchX() / 0.0254, screen->physicalDotsPerInchY() / 0.0254);
}

bool fuzzyEqual(const QPointF &a, const QPointF &b)
{
    return qAbs(a.x() - b.x()) < 1e-12 && qAbs(a.y() - b.y()) < 1e-12;
}

QWebFrame *mainFrameOf(const QWebView *view)
{
    return view && view->page() ? view->page()->mainFrame() : nullptr;
}

} // namespace

// The clock handed to the motion is started only in init(), so init() must run before the motion
// asks for the time.
QtScrollerPrivate::QtScrollerPrivate(QtScroller *owner, QObject *target)
    : target(target)
    , targetKey(target)
    , motion([this]() { return clock.elapsed(); })
    , frameTimer(new QScrollTimer(this))
    , owner(owner)
{
    connect(target, &QObject::destroyed, this, &QtScrollerPrivate::targetDestroyed);
}

QtScrollerPrivate::~QtScrollerPrivate() = default;

QMap<QObject *, QtScroller *> &QtScrollerPrivate::scrollers()
{
    static QMap<QObject *, QtScroller *> map;
    return map;
}

QSet<QtScroller *> &QtScrollerPrivate::active()
{
    static QSet<QtScroller *> set;
    return set;
}

void QtScrollerPrivate::init()
{
    motion.setPixelPerMetre(pixelPerMetreOf(QGuiApplication::primaryScreen()));
    clock.start();
    auto *widget = qobject_cast<QWidget *>(target);
    if (!widget)
        return;
    overlay = new ScrollbarOverlay(widget, ScrollbarOverlay::VisibleWhenScrolling);
    connect(overlay, &QObject::destroyed, this, &QtScrollerPrivate::overlayDestroyed);
    overlay->setScrollbarBackgroundBrush(QBrush(QColor(145, 145, 145, 175)));
    overlay->setScrollbarBorderPen(QPen(QColor(255, 255, 255, 175)));
    connect(owner, &QtScroller::stateChanged, overlay, &ScrollbarOverlay::stateChanged);
}

void QtScrollerPrivate::targetDestroyed()
{
    frameTimer->stop();
    delete owner;
}

void QtScrollerPrivate::overlayDestroyed()
{
    overlay = nullptr;
}

QWebView *QtScrollerPrivate::webView() const
{
    return qobject_cast<QWebView *>(target);
}

bool QtScrollerPrivate::sendEvent(QEvent *event)
{
    if (!target || !QCoreApplication::instance())
        return false;
    return QCoreApplication::sendEvent(target, event);
}

// Does the work of entering the new state first, then sets it, sends the closing event, updates
// the active set and emits the signal last, so slots see everything settled. Entering the present
// state again does nothing.
void QtScrollerPrivate::changeState(QtScroller::State newState)
{
    if (newState == state)
        return;
    bool sendFinalEvent = false;
    switch (newState) {
    case QtScroller::Inactive:
        overflowScrollAllowed = true;
        frameTimer->stop();
        // firstScroll is still true when no scroll event went out, as after a plain press and
        // release, and then there is nothing to close.
        sendFinalEvent = !firstScroll;
        motion.resetVelocity();
        // A stopped or interrupted plan must not steer a later scroll-to.
        motion.clearSegments();
        break;
    case QtScroller::Pressed:
        frameTimer->stop();
        motion.keepVelocityForBoost();
        break;
    case QtScroller::Dragging:
        // Old distance is taken and dropped here, so the first drag movement must be collected
        // after this change, as moveWhilePressed() does.
        motion.takeDragDistance();
        if (state == QtScroller::Pressed)
            frameTimer->restart();
        break;
    case QtScroller::Scrolling:
        frameTimer->restart();
        break;
    }
    state = newState;
    if (sendFinalEvent) {
        QtScrollEvent event(motion.contentPosition(), motion.overshootPosition(), QtScrollEvent::ScrollEnds, QPointF());
        sendEvent(&event);
        firstScroll = true;
    }
    if (state == QtScroller::Dragging || state == QtScroller::Scrolling)
        active().insert(owner);
    else
        active().remove(owner);
    emit owner->stateChanged(state);
}

void QtScrollerPrivate::updatePixelPerMetre()
{
    if (auto *widget = qobject_cast<QWidget *>(target))
        motion.setPixelPerMetre(pixelPerMetreOf(widget->screen()));
}

bool QtScrollerPrivate::sendPrepare(const QPointF &position, bool pressed)
{
    QtScrollPrepareEvent event(position);
    // Events start out accepted; ignoring this one first means that only a handler's explicit
    // accept() counts, and a missing target counts as a refusal.
    event.ignore();
    sendEvent(&event);
    QWebView *view = webView();
    if (pressed && view && view->page() && view->page()->currentFrame()) {
        const QWebHitTestResult hit = view->page()->currentFrame()->hitTestContent(position.toPoint());
        if (!hit.isNull())
            pressedBlockElement = hit.enclosingBlockElement();
    }
    if (!event.isAccepted())
        return false;

    motion.prepare(event.viewportSize(), event.contentRange(), event.contentPosition());
    if (QWebFrame *frame = mainFrameOf(view)) {
        if (overlay) {
            overlay->setParentViewportSize(event.viewportSize());
            overlay->setParentContentSize(frame->contentsSize());
        }
    }
    updatePixelPerMetre();
    // A prepare event during a flight may bring a new range, so the remaining plan is checked
    // against it at the speed the content has now.
    if (state == QtScroller::Scrolling)
        motion.replanInvalid(currentVelocity());
    return true;
}

QPointF QtScrollerPrivate::currentVelocity() const
{
    switch (state) {
    case QtScroller::Dragging:
        return motion.releaseVelocity();
    case QtScroller::Scrolling:
        return motion.segmentVelocity();
    default:
        return QPointF();
    }
}

bool QtScrollerPrivate::feedInput(QtScroller::ScrollInput input, const QPointF &inputPosition, qint64 timestamp)
{
    if (input == QtScroller::PressInput) {
        fingerDownPosition = inputPosition;
        elementTookDrag = false;
    }
    // An overshoot of -20 has pushed a scroll area's viewport 20 pixels down, so the same finger
    // spot reads 20 less in its coordinates; 100 - (-20) gives back 120. fingerDownPosition stays
    // uncorrected because hit tests need the target's coordinates.
    const QPointF position = inputPosition - motion.overshootPosition();
    switch (state) {
    case QtScroller::Inactive:
        return input == QtScroller::PressInput && pressWhileInactive(position, timestamp);
    case QtScroller::Pressed:
        if (input == QtScroller::MoveInput)
            return moveWhilePressed(position, timestamp);
        return input == QtScroller::ReleaseInput && releaseWhilePressed();
    case QtScroller::Dragging:
        if (input == QtScroller::MoveInput) {
            motion.collectDrag(position, timestamp);
            return true;
        }
        return input == QtScroller::ReleaseInput && releaseWhileDragging(position, timestamp);
    case QtScroller::Scrolling:
        return input == QtScroller::PressInput && pressWhileScrolling(position, timestamp);
    }
    return false;
}

bool QtScrollerPrivate::pressWhileInactive(const QPointF &position, qint64 timestamp)
{
    if (!sendPrepare(position))
        return false;
    const QRectF range = motion.contentRange();
    if (range.width() == 0 && range.height() == 0 && !motion.canOvershootAlways(Qt::Horizontal)
        && !motion.canOvershootAlways(Qt::Vertical))
        return false;
    motion.press(position, timestamp);
    changeState(QtScroller::Pressed);
    // The press itself still belongs to the target.
    return false;
}

// Finds out by trying: scrolls the element and, if it moved, straight back. Each axis is probed
// alone, and the sign is reversed because a finger going up by 30 raises the scroll position by
// 30.
bool QtScrollerPrivate::overflowWouldScroll(const QPointF &remaining) const
{
    QWebView *view = webView();
    QWebFrame *frame = mainFrameOf(view);
    if (!frame)
        return false;
    const QPoint point = fingerDownPosition.toPoint();
    const QPoint alongX(int(-remaining.x()), 0);
    const QPoint alongY(0, int(-remaining.y()));
    for (const QPoint &probe : {alongX, alongY}) {
        if (WebOverflowScroll::scroll(frame, probe, point)) {
            WebOverflowScroll::scroll(frame, -probe, point);
            return true;
        }
    }
    return false;
}

bool QtScrollerPrivate::moveWhilePressed(const QPointF &position, qint64 timestamp)
{
    const QtScrollerPropertiesPrivate *p = motion.properties().d_func();
    const QPointF ppm = motion.pixelPerMetre();
    const QPointF delta = position - motion.pressPosition();
    // Both axes are added up in metres: at 4000 pixels per metre a move of (12, 16) counts 0.003 +
    // 0.004 = 0.007. Up to the threshold the state stays Pressed.
    if (!(qAbs(delta.x() / ppm.x()) + qAbs(delta.y() / ppm.y()) > p->dragStartThreshold))
        return false;

    const QRectF range = motion.contentRange();
    const bool canScrollX = range.width() > 0;
    const bool canScrollY = range.height() > 0;
    const QPointF drag = delta - delta * (p->dragStartThreshold / delta.manhattanLength());

    // Neither the page nor an element under the finger could follow.
    const bool refused = !overflowWouldScroll(drag) && (!canScrollY || -drag.y() == 0)
        && (!canScrollX || -drag.x() == 0);
    const bool scrollX = canScrollX || motion.canOvershootAlways(Qt::Horizontal);
    const bool scrollY = canScrollY || motion.canOvershootAlways(Qt::Vertical);
    // The axis with the larger movement decides, and a tie counts as horizontal. A drag of (30,
    // 10) needs room or overshoot sideways; (10, 30) needs it vertically.
    const bool aborted = qAbs(delta.y() / ppm.y()) <= qAbs(delta.x() / ppm.x()) ? !scrollX : !scrollY;
    if (refused || aborted) {
        changeState(QtScroller::Inactive);
        return false;
    }
    changeState(QtScroller::Dragging);
    if (!drag.isNull())
        motion.collectDrag(motion.pressPosition() + drag, timestamp);
    return true;
}

bool QtScrollerPrivate::releaseWhilePressed()
{
    if (motion.overshootPosition().isNull()) {
        changeState(QtScroller::Inactive);
        return false;
    }
    // Nothing else would bring the content back from the overshoot it was
    // pressed in.
    motion.planFlick(QPointF());
    changeState(QtScroller::Scrolling);
    return true;
}

bool QtScrollerPrivate::releaseWhileDragging(const QPointF &position, qint64 timestamp)
{
    motion.collectDrag(position, timestamp);
    if (elementTookDrag) {
        dragFrame();
        // The page stayed put while a box in it scrolled under the finger;
        // it takes up its real position again and does not fly off.
        sendPrepare(motion.pressPosition());
        changeState(QtScroller::Inactive);
        return true;
    }
    motion.release(position, timestamp);
    if (!motion.hasSegments()) {
        changeState(QtScroller::Inactive);
    } else {
        // Set before the change of state, so that the filter moves only the page during the
        // flight; the next press or Inactive allows elements again.
        overflowScrollAllowed = false;
        changeState(QtScroller::Scrolling);
    }
    return true;
}

bool QtScrollerPrivate::pressWhileScrolling(const QPointF &position, qint64 timestamp)
{
    overflowScrollAllowed = true;
    const qreal limit = motion.properties().d_func()->maxClickThroughVelocity;
    const QPointF velocity = currentVelocity();
    // A press on content that is slow on both axes and not overshooting only stops it and is not
    // consumed. Anything else is caught: the drag starts at once, without a threshold.
    if (qAbs(velocity.x()) <= limit && qAbs(velocity.y()) <= limit && motion.overshootPosition().isNull()) {
        changeState(QtScroller::Inactive);
        return false;
    }
    motion.press(position, timestamp);
    // Going through Pressed runs keepVelocityForBoost(), and Dragging then restarts the timer that
    // Pressed has stopped.
    changeState(QtScroller::Pressed);
    changeState(QtScroller::Dragging);
    return true;
}

void QtScrollerPrivate::sendScroll(const QPointF &step)
{
    const QPointF clamped = motion.contentPosition();
    QtScrollEvent event(clamped, motion.overshootPosition(),
                        firstScroll ? QtScrollEvent::ScrollBegins : QtScrollEvent::ScrollContinues, step);
    const bool delivered = sendEvent(&event);
    if (delivered) {
        // The frame may end up elsewhere than asked, rounded to whole pixels or not moved at all
        // when an element took the step, so the motion goes on from the frame's real position.
        if (QWebFrame *frame = mainFrameOf(webView()))
            motion.setContentPosition(frame->scrollPosition());
    }
    // Stays set until the next press, so one step taken by an element decides how the whole drag
    // ends in releaseWhileDragging().
    if (!event.isAccepted() && state == QtScroller::Dragging)
        elementTookDrag = true;
    firstScroll = false;
    if (overlay)
        overlay->setViewportPosition(clamped);
}

void QtScrollerPrivate::applyDragStep(const QPointF &delta)
{
    motion.applyDragStep(delta, state == QtScroller::Dragging);
    sendScroll(delta);
}

void QtScrollerPrivate::scrollStep()
{
    motion.applyScrollStep();
    // A flight moves the page; only a finger moves a page element.
    sendScroll(QPointF());
}

void QtScrollerPrivate::dragFrame()
{
    // Several moves between two ticks become one scroll event. The sign turns because the content
    // position runs against the finger: 15 pixels down lowers it by 15.
    const QPointF distance = motion.takeDragDistance();
    if (!distance.isNull())
        applyDragStep(-distance);
}

void QtScrollerPrivate::flickFrame()
{
    scrollStep();
    if (!motion.hasSegments())
        changeState(QtScroller::Inactive);
}

void QtScrollerPrivate::frame()
{
    if (!target) {
        // The target went without telling: the flight ends here, and the
        // scroller goes as it would have with its target.
        frameTimer->stop();
        // Another scroller may by now be registered under the same address; only this one's own
        // entry goes.
        if (scrollers().value(targetKey) == owner)
            scrollers().remove(targetKey);
        active().remove(owner);
        // Deleted later because this call comes from the frame timer, which is a child of this
        // object.
        owner->deleteLater();
        return;
    }
    switch (state) {
    case QtScroller::Dragging:
        dragFrame();
        break;
    case QtScroller::Scrolling:
        flickFrame();
        break;
    default:
        frameTimer->stop();
        break;
    }
}

void QtScrollerPrivate::stopScrolling()
{
    if (state == QtScroller::Inactive)
        return;
    motion.stop();
    changeState(QtScroller::Inactive);
}

void QtScrollerPrivate::scrollTo(const QPointF &pos, int scrollTime)
{
    if (state == QtScroller::Pressed || state == QtScroller::Dragging)
        return;
    if (state == QtScroller::Inactive && !sendPrepare(QPointF(0, 0), false))
        return;
    const QPointF newPos = motion.clampedToRange(pos);
    if (overlay && overlay->visibility() != ScrollbarOverlay::VisibleAlways
        && fuzzyEqual(newPos, motion.contentPosition() + motion.overshootPosition()))
        return;
    scrollTime = qMax(scrollTime, 0);
    // Milliseconds become seconds: 250 gives 0.25. With 0 the position is sent in one step right
    // here, without the timer.
    motion.planScrollTo(newPos, scrollTime / 1000.0);
    if (scrollTime == 0)
        scrollStep();
    changeState(scrollTime > 0 ? QtScroller::Scrolling : QtScroller::Inactive);
}

void QtScrollerPrivate::ensureVisible(const QRectF &rect, qreal xmargin, qreal ymargin, int scrollTime)
{
    if (state == QtScroller::Pressed || state == QtScroller::Dragging)
        return;
    if (state == QtScroller::Inactive && !sendPrepare(QPointF(0, 0), false))
        return;
    // Measured from where a running flight will end, not from where the content is now.
    const QPointF start = motion.finalPosition();
    const QRectF marginRect = rect.adjusted(-xmargin, -ymargin, xmargin, ymargin);
    const QSizeF viewport = motion.viewportSize();
    const QRectF visible(start, viewport);
    if (visible.contains(marginRect))
        return;

    // An axis moves only where the margin rectangle sticks out of view.
    QPointF newPos = start;
    // The rectangle is wider than the viewport, so the view moves only if it shows space beside
    // it. With a rectangle from 100 to 900 and a viewport of 500, a view at 0 goes to 100, one at
    // 600 goes to 400, and one at 300 stays.
    if (visible.width() < rect.width()) {
        if (rect.left() > visible.left())
            newPos.setX(rect.left());
        else if (rect.right() < visible.right())
            newPos.setX(rect.right() - viewport.width());
    } else if (visible.width() < marginRect.width()) {
        // Fits only without its full margins, so it is centred: 100 to 500 with margins of 100 in
        // a viewport of 500 gives 300 - 250 = 50.
        newPos.setX(rect.center().x() - visible.width() / 2);
    } else if (marginRect.left() < visible.left()) {
        newPos.setX(marginRect.left());
    } else if (marginRect.right() > visible.right()) {
        newPos.setX(marginRect.right() - viewport.width());
    }
    // The same cases from top to bottom, decided independently of the horizontal result.
    if (visible.height() < rect.height()) {
        if (rect.top() > visible.top())
            newPos.setY(rect.top());
        else if (rect.bottom() < visible.bottom())
            newPos.setY(rect.bottom() - viewport.height());
    } else if (visible.height() < marginRect.height()) {
        newPos.setY(rect.center().y() - visible.height() / 2);
    } else if (marginRect.top() < visible.top()) {
        newPos.setY(marginRect.top());
    } else if (marginRect.bottom() > visible.bottom()) {
        newPos.setY(marginRect.bottom() - viewport.height());
    }
    // Margins may reach past the content: -20 becomes 0. After that nothing may be left to move,
    // which the comparison catches.
    newPos = motion.clampedToRange(newPos);
    if (fuzzyEqual(newPos, start))
        return;
    scrollTo(newPos, scrollTime);
}
