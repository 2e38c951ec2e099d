/*
 * Carries out what the scroller asks for, moving web pages and scroll areas. One shared filter
 * watches each target passed to add() and listens to its scroller's state changes. A prepare event
 * is answered with viewport size, range and position; the scroll events that follow set the
 * frame's position or the scroll bars, and a scroll area's overshoot shifts the viewport or goes
 * to panning feedback. For item views, the selection at the press is put back once a drag begins.
 */
#include "device/QtScrollerFilter.h"

#include "device/PanningFeedback.h"
#include "device/QtScrollEvent.h"
#include "device/QtScrollPrepareEvent.h"
#include "device/WebOverflowScroll.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWebPage>
#include <QWebView>

namespace {

QAbstractScrollArea *scrollAreaOfViewport(QWidget *widget)
{
    // Other children of a scroll area can have it as parent too, so its own viewport() must
    // confirm the match.
    auto *area = qobject_cast<QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget ? area : nullptr;
}

} // namespace

QtScrollerFilter *QtScrollerFilter::instance()
{
    static QtScrollerFilter *const filter = new QtScrollerFilter;
    return filter;
}

void QtScrollerFilter::add(QObject *target)
{
    target->removeEventFilter(this);
    target->installEventFilter(this);
    connect(target, &QObject::destroyed, this, &QtScrollerFilter::forgetTarget, Qt::UniqueConnection);
    connect(QtScroller::scroller(target), &QtScroller::stateChanged, this, &QtScrollerFilter::stateChanged,
            Qt::UniqueConnection);
    auto *view = qobject_cast<QWebView *>(target);
    if (view && view->page() && view->page()->mainFrame()) {
        QWebFrame *frame = view->page()->mainFrame();
        frame->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
        frame->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    }
}

// destroyed comes from the QObject destructor, when the target is no longer a widget, so the
// pointer serves only as a key here.
void QtScrollerFilter::forgetTarget(QObject *target)
{
    m_frames.remove(target);
    m_overshoots.remove(target);
    m_elementDrags.remove(target);
}

void QtScrollerFilter::remove(QObject *target)
{
    // The destroyed connection stays, so forgetTarget() still clears the maps for a target that
    // was removed earlier.
    disconnect(QtScroller::scroller(target), &QtScroller::stateChanged, this, &QtScrollerFilter::stateChanged);
    target->removeEventFilter(this);
}

bool QtScrollerFilter::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    bool consumed = false;
    if (auto *view = qobject_cast<QWebView *>(widget))
        consumed = handleWebView(view, event);
    if (QAbstractScrollArea *area = scrollAreaOfViewport(widget)) {
        if (auto *itemView = qobject_cast<QAbstractItemView *>(area)) {
            // The bars' ranges must be current before they are read; the
            // pending layout is only reachable by laying out now.
            if (event->type() == QtScrollPrepareEvent::Type)
                itemView->doItemsLayout();
        }
        consumed = handleScrollArea(area, event) || consumed;
    }
    return consumed;
}

bool QtScrollerFilter::handleWebView(QWebView *view, QEvent *event)
{
    if (event->type() == QtScrollPrepareEvent::Type) {
        // Cleared first: if the page has no frame now, later scroll events find null instead of
        // the frame of an earlier prepare.
        m_frames[view] = nullptr;
        QWebFrame *frame = view->page() ? view->page()->mainFrame() : nullptr;
        if (!frame)
            return false;
        m_frames[view] = frame;
        auto *prepare = static_cast<QtScrollPrepareEvent *>(event);
        const QRect geometry = frame->geometry();
        const QSize contents = frame->contentsSize();
        // The range is the distance the page can travel: contents of 1000 by 3000 in an 800 by 600
        // frame give 200 by 2400. Smaller contents give 0, not a negative range.
        int maxX = contents.width() - geometry.width();
        int maxY = contents.height() - geometry.height();
        if (maxX < 1)
            maxX = 0;
        if (maxY < 1)
            maxY = 0;
        prepare->setViewportSize(geometry.size());
        prepare->setContentRange(QRectF(0, 0, maxX, maxY));
        prepare->setContentPosition(frame->scrollPosition());
        prepare->accept();
        return true;
    }
    if (event->type() != QtScrollEvent::Type)
        return false;
    QWebFrame *frame = m_frames.value(view);
    if (!frame)
        return false;
    auto *scroll = static_cast<QtScrollEvent *>(event);
    QtScroller *scroller = QtScroller::scroller(view);
    if (scroll->phase() == QtScrollEvent::ScrollBegins)
        m_elementDrags.remove(view);
    // Boxes are probed where the finger went down: a box does not move while
    // it scrolls, but its content lags the finger and would slide another
    // block under it. Once the page itself moved, the point shows another
    // block, and a box slid under the finger stays still.
    const QPoint point = scroller->fingerDownPosition().toPoint();
    const QWebHitTestResult hit = frame->hitTestContent(point);
    const bool sameElement = !hit.isNull() && hit.enclosingBlockElement() == scroller->pressedBlockElement();
    // Once an element has taken a step, the view stays in m_elementDrags until the next
    // ScrollBegins, so later steps are still offered when the hit test finds another block at that
    // point.
    if ((sameElement || m_elementDrags.contains(view)) && scroller->overflowScrollAllowed()) {
        const QPoint step(int(scroll->step().x()), int(scroll->step().y()));
        // The element took the movement; the page stays where it is, and
        // the ignored event tells the scroller so.
        if (WebOverflowScroll::scroll(frame, step, point)) {
            m_elementDrags.insert(view);
            scroll->ignore();
            return false;
        }
    }
    // Overshoot is left out, so a page simply stops at its edge. QtScrollerPrivate::sendScroll()
    // reads the frame's position back afterwards.
    frame->setScrollPosition(scroll->contentPosition().toPoint());
    return true;
}

