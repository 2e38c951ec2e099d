#pragma once

#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class QEvent;
class QLabel;
class QtScroller;
class Sim4WayNav;
class SimWebView;

// The input of a non-touch page view, written once for the web-app and the
// browser view: such a phone has no pointer, so mouse input is swallowed,
// the navigation keys (and the PC's arrow keys) move a four-way cursor over
// the page, OK clicks at the cursor and the page scrolls without a drag
// gesture. The soft keys stay with each view.
class NonTouchNavigation
{
public:
    // The event handler of the view's base class: what this input passes
    // on, and where the clicks of OK go.
    using EventHandler = std::function<bool(QEvent *)>;

    // logTag is the view's class name.
    NonTouchNavigation(SimWebView *view, EventHandler baseEvent, const char *logTag);
    ~NonTouchNavigation();
    NonTouchNavigation(const NonTouchNavigation &) = delete;
    NonTouchNavigation &operator=(const NonTouchNavigation &) = delete;

    // The view's cursor label, once its form is built; the four-way
    // navigation moves it from then on.
    void attachCursor(QLabel *cursor);

    // The view's event handler: phone keys go to the view's handleSkinKey,
    // and what it leaves, like everything not swallowed, to the base.
    bool event(QEvent *event);
    // OK and the four navigation keys; false for other keys and for an OK
    // that auto-repeats.
    bool handleKey(int keyCode, bool autoRepeat);
    // Shows the scroll bars for a moment where the page stands.
    void flashScrollbars();
    // Whether a field of the page that arrow keys change (a select, a radio
    // button, a slider, a number field) has the focus, as after OK on it:
    // the arrow keys are the cursor's then, and would change the field
    // behind the user's back.
    bool arrowFieldHasFocus() const;
    // Scrolls the page 15 pixels in the direction of a navigation key, for
    // a step the cursor itself could not take.
    void scrollPage(int keyCode);
    void updateCursor(QEvent *event);
    // The view's scroller, without a gesture: the mouse never drags the page.
    QtScroller *installScroller();
    // A new page starts with the cursor where the scroller stands.
    void placeCursor();
    void openTextEntryWindow(const QString &tagName, const QString &text);

    Sim4WayNav *fourWayNav() const { return m_fourWayNav.get(); }

private:
    void clickAtCursor();
    // Takes the page at once to where its scrolling is headed, so that the
    // next step starts where the last one ends however fast keys come.
    void finishPageScroll();
    // On a multi-select OK adds or removes the entry under the cursor,
    // leaving the others, as the control key does with a mouse.
    Qt::KeyboardModifiers clickModifiers(const QPoint &point) const;

    SimWebView *m_view;
    QLabel *m_cursor = nullptr;
    EventHandler m_baseEvent;
    const char *m_logTag;
    std::unique_ptr<Sim4WayNav> m_fourWayNav;
};
