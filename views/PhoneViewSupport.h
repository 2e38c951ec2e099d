#pragma once

#include <QString>

#include <initializer_list>

class QEvent;
class QLabel;
class QtScroller;
class QWebFrame;
class QWidget;
class TextEntryWindow;

// Steps the page views of both phone families share.
namespace PhoneViewSupport {

// Lays the text-entry window over the whole view and shows it with the
// field's kind and value. Its own buttons act only on touch phones; the
// soft keys act on the others.
void showTextEntryWindow(QWidget *view, TextEntryWindow *window, const QString &tagName, const QString &text,
                         bool buttonsEnabled, const char *logTag);

// What a non-touch view makes of an input event: most mouse input is
// swallowed, the PC's Return, Enter and arrow keys stand for the phone's OK
// and navigation keys on release, and phone keys are acted on on release.
enum class NonTouchInput { PassOn, Swallow, PhoneKey };
struct PhoneKeyInput
{
    int keyCode = 0;
    QString text;
    bool autoRepeat = false;
};
NonTouchInput classifyNonTouchInput(const QEvent *event, PhoneKeyInput *key);

// Shows the scroll bars for a moment where the page stands.
void flashScrollbars(QtScroller *scroller);

// Scrolls the page 15 pixels in the direction of a navigation key.
void scrollPageBy(QtScroller *scroller, const QWebFrame *frame, int keyCode);

// The four-way cursor's picture over an active element (1105) or elsewhere (1106).
void updateCursorLabel(QLabel *cursor, const QEvent *event);

// The finger pictures of touch views as the mouse cursor; `fingerPressed`
// is the flag of one view class.
void updateFingerCursor(const QEvent *event, bool &fingerPressed);

} // namespace PhoneViewSupport

class SimWebView;

namespace PhoneViewSupport {

// The phone keys of the touch views: the right soft key goes back, and on
// the first page closes the web app, in the browser view too. True when the
// key was handled.
bool handleTouchSkinKey(SimWebView *view, int keyCode);
// Back on a page of the view's history: the page before it, or, on the
// first page, the web app closes.
void goBackOrCloseWebApp(SimWebView *view);

// The phone key of a skin key release (1104); false for any other event.
bool releasedPhoneKey(const QEvent *event, PhoneKeyInput *key);

// Moves each button to 8 pixels above the bottom edge of a view this high.
void placeTouchButtons(std::initializer_list<QWidget *> buttons, int height);

} // namespace PhoneViewSupport