bool QtScrollerFilter::handleScrollArea(QAbstractScrollArea *area, QEvent *event)
{
    switch (int(event->type())) {
    case QEvent::Move:
        if (!m_ignoreMove) {
            // Something other than moveViewport() placed the viewport, so the present overshoot is
            // applied to the new place.
            const QPoint overshoot = m_overshoots.value(area->viewport());
            if (!overshoot.isNull())
                moveViewport(area, -overshoot);
        }
        return false;
    case QtScrollPrepareEvent::Type: {
        auto *prepare = static_cast<QtScrollPrepareEvent *>(event);
        if (!canStartScrollingAt(area, prepare->pressPosition().toPoint()))
            return false;
        prepare->setViewportSize(area->viewport()->size());
        prepare->setContentRange(
            QRectF(0, 0, area->horizontalScrollBar()->maximum(), area->verticalScrollBar()->maximum()));
        prepare->setContentPosition(QPointF(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()));
        prepare->accept();
        return true;
    }
    case QtScrollEvent::Type: {
        auto *scroll = static_cast<QtScrollEvent *>(event);
        area->horizontalScrollBar()->setValue(int(scroll->contentPosition().x()));
        area->verticalScrollBar()->setValue(int(scroll->contentPosition().y()));
        const QPoint old = m_overshoots.value(area->viewport());
        const QPoint overshoot = scroll->overshoot().toPoint();
        if (PanningFeedback *feedback = PanningFeedback::system()) {
            // Feedback follows the changes of the overshoot: from 0 to 12 calls begin and update,
            // 12 to 20 only update, and back to 0 only end.
            if (!overshoot.isNull() && old.isNull())
                feedback->begin(area);
            if (!overshoot.isNull())
                feedback->update(area, int(-scroll->overshoot().x()), int(-scroll->overshoot().y()));
            if (overshoot.isNull() && !old.isNull())
                feedback->end(area);
        } else {
            // The viewport is already displaced by the old overshoot, so only the difference moves
            // it. From 0 to -20 gives +20, down by 20 pixels; from -20 to -5 gives -15 and leaves
            // it 5 below its place.
            const QPoint delta = old - overshoot;
            if (!delta.isNull())
                moveViewport(area, delta);
        }
        m_overshoots[area->viewport()] = overshoot;
        return true;
    }
    default:
        return false;
    }
}

void QtScrollerFilter::moveViewport(QAbstractScrollArea *area, const QPoint &delta)
{
    // A move of the filter's own must not act in the Move case, which would add the overshoot a
    // second time.
    m_ignoreMove = true;
    area->viewport()->move(area->viewport()->pos() + delta);
    m_ignoreMove = false;
}

// Refuses where a drag has another use: a graphics view with a drag mode, a movable item, or a
// slider lying inside the viewport.
bool QtScrollerFilter::canStartScrollingAt(QAbstractScrollArea *area, const QPoint &position) const
{
    if (auto *graphicsView = qobject_cast<QGraphicsView *>(area)) {
        if (graphicsView->dragMode() != QGraphicsView::NoDrag)
            return false;
        QGraphicsItem *item = graphicsView->itemAt(position);
        if (item && (item->flags() & QGraphicsItem::ItemIsMovable))
            return false;
    }
    return !qobject_cast<QAbstractSlider *>(area->viewport()->childAt(position));
}

// Keeps one snapshot for all item views, taken at Pressed and dropped at the next state. The
// scroller comes from sender(), so the slot works only through a signal.
void QtScrollerFilter::stateChanged(QtScroller::State state)
{
    auto *scroller = qobject_cast<QtScroller *>(sender());
    auto *widget = scroller ? qobject_cast<QWidget *>(scroller->scrollTarget()) : nullptr;
    auto *itemView = widget ? qobject_cast<QAbstractItemView *>(scrollAreaOfViewport(widget)) : nullptr;
    if (!itemView)
        return;
    QItemSelectionModel *model = itemView->selectionModel();
    switch (state) {
    case QtScroller::Pressed:
        if (!model) {
            m_savedSelection.clear();
            m_savedCurrent = QPersistentModelIndex();
            return;
        }
        m_savedSelection = model->selection();
        m_savedCurrent = model->currentIndex();
        return;
    case QtScroller::Dragging:
        // A drag is not a click: the press must not change the selection.
        if (model) {
            // Selection first, then the current index with NoUpdate, which leaves the restored
            // selection alone. The persistent index follows rows inserted since the press and
            // turns invalid if its row was removed.
            model->select(m_savedSelection, QItemSelectionModel::ClearAndSelect);
            model->setCurrentIndex(m_savedCurrent, QItemSelectionModel::NoUpdate);
        }
        break;
    default:
        break;
    }
    m_savedSelection.clear();
    m_savedCurrent = QPersistentModelIndex();
}
