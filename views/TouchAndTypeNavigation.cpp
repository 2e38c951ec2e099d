/*
 * Offers released phone keys to the view first and passes what it leaves to the base handler given
 * at construction. The finger pictures sit on the application's override cursor stack, so
 * updateCursor pairs its pushes and pops through the pressed flag. That flag is held by reference
 * and must outlive this object.
 */
#include "views/TouchAndTypeNavigation.h"

#include "device/FakeTouchEventGenerator.h"
#include "device/PhoneKeys.h"
#include "device/QtScroller.h"
#include "views/PhoneViewSupport.h"
#include "views/SimWebView.h"

#include <QApplication>
#include <QCursor>
#include <QPixmap>

namespace {

const int FingerHotSpotX = 18;
const int FingerHotSpotY = 14;
const int ButtonBottomGap = 8;

void pushFingerCursor(const char *picture)
{
    QApplication::setOverrideCursor(QCursor(QPixmap(QLatin1String(picture)), FingerHotSpotX, FingerHotSpotY));
}

} // namespace

TouchAndTypeNavigation::TouchAndTypeNavigation(SimWebView *view, bool &fingerPressed, EventHandler baseEvent,
                                               const char *logTag)
    : m_view(view)
    , m_fingerPressed(fingerPressed)
    , m_baseEvent(std::move(baseEvent))
    , m_logTag(logTag)
{
}

bool TouchAndTypeNavigation::event(QEvent *event)
{
    PhoneViewSupport::PhoneKeyInput key;
    // The order matters: releasedPhoneKey fills key, which handleSkinKey then reads. A key the
    // view declines still reaches the base handler.
    if (PhoneViewSupport::releasedPhoneKey(event, &key) && m_view->handleSkinKey(key.keyCode, key.text, key.autoRepeat))
        return true;
    return m_baseEvent(event);
}

bool TouchAndTypeNavigation::handleKey(int keyCode)
{
    if (keyCode != PhoneKeyRightSoft)
        return false;
    PhoneViewSupport::goBackOrCloseWebApp(m_view);
    return true;
}

QtScroller *TouchAndTypeNavigation::installScroller()
{
    // A scroller the view already has is kept, so repeated calls do not grab the gesture again.
    QtScroller *scroller = m_view->scroller();
    if (!scroller) {
        QtScroller::grabGesture(m_view, QtScroller::GestureByLeftButton);
        scroller = QtScroller::scroller(m_view);
    }
    if (!m_fakeTouchGenerator)
        m_fakeTouchGenerator = new FakeTouchEventGenerator(m_view);
    return scroller;
}

void TouchAndTypeNavigation::updateCursor(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        pushFingerCursor(":/resources/icons/Finger_up.png");
        break;
    case QEvent::Leave:
        // Only the finger pictures this view pushed come off the stack.
        QApplication::restoreOverrideCursor();
        // A leave while pressed finds two pictures on the stack, the up one from the enter and the
        // down one from the press. Clearing the flag afterwards keeps a late release from popping
        // a third time.
        if (m_fingerPressed)
            QApplication::restoreOverrideCursor();
        m_fingerPressed = false;
        break;
    case QEvent::MouseButtonPress:
        // A second press without a release, as in a double click, must not push again, since one
        // release pops only once.
        if (!m_fingerPressed) {
            pushFingerCursor(":/resources/icons/Finger_down.png");
            m_fingerPressed = true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_fingerPressed) {
            QApplication::restoreOverrideCursor();
            m_fingerPressed = false;
        }
        break;
    default:
        break;
    }
}

void TouchAndTypeNavigation::openTextEntryWindow(const QString &tagName, const QString &text)
{
    PhoneViewSupport::showTextEntryWindow(m_view, m_view->textEntryWindow(), tagName, text, true, m_logTag);
}

void TouchAndTypeNavigation::placeButtons(std::initializer_list<QWidget *> buttons, int height)
{
    // Only y changes: with height 320 and a button 30 high, y becomes 320 - 30 - 8 = 282.
    for (QWidget *button : buttons)
        button->move(button->x(), height - button->height() - ButtonBottomGap);
}
