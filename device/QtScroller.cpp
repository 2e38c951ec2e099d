/*
 * Keeps one scroller per target in a shared map and passes most calls on to QtScrollerPrivate and
 * its motion object. scroller() creates on first use and registers the target with the shared
 * filter; grabGesture() then adds a recognizer, whose gestures find the scroller through the same
 * map and feed it input. releaseGesture() undoes the grab but leaves the scroller in place, and
 * the destructor takes it out of both shared collections.
 */
#include "device/QtScroller.h"

#include "core/Diagnostics.h"
#include "device/QtFlickGestureRecognizer.h"
#include "device/QtScrollerFilter.h"
#include "device/QtScrollerPrivate.h"
#include "device/ScrollbarOverlay.h"

#include <QAbstractItemView>
#include <QGestureRecognizer>
#include <QResizeEvent>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QtDebug>

QtScroller *QtScroller::scroller(QObject *target)
{
    if (!target) {
        qCWarning(lcDevice, "QtScroller::scroller() was called with a null target.");
        return nullptr;
    }
    QMap<QObject *, QtScroller *> &scrollers = QtScrollerPrivate::scrollers();
    if (QtScroller *existing = scrollers.value(target))
        return existing;
    auto *created = new QtScroller(target);
    scrollers.insert(target, created);
    QtScrollerFilter::instance()->add(target);
    return created;
}

bool QtScroller::hasScroller(QObject *target)
{
    // Looks without creating, unlike scroller(). A null target is never put in the map, so it
    // gives false.
    return QtScrollerPrivate::scrollers().value(target) != nullptr;
}

QList<QtScroller *> QtScroller::activeScrollers()
{
    return QtScrollerPrivate::active().values();
}

Qt::GestureType QtScroller::grabGesture(QObject *target, ScrollGestureKind kind)
{
    // The scroller must exist before the widget grabs: a gesture only looks for one when it is
    // created, and without one its input is ignored.
    QtScroller *s = scroller(target);
    if (!s)
        return Qt::GestureType(0);
    QtScrollerPrivate *sd = s->d;
    // One recognizer per scroller: overwriting the pointer would leave the former one registered
    // with its type number lost.
    if (sd->recognizer)
        releaseGesture(target);

    Qt::MouseButton button = Qt::NoButton;
    switch (kind) {
    case GestureByLeftButton: button = Qt::LeftButton; break;
    case GestureByRightButton: button = Qt::RightButton; break;
    case GestureByMiddleButton: button = Qt::MiddleButton; break;
    case GestureByTouch: break;
    }
    sd->recognizer = new QtFlickGestureRecognizer(button);
    // Registration hands ownership to the application and returns the type number that grabbing
    // and unregistering need.
    sd->recognizerType = QGestureRecognizer::registerRecognizer(sd->recognizer);

    if (auto *widget = qobject_cast<QWidget *>(target)) {
        widget->grabGesture(sd->recognizerType);
        if (button == Qt::NoButton)
            widget->setAttribute(Qt::WA_AcceptTouchEvents);
        auto *itemView = qobject_cast<QAbstractItemView *>(widget->parentWidget());
        // For an item view's viewport the scroll modes sit on the parent. Per-item modes count
        // items rather than pixels, so they draw a warning, though the grab stands.
        if (itemView && itemView->viewport() == widget) {
            if (itemView->verticalScrollMode() != QAbstractItemView::ScrollPerPixel)
                qCWarning(lcDevice, "QtScroller::grabGesture() was called on a QAbstractItemView with "
                                    "verticaScrollMode not set to ScrollPerPixel");
            if (itemView->horizontalScrollMode() != QAbstractItemView::ScrollPerPixel)
                qCWarning(lcDevice, "QtScroller::grabGesture() was called on a QAbstractItemView with "
                                    "horizontalScrollMode not set to ScrollPerPixel");
        }
    }
    // releaseGesture() takes the target out of the filter, so a repeated grab has to put it back.
    QtScrollerFilter::instance()->add(target);
    return sd->recognizerType;
}

