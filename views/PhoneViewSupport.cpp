#include "views/PhoneViewSupport.h"

#include "core/Log.h"
#include "device/PhoneKeys.h"
#include "device/QTorvalineEvent.h"
#include "device/QtScroller.h"
#include "views/SimWebView.h"
#include "views/TextEntryWindow.h"

#include "device/QDeviceSkinEvent.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QCursor>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWebFrame>
#include <QWebHistory>

namespace {

const qreal PageStep = 15.0;
const int FingerHotSpotX = 18;
const int FingerHotSpotY = 14;

void pushFingerCursor(const char *picture)
{
    QApplication::setOverrideCursor(QCursor(QPixmap(QLatin1String(picture)), FingerHotSpotX, FingerHotSpotY));
}

} // namespace

namespace PhoneViewSupport {

void showTextEntryWindow(QWidget *view, TextEntryWindow *window, const QString &tagName, const QString &text,
                         bool buttonsEnabled, const char *logTag)
{
    WriteLog(4, logTag, "openTextEntryWindow...\n");
    if (!window)
        return;
    window->setGeometry(0, 0, view->width(), view->height());
    window->setAttribute(Qt::WA_NoMousePropagation);
    window->reparent(view, Qt::WindowFlags());
    window->setEnteredText(tagName, text);
    for (const char *name : {"pushButton_Ok", "pushButton_Cancel"}) {
        if (auto *button = window->findChild<QPushButton *>(QLatin1String(name)))
            button->setEnabled(buttonsEnabled);
    }
    window->show();
}

NonTouchInput classifyNonTouchInput(const QEvent *event, PhoneKeyInput *key)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        return static_cast<const QMouseEvent *>(event)->button() == Qt::RightButton ? NonTouchInput::PassOn
                                                                                    : NonTouchInput::Swallow;
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return NonTouchInput::Swallow;
    case QEvent::KeyRelease: {
        const auto *keyEvent = static_cast<const QKeyEvent *>(event);
        switch (keyEvent->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key->keyCode = PhoneKeySelect;
            break;
        case Qt::Key_Left:
            key->keyCode = PhoneKeyLeft;
            break;
        case Qt::Key_Up:
            key->keyCode = PhoneKeyUp;
            break;
        case Qt::Key_Right:
            key->keyCode = PhoneKeyRight;
            break;
        case Qt::Key_Down:
            key->keyCode = PhoneKeyDown;
            break;
        default:
            return NonTouchInput::PassOn;
        }
        key->text.clear();
        key->autoRepeat = keyEvent->isAutoRepeat();
        return NonTouchInput::PhoneKey;
    }
    default:
        break;
    }
    if (int(event->type()) == EventSkinKeyRelease) {
        if (const auto *skinEvent = dynamic_cast<const QDeviceSkinEvent *>(event)) {
            key->keyCode = skinEvent->keyCode();
            key->text = skinEvent->text();
            key->autoRepeat = skinEvent->isAutoRepeat();
            return NonTouchInput::PhoneKey;
        }
    }
    return NonTouchInput::PassOn;
}

void flashScrollbars(QtScroller *scroller)
{
    if (!scroller)
        return;
    scroller->setScrollbarOverlayVisible(true);
    scroller->syncToWebViewScrollPosition();
    scroller->setScrollbarOverlayVisible(false);
}

void scrollPageBy(QtScroller *scroller, const QWebFrame *frame, int keyCode)
{
    if (!scroller || !frame)
        return;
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

void updateCursorLabel(QLabel *cursor, const QEvent *event)
{
    if (!cursor)
        return;
    if (int(event->type()) == EventCursorOverActive)
        cursor->setPixmap(QPixmap(QStringLiteral(":/resources/icons/mouse_hand.png")));
    else if (int(event->type()) == EventCursorLeftActive)
        cursor->setPixmap(QPixmap(QStringLiteral(":/resources/icons/cursor.png")));
}

void updateFingerCursor(const QEvent *event, bool &fingerPressed)
{
    switch (event->type()) {
    case QEvent::Enter:
        pushFingerCursor(":/resources/icons/Finger_up.png");
        break;
    case QEvent::Leave:
        // Only the finger pictures this view pushed come off the stack.
        QApplication::restoreOverrideCursor();
        if (fingerPressed)
            QApplication::restoreOverrideCursor();
        fingerPressed = false;
        break;
    case QEvent::MouseButtonPress:
        if (!fingerPressed) {
            pushFingerCursor(":/resources/icons/Finger_down.png");
            fingerPressed = true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (fingerPressed) {
            QApplication::restoreOverrideCursor();
            fingerPressed = false;
        }
        break;
    default:
        break;
    }
}

} // namespace PhoneViewSupport

namespace PhoneViewSupport {

bool handleTouchSkinKey(SimWebView *view, int keyCode)
{
    if (keyCode != PhoneKeyRightSoft)
        return false;
    goBackOrCloseWebApp(view);
    return true;
}

void goBackOrCloseWebApp(SimWebView *view)
{
    if (view->history()->canGoBack())
        view->back();
    else
        emit view->closeWebApp();
}

bool releasedPhoneKey(const QEvent *event, PhoneKeyInput *key)
{
    if (int(event->type()) != EventSkinKeyRelease)
        return false;
    const auto *skinEvent = dynamic_cast<const QDeviceSkinEvent *>(event);
    if (!skinEvent)
        return false;
    key->keyCode = skinEvent->keyCode();
    key->text = skinEvent->text();
    key->autoRepeat = skinEvent->isAutoRepeat();
    return true;
}

void placeTouchButtons(std::initializer_list<QWidget *> buttons, int height)
{
    const int bottomGap = 8;
    for (QWidget *button : buttons)
        button->move(button->x(), height - button->height() - bottomGap);
}

} // namespace PhoneViewSupport
