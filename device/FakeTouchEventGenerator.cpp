#include "device/FakeTouchEventGenerator.h"

#include "device/PressDelayHandler.h"
#include "device/QtScroller.h"
#include "device/TouchTranslation.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWebPage>
#include <QWebView>
#include <QWindow>

namespace {

// The touch screen the mouse stands in for; Qt only keeps a pointer to it.
QTouchDevice *touchScreen()
{
    static QTouchDevice *device = [] {
        auto *screen = new QTouchDevice;
        screen->setType(QTouchDevice::TouchScreen);
        return screen;
    }();
    return device;
}

bool isTranslated(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        return true;
    case QEvent::MouseMove:
        return static_cast<const QMouseEvent *>(event)->buttons() & Qt::LeftButton;
    default:
        return false;
    }
}

} // namespace

FakeTouchEventGenerator::FakeTouchEventGenerator(QObject *target)
    : QObject(target)
{
    if (!target)
        return;
    target->installEventFilter(this);
    m_tapTimer = new QTimer(this);
    m_tapTimer->setSingleShot(true);
    watchWindow();
}

FakeTouchEventGenerator::~FakeTouchEventGenerator() = default;

QWidget *FakeTouchEventGenerator::view() const
{
    return qobject_cast<QWidget *>(parent());
}

void FakeTouchEventGenerator::watchWindow()
{
    QWidget *widget = view();
    QWindow *window = widget ? widget->window()->windowHandle() : nullptr;
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool FakeTouchEventGenerator::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_tapTimer)
        return false;
    if (watched != parent()) {
        if (watched == m_window && isTranslated(event))
            return filterWindowEvent(static_cast<const QMouseEvent *>(event));
        return false;
    }
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        watchWindow();
    if (!isTranslated(event))
        return false;
    return filterViewEvent(static_cast<const QMouseEvent *>(event));
}

bool FakeTouchEventGenerator::touchesView(const QMouseEvent *mouse) const
{
    QWidget *widget = view();
    if (!widget || !widget->isVisible() || QApplication::activePopupWidget())
        return false;
    // Whatever the phone shows over the page (its buttons, popups and
    // windows) takes the press itself.
    QWidget *top = widget->window();
    const QPoint point = top->mapFromGlobal(mouse->globalPos());
    if (!top->rect().contains(point))
        return false;
    QWidget *under = top->childAt(point);
    return (under ? under : top) == widget;
}

bool FakeTouchEventGenerator::filterWindowEvent(const QMouseEvent *mouse)
{
    m_windowEventType = mouse->type();
    m_windowEventTime = mouse->timestamp();
    if (mouse->type() == QEvent::MouseButtonPress) {
        m_inputFromWindow = true;
        m_touchOpen = touchesView(mouse);
        m_swallowRelease = false;
        m_pageOwnsTouch = false;
        m_mouseWithheld = false;
    }
    if (!m_touchOpen)
        return false;
    const Translation translation = translate(mouse, view()->mapFromGlobal(mouse->globalPos()));
    // As a touch screen's browser, which makes mouse events of a touch only
    // when the page let the touch through.
    if (translation.touchCancelled)
        m_mouseWithheld = true;
    if (mouse->type() == QEvent::MouseButtonRelease) {
        m_touchOpen = false;
        m_swallowRelease = translation.swallow;
    } else if (translation.movePrevented && !m_pageOwnsTouch) {
        pageTakesTouch();
    }
    // The window always hands the event on: the scroller reads it there.
    return false;
}

bool FakeTouchEventGenerator::filterViewEvent(const QMouseEvent *mouse)
{
    // The scroller's press delay hands held presses (and the releases after
    // them) to the view again, and cancels delivered ones with a release.
    const bool replayed = PressDelayHandler::instance()->isSendingEvent();
    const bool fromWindow =
        !replayed && m_window && mouse->type() == m_windowEventType && mouse->timestamp() == m_windowEventTime;
    if (!fromWindow && !(replayed && m_inputFromWindow)) {
        if (!replayed && mouse->type() == QEvent::MouseButtonPress)
            m_inputFromWindow = false;
        return translate(mouse, mouse->localPos()).swallow;
    }
    // Already translated where it entered the window; what remains is which
    // mouse events the page's view may have. A press held past the press
    // delay reached the page before a cancelled end: the release and the
    // click stay away, as after a long press.
    if (m_pageOwnsTouch || m_mouseWithheld)
        return true;
    if (mouse->type() == QEvent::MouseButtonRelease && m_swallowRelease) {
        m_swallowRelease = false;
        return true;
    }
    return false;
}

void FakeTouchEventGenerator::pageTakesTouch()
{
    // As on a touch screen, a page that cancels the move keeps the finger:
    // nothing scrolls and the view sees no more of this touch.
    m_pageOwnsTouch = true;
    if (QtScroller::hasScroller(view()))
        QtScroller::scroller(view())->stopScrolling();
}

FakeTouchEventGenerator::Translation FakeTouchEventGenerator::translate(const QMouseEvent *mouse,
                                                                        const QPointF &viewPos)
{
    QTouchEvent::TouchPoint point;
    point.setState(TouchTranslation::pointStateFor(mouse->type()));
    if (point.state() == Qt::TouchPointMoved)
        m_tapTimer->stop();
    point.setId(0);
    point.setScreenPos(mouse->screenPos());
    point.setPos(viewPos);
    point.setPressure(1.0);
    TouchTranslation::storePoint(m_touchPoints, point);
    return sendTouchEvent();
}

FakeTouchEventGenerator::Translation FakeTouchEventGenerator::sendTouchEvent()
{
    Translation translation;
    if (m_touchPoints.isEmpty())
        return translation;
    const TouchTranslation::TouchDecision decision =
        TouchTranslation::decide(m_touchPoints, m_tapTimer->isActive());
    translation.swallow = decision.swallow;

    QTouchEvent touch(decision.type, touchScreen(), Qt::NoModifier, Qt::TouchPointStates());
    touch.setTouchPoints(m_touchPoints);
    if (auto *view = qobject_cast<QWebView *>(parent())) {
        // The page answers whether a script cancelled the event's default action.
        const bool prevented = QCoreApplication::sendEvent(view->page(), &touch);
        translation.movePrevented = prevented && m_touchPoints.constFirst().state() == Qt::TouchPointMoved;
        translation.touchCancelled =
            prevented && (decision.type == QEvent::TouchBegin || decision.type == QEvent::TouchEnd);
        if (decision.type == QEvent::TouchBegin)
            m_tapTimer->start(TapInterval);
    }
    TouchTranslation::dropReleasedPoints(m_touchPoints);
    return translation;
}
