/*
 * Lets a page view be used with keys alone: a cursor label moves over the page, OK clicks where it
 * stands, and most other pointer input is held back. event() sorts what arrives; a phone key goes
 * to the view's handleSkinKey(), and what nothing consumes ends in m_baseEvent. handleKey() does a
 * key's work, through Sim4WayNav for the four directions and clickAtCursor() for OK.
 * attachCursor() must come before handleKey(), which uses the navigator and the cursor label
 * without testing them.
 */
#include "views/NonTouchNavigation.h"

#include "core/Log.h"
#include "device/PhoneKeys.h"
#include "device/QDeviceSkinEvent.h"
#include "device/QTorvalineEvent.h"
#include "device/QtScroller.h"
#include "device/Sim4WayNav.h"
#include "views/PhoneViewSupport.h"
#include "views/SimWebView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QWebElement>
#include <QWebElementCollection>
#include <QWebFrame>
#include <QWebHitTestResult>

namespace {

const qreal PageStep = 15.0;

enum class Input { PassOn, Swallow, PhoneKey };

// The PC's Return, Enter and arrow keys stand for the phone's OK and
// navigation keys; 0 for any other key.
int phoneKeyForPcKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return PhoneKeySelect;
    case Qt::Key_Left:
        return PhoneKeyLeft;
    case Qt::Key_Up:
        return PhoneKeyUp;
    case Qt::Key_Right:
        return PhoneKeyRight;
    case Qt::Key_Down:
        return PhoneKeyDown;
    default:
        return 0;
    }
}

// Most mouse input is swallowed, as the phone has no pointer; keys are
// acted on when released.
Input classify(const QEvent *event, PhoneViewSupport::PhoneKeyInput *key)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        return static_cast<const QMouseEvent *>(event)->button() == Qt::RightButton ? Input::PassOn : Input::Swallow;
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return Input::Swallow;
    case QEvent::KeyRelease: {
        const auto *keyEvent = static_cast<const QKeyEvent *>(event);
        key->keyCode = phoneKeyForPcKey(keyEvent->key());
        if (!key->keyCode)
            return Input::PassOn;
        key->text.clear();
        key->autoRepeat = keyEvent->isAutoRepeat();
        return Input::PhoneKey;
    }
    default:
        return PhoneViewSupport::releasedPhoneKey(event, key) ? Input::PhoneKey : Input::PassOn;
    }
}

bool isNavigationKey(int keyCode)
{
    // Needs the four key codes to be consecutive, with Right lowest and Up highest; renumbering
    // them would break the test.
    return keyCode >= PhoneKeyRight && keyCode <= PhoneKeyUp;
}

bool isArrowKeyPress(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    // Qt numbers its arrow keys Left, Up, Right, Down in a row, so two comparisons cover all four.
    return key >= Qt::Key_Left && key <= Qt::Key_Down;
}

} // namespace

NonTouchNavigation::NonTouchNavigation(SimWebView *view, EventHandler baseEvent, const char *logTag)
    : m_view(view)
    , m_baseEvent(std::move(baseEvent))
    , m_logTag(logTag)
{
}

NonTouchNavigation::~NonTouchNavigation() = default;

void NonTouchNavigation::attachCursor(QLabel *cursor)
{
    m_cursor = cursor;
    SimWebView *view = m_view;
    // Calling this again replaces the navigator. The events it reports go through the view's
    // updateCursor(), not straight to this class.
    m_fourWayNav.reset(new Sim4WayNav(view, cursor, [view](QEvent *event) { view->updateCursor(event); }));
}

bool NonTouchNavigation::event(QEvent *event)
{
    PhoneViewSupport::PhoneKeyInput key;
    switch (classify(event, &key)) {
    case Input::Swallow:
        return true;
    case Input::PhoneKey:
        if (m_view->handleSkinKey(key.keyCode, key.text, key.autoRepeat))
            return true;
        break;
    case Input::PassOn:
        // An arrow press would change the focused field's value, while the release of the same key
        // is what counts as the phone key; so the press stops here.
        if (isArrowKeyPress(event) && arrowFieldHasFocus())
            return true;
        break;
    }
    return m_baseEvent(event);
}

bool NonTouchNavigation::handleKey(int keyCode, bool autoRepeat)
{
    // A page scroll still under way is completed first, so the key acts on the page's final
    // position.
    finishPageScroll();
    if (keyCode == PhoneKeySelect) {
        // Holding OK must not click repeatedly; false reports the repeat as not handled.
        if (autoRepeat)
            return false;
        clickAtCursor();
        return true;
    }
    if (!isNavigationKey(keyCode))
        return false;
    m_fourWayNav->navigate(keyCode);
    return true;
}