void QtScroller::releaseGesture(QObject *target)
{
    QtScroller *s = scroller(target);
    if (!s || !s->d->recognizer)
        return;
    if (auto *widget = qobject_cast<QWidget *>(target))
        widget->ungrabGesture(s->d->recognizerType);
    QGestureRecognizer::unregisterRecognizer(s->d->recognizerType);
    // Unregistering leaves deletion to Qt, so the pointer is only cleared; null also tells
    // grabGesture() that there is nothing to release.
    s->d->recognizer = nullptr;
    QtScrollerFilter::instance()->remove(target);
}

QtScroller::QtScroller(QObject *target)
    : d(new QtScrollerPrivate(this, target))
{
    d->init();
}

QtScroller::~QtScroller()
{
    if (d->recognizer) {
        QGestureRecognizer::unregisterRecognizer(d->recognizerType);
        d->recognizer = nullptr;
    }
    // Another object may have been given the address of a target that went.
    if (QtScrollerPrivate::scrollers().value(d->targetKey) == this)
        QtScrollerPrivate::scrollers().remove(d->targetKey);
    QtScrollerPrivate::active().remove(this);
    // Last, since the steps above still read the recognizer and targetKey from it.
    delete d;
}

QtScroller::State QtScroller::state() const
{
    return d->state;
}

QObject *QtScroller::scrollTarget() const
{
    return d->target;
}

QtScrollerProperties QtScroller::scrollerProperties() const
{
    return d->motion.properties();
}

bool QtScroller::feedInput(ScrollInput input, const QPointF &position, qint64 timestamp)
{
    return d->feedInput(input, position, timestamp);
}

QPointF QtScroller::currentVelocity() const
{
    return d->currentVelocity();
}

QPointF QtScroller::pixelsPerMetre() const
{
    return d->motion.pixelPerMetre();
}

QPointF QtScroller::finalPosition() const
{
    return d->motion.finalPosition();
}

void QtScroller::stopScrolling()
{
    d->stopScrolling();
}

void QtScroller::setScrollbarOverlayVisible(bool visible)
{
    // False does not hide the overlay for good: it goes back to showing while scrolling.
    if (d->overlay)
        d->overlay->setVisibility(visible ? ScrollbarOverlay::VisibleAlways : ScrollbarOverlay::VisibleWhenScrolling);
}

void QtScroller::resizeScrollbarOverlay(QResizeEvent *event)
{
    if (d->overlay)
        d->overlay->resize(event->size());
}

void QtScroller::syncToWebViewScrollPosition()
{
    QWebView *view = d->webView();
    if (view && view->page() && view->page()->mainFrame())
        scrollTo(view->page()->mainFrame()->scrollPosition(), 300);
}

bool QtScroller::overflowScrollAllowed() const
{
    return d->overflowScrollAllowed;
}

QWebElement QtScroller::pressedBlockElement() const
{
    return d->pressedBlockElement;
}

QPointF QtScroller::fingerDownPosition() const
{
    return d->fingerDownPosition;
}

void QtScroller::setScrollerProperties(const QtScrollerProperties &prop)
{
    // Equal properties cause neither a signal nor a new flick plan.
    if (d->motion.properties() == prop)
        return;
    d->motion.setProperties(prop);
    emit scrollerPropertiesChanged(prop);
    // Comes after setProperties(), so the flick is planned with the new values from the velocity
    // of the moment. Directly connected slots have already run by then.
    d->motion.planFlick(d->currentVelocity());
}

void QtScroller::scrollTo(const QPointF &pos)
{
    scrollTo(pos, 300);
}

void QtScroller::scrollTo(const QPointF &pos, int scrollTime)
{
    d->scrollTo(pos, scrollTime);
}

void QtScroller::ensureVisible(const QRectF &rect, qreal xmargin, qreal ymargin)
{
    ensureVisible(rect, xmargin, ymargin, 1000);
}

void QtScroller::ensureVisible(const QRectF &rect, qreal xmargin, qreal ymargin, int scrollTime)
{
    d->ensureVisible(rect, xmargin, ymargin, scrollTime);
}

void QtScroller::resendPrepareEvent()
{
    // No new press is involved, so the stored press position is sent again.
    d->sendPrepare(d->motion.pressPosition());
}
