#include "FakeTouchEventGenerator.h"

#include "TouchTranslation.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWebPage>
#include <QWebView>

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
}

FakeTouchEventGenerator::~FakeTouchEventGenerator() = default;

bool FakeTouchEventGenerator::eventFilter(QObject *, QEvent *event)
{
    if (!m_tapTimer || !isTranslated(event))
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);

    QTouchEvent::TouchPoint point;
    point.setState(TouchTranslation::pointStateFor(event->type()));
    if (point.state() == Qt::TouchPointMoved)
        m_tapTimer->stop();
    point.setId(0);
    point.setScreenPos(mouse->screenPos());
    point.setPos(mouse->localPos());
    point.setPressure(1.0);
    TouchTranslation::storePoint(m_touchPoints, point);
    return sendTouchEvent();
}

bool FakeTouchEventGenerator::sendTouchEvent()
{
    if (m_touchPoints.isEmpty())
        return false;
    const TouchTranslation::TouchDecision decision =
        TouchTranslation::decide(m_touchPoints, m_tapTimer->isActive());

    QTouchEvent touch(decision.type, touchScreen(), Qt::NoModifier, Qt::TouchPointStates());
    touch.setTouchPoints(m_touchPoints);
    if (auto *view = qobject_cast<QWebView *>(parent())) {
        QCoreApplication::sendEvent(view->page(), &touch);
        if (decision.type == QEvent::TouchBegin)
            m_tapTimer->start(TapInterval);
    }
    TouchTranslation::dropReleasedPoints(m_touchPoints);
    return decision.swallow;
}
