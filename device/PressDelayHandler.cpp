/*
 * Keeps one mouse press between the gesture recognizer and the widget under the mouse. Two members
 * hold the state: a stored event is a press still held, and a target without an event is a press
 * already delivered. pressed() starts the hold, the timer or an early release replays the press,
 * and discardPress() or cancelDeliveredPress() ends it when a scroll takes over. Deliveries go
 * through replayPress(), which raises the flag that makes the recognizer ignore them.
 */
#include "device/PressDelayHandler.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QWidget>

namespace {

// Far outside any widget, so the receiver never takes it for a click.
const QPoint Nowhere(-16777215, -16777215);

std::unique_ptr<QMouseEvent> copyMouseEvent(const QMouseEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return std::make_unique<QMouseEvent>(event->type(), event->localPos(), event->windowPos(),
                                             event->screenPos(), event->button(), event->buttons(),
                                             event->modifiers());
    default:
        return nullptr;
    }
}

} // namespace

PressDelayHandler::PressDelayHandler(QObject *parent)
    : QObject(parent)
{
}

PressDelayHandler *PressDelayHandler::instance()
{
    static PressDelayHandler *const handler = new PressDelayHandler(QCoreApplication::instance());
    return handler;
}

void PressDelayHandler::killTimer()
{
    if (m_timerId) {
        QObject::killTimer(m_timerId);
        m_timerId = 0;
    }
}

void PressDelayHandler::pressed(QMouseEvent *event, int delay)
{
    // A second press while one is held is accepted but not stored, so the first keeps its timer
    // and target.
    if (!m_pressDelayEvent) {
        m_pressDelayEvent = copyMouseEvent(event);
        m_timerId = startTimer(delay);
        m_mouseTarget = QApplication::widgetAt(event->globalPos());
        m_mouseButton = event->button();
    }
    event->accept();
}

void PressDelayHandler::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return;
    if (m_pressDelayEvent && m_mouseTarget)
        replayPress(m_pressDelayEvent.get(), UngrabBefore);
    // The target stays set: with the event gone it marks the press as delivered, which
    // cancelDeliveredPress() tests.
    m_pressDelayEvent.reset();
    killTimer();
}

bool PressDelayHandler::released(QMouseEvent *event, bool wasActive, bool isActive)
{
    bool result = wasActive || isActive;
    killTimer();
    // The button came up before the delay ran out: press and release are sent together, and the
    // true result swallows the original release so the widget does not get it twice.
    if (m_pressDelayEvent && m_mouseTarget && !isActive) {
        const std::unique_ptr<QMouseEvent> release = copyMouseEvent(event);
        replayPress(m_pressDelayEvent.get(), UngrabBefore);
        replayPress(release.get(), 0);
        result = true;
    } else if (m_mouseTarget && isActive) {
        // No event is sent; the call only takes the mouse from a graphics item that still grabs
        // it.
        replayPress(nullptr, UngrabBefore);
    }
    m_pressDelayEvent.reset();
    m_mouseTarget = nullptr;
    return result;
}

void PressDelayHandler::discardPress()
{
    if (m_pressDelayEvent) {
        killTimer();
        m_pressDelayEvent.reset();
    }
    m_mouseTarget = nullptr;
}

void PressDelayHandler::cancelDeliveredPress()
{
    if (!m_pressDelayEvent && m_mouseTarget) {
        // A release far outside ends the press without a click. The target is kept, so released()
        // can still free a grab that replayPress() restores.
        const QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(Nowhere), m_mouseButton,
                                  QApplication::mouseButtons() & ~m_mouseButton,
                                  QApplication::keyboardModifiers());
        replayPress(&release, RegrabAfter);
    } else if (m_pressDelayEvent) {
        killTimer();
        m_pressDelayEvent.reset();
        m_mouseTarget = nullptr;
    }
}

void PressDelayHandler::replayPress(const QMouseEvent *event, int flags)
{
    if (!m_mouseTarget)
        return;
    m_sendingEvent = true;
    QGraphicsItem *grabber = nullptr;
    auto *graphicsView = qobject_cast<QGraphicsView *>(m_mouseTarget->parentWidget());
    if (graphicsView && graphicsView->scene()) {
        grabber = graphicsView->scene()->mouseGrabberItem();
        if (grabber && (flags & UngrabBefore))
            grabber->ungrabMouse();
    }
    if (event) {
        const QPoint global = event->globalPos();
        // The local position is worked out afresh from the global one, so it fits the target
        // whichever widget received the original.
        QMouseEvent copy(event->type(), m_mouseTarget->mapFromGlobal(global), global, event->button(),
                         event->buttons(), event->modifiers());
        QApplication::sendEvent(m_mouseTarget, &copy);
    }
    if (grabber && (flags & RegrabAfter))
        grabber->grabMouse();
    m_sendingEvent = false;
}