void NonTouchNavigation::clickAtCursor()
{
    WriteLog(4, m_logTag, "handleOK...\n");
    const QPoint point = m_cursor->pos();
    const Qt::KeyboardModifiers modifiers = clickModifiers(point);
    // Both events go to m_baseEvent directly, since event() would swallow a left click. They carry
    // the same point and modifiers, so the page sees one complete click.
    QMouseEvent press(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, modifiers);
    m_baseEvent(&press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::LeftButton, modifiers);
    m_baseEvent(&release);
}

Qt::KeyboardModifiers NonTouchNavigation::clickModifiers(const QPoint &point) const
{
    const QWebFrame *frame = m_view->page() ? m_view->page()->mainFrame() : nullptr;
    if (!frame)
        return Qt::NoModifier;
    // The hit may be an option inside the list, so the search climbs to the nearest SELECT. In a
    // multiple one, Control makes the click toggle one entry and leave the others chosen.
    for (QWebElement element = frame->hitTestContent(point).element(); !element.isNull();
         element = element.parent()) {
        if (element.tagName().compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0)
            return element.hasAttribute(QStringLiteral("multiple")) ? Qt::ControlModifier : Qt::NoModifier;
    }
    return Qt::NoModifier;
}

bool NonTouchNavigation::arrowFieldHasFocus() const
{
    // ":focus" would match only while the window is active.
    QWebFrame *frame = m_view->page() ? m_view->page()->currentFrame() : nullptr;
    if (!frame)
        return false;
    // These are fields whose value the arrow keys change; plain text inputs are left out, so arrow
    // presses still reach them.
    const QWebElementCollection fields = frame->findAllElements(
        QStringLiteral("select, input[type=radio], input[type=range], input[type=number]"));
    for (const QWebElement &field : fields) {
        if (field.hasFocus())
            return true;
    }
    return false;
}

void NonTouchNavigation::finishPageScroll()
{
    QtScroller *scroller = m_view->scroller();
    // The target is the scroll's own final position, so the page ends where it was heading; an
    // idle scroller is left alone.
    if (scroller && scroller->state() == QtScroller::Scrolling)
        scroller->scrollTo(scroller->finalPosition(), 0);
}

void NonTouchNavigation::flashScrollbars()
{
    QtScroller *scroller = m_view->scroller();
    if (!scroller)
        return;
    finishPageScroll();
    scroller->setScrollbarOverlayVisible(true);
    scroller->syncToWebViewScrollPosition();
    scroller->setScrollbarOverlayVisible(false);
}

void NonTouchNavigation::scrollPage(int keyCode)
{
    QtScroller *scroller = m_view->scroller();
    const QWebFrame *frame = m_view->page() ? m_view->page()->mainFrame() : nullptr;
    if (!scroller || !frame)
        return;
    // One step is taken from the frame's present position: at (0, 100), Down asks for (0, 115). No
    // bounds are applied here, and any other key code asks for the position already held.
    QPointF position(frame->scrollPosition());
    switch (keyCode) {
    case PhoneKeyRight:
        position.rx() += PageStep;
        break;
    case PhoneKeyLeft:
        position.rx() -= PageStep;
        break;
    case PhoneKeyDown:
        position.ry() += PageStep;
        break;
    case PhoneKeyUp:
        position.ry() -= PageStep;
        break;
    default:
        break;
    }
    scroller->scrollTo(position);
}

void NonTouchNavigation::updateCursor(QEvent *event)
{
    // The view's events start before its form and cursor exist.
    if (!m_cursor)
        return;
    if (int(event->type()) == EventCursorOverActive)
        m_cursor->setPixmap(QPixmap(QStringLiteral(":/resources/icons/mouse_hand.png")));
    else if (int(event->type()) == EventCursorLeftActive)
        m_cursor->setPixmap(QPixmap(QStringLiteral(":/resources/icons/cursor.png")));
}

QtScroller *NonTouchNavigation::installScroller()
{
    // A scroller the view already has is reused, so calling this again does not ask for a second
    // one. A null result is passed on to the caller.
    QtScroller *scroller = m_view->scroller() ? m_view->scroller() : QtScroller::scroller(m_view);
    if (scroller)
        scroller->setScrollbarOverlayVisible(false);
    return scroller;
}

void NonTouchNavigation::placeCursor()
{
    // Nothing moves until both the cursor and the scroller exist.
    if (m_cursor && m_view->scroller())
        m_cursor->move(m_view->scroller()->finalPosition().toPoint());
}

void NonTouchNavigation::openTextEntryWindow(const QString &tagName, const QString &text)
{
    PhoneViewSupport::showTextEntryWindow(m_view, m_view->textEntryWindow(), tagName, text, false, m_logTag);
}
