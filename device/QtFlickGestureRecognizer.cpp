/*
 * Feeds the input events of a target to its scroller as press, move or release. recognize() first
 * rejects events it has no part in, maps the rest to an input code, feeds that in receiver
 * coordinates, and then turns the scroller's state before and after into a gesture result. For
 * mouse input the same comparison tells the shared PressDelayHandler whether to drop or cancel a
 * press. The gesture's own window filter supplies the window position used for the mapping.
 */
#include "device/QtFlickGestureRecognizer.h"

#include "device/PressDelayHandler.h"
#include "device/QtFlickGesture.h"
#include "device/QtScroller.h"
#include "device/QtScrollerPropertiesPrivate.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWidget>

namespace {

QElapsedTimer &sharedClock()
{
    static QElapsedTimer clock;
    return clock;
}

bool isActive(const QtScroller *scroller)
{
    // Pressed does not count: at that stage the press may still turn out to be a click.
    return scroller->state() == QtScroller::Dragging || scroller->state() == QtScroller::Scrolling;
}

// Another flick already owns the place pressed.
bool insideOtherActiveScroller(const QtScroller *scroller, const QPoint &globalPos)
{
    const QList<QtScroller *> active = QtScroller::activeScrollers();
    for (const QtScroller *other : active) {
        if (other == scroller)
            continue;
        auto *widget = qobject_cast<QWidget *>(other->scrollTarget());
        if (widget && QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(globalPos))
            return true;
    }
    return false;
}

} // namespace

QtFlickGestureRecognizer::QtFlickGestureRecognizer(Qt::MouseButton button)
    : m_button(button)
{
}

QGesture *QtFlickGestureRecognizer::create(QObject *target)
{
    return new QtFlickGesture(target, m_button);
}

QGestureRecognizer::Result QtFlickGestureRecognizer::recognize(QGesture *state, QObject *, QEvent *event)
{
    if (!sharedClock().isValid())
        sharedClock().start();
    auto *gesture = static_cast<QtFlickGesture *>(state);
    QtScroller *scroller = gesture->scroller;
    if (!scroller)
        return Ignore;
    auto *receiver = qobject_cast<QWidget *>(gesture->receiver);
    PressDelayHandler *delay = PressDelayHandler::instance();
    // Presses and releases replayed by the delay handler can come back through here; feeding them
    // again would count the same input twice.
    if (delay->isSendingEvent())
        return Ignore;

    QMouseEvent *mouse = nullptr;
    const QTouchEvent *touch = nullptr;
    QPoint globalPos;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        if (!receiver || m_button == Qt::NoButton)
            return Ignore;
        mouse = static_cast<QMouseEvent *>(event);
        globalPos = mouse->globalPos();
        break;
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // Unless the scroller is inactive, double clicks and wheel turns are kept from the target.
        return scroller->state() == QtScroller::Inactive ? Ignore : Ignore | ConsumeEventHint;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        if (!receiver || m_button != Qt::NoButton)
            return Ignore;
        touch = static_cast<const QTouchEvent *>(event);
        if (!touch->touchPoints().isEmpty())
            globalPos = touch->touchPoints().constFirst().screenPos().toPoint();
        break;
    default:
        return Ignore;
    }

    int input = 0;
    if (mouse) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // buttons() is compared as well, so a press made while another button is down stops
            // the scroll and cancels the gesture.
            if (mouse->button() != m_button || mouse->buttons() != m_button) {
                scroller->stopScrolling();
                return CancelGesture;
            }
            input = QtScroller::PressInput;
            break;
        case QEvent::MouseMove:
            if (mouse->buttons() == m_button)
                input = QtScroller::MoveInput;
            break;
        default:
            if (mouse->button() == m_button)
                input = QtScroller::ReleaseInput;
            break;
        }
    } else {
        const bool touchPad = touch->device() && touch->device()->type() == QTouchDevice::TouchPad;
        // A touch pad needs two fingers, since one moves the pointer; other touch devices need
        // exactly one.
        if (touch->touchPoints().count() != (touchPad ? 2 : 1))
            return Ignore;
        input = event->type() == QEvent::TouchBegin
            ? QtScroller::PressInput
            : (event->type() == QEvent::TouchUpdate ? QtScroller::MoveInput : QtScroller::ReleaseInput);
    }

    // Only a press is turned away here; moves and releases still reach the scroller, which may be
    // following an earlier press.
    if (input == QtScroller::PressInput && insideOtherActiveScroller(scroller, globalPos))
        return Ignore;

    const bool wasDragging = scroller->state() == QtScroller::Dragging;
    const bool wasScrolling = scroller->state() == QtScroller::Scrolling;

    if (input) {
        QWidget *window = receiver->window();
        if (window != gesture->topLevel) {
            if (gesture->topLevel)
                gesture->topLevel->removeEventFilter(gesture);
            gesture->topLevel = window;
            gesture->topLevelPos = window->geometry().topLeft();
            window->installEventFilter(gesture);
        }
        // Global to window to receiver: a point at (110, 220) with the window at (100, 200) is
        // (10, 20) in the window, and mapFrom() then takes off the receiver's offset.
        const QPointF position = receiver->mapFrom(window, globalPos - gesture->topLevelPos);
        scroller->feedInput(QtScroller::ScrollInput(input), position, sharedClock().elapsed());
    }

    Result result;
    const bool active = isActive(scroller);
    if (mouse) {
        if (active)
            result |= ConsumeEventHint;
        const QtScroller::State now = scroller->state();
        // Input that catches or ends a running scroll is no click, so a held press is dropped.
        // When scrolling has only just begun, a press that already reached the widget is
        // cancelled, and one still held is dropped.
        if (wasScrolling && (now == QtScroller::Dragging || now == QtScroller::Inactive))
            delay->discardPress();
        else if (!wasDragging && !wasScrolling && active)
            delay->cancelDeliveredPress();
    }
    if (!input)
        return result | Ignore;

    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (scroller->state() == QtScroller::Pressed) {
            // Seconds to whole milliseconds: 0.25 gives 250. At zero or below the press is not
            // held back.
            const int pressDelay = int(scroller->scrollerProperties().d_func()->pressEventDelay * 1000);
            if (pressDelay > 0) {
                result |= ConsumeEventHint;
                delay->pressed(mouse, pressDelay);
                event->accept();
            }
        }
        Q_FALLTHROUGH();
    case QEvent::TouchBegin:
        gesture->setHotSpot(globalPos);
        result |= active ? TriggerGesture : MayBeGesture;
        break;
    case QEvent::MouseButtonRelease:
        // Passes the activity before and after the release, so a held click is replayed only if
        // the scroller is not active now.
        if (delay->released(mouse, wasDragging || wasScrolling, active))
            result |= ConsumeEventHint;
        result |= active ? FinishGesture : CancelGesture;
        break;
    case QEvent::MouseMove:
        // A move must not overtake the press still being held.
        if (delay->isDelaying())
            result |= ConsumeEventHint;
        result |= active ? TriggerGesture : Ignore;
        break;
    case QEvent::TouchUpdate:
        result |= active ? TriggerGesture : Ignore;
        break;
    default:
        result |= active ? FinishGesture : CancelGesture;
        break;
    }
    return result;
}
