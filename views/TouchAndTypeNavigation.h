#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

class FakeTouchEventGenerator;
class QEvent;
class QtScroller;
class QWidget;
class SimWebView;

// The input of a touch page view, written once for the web-app and the
// browser view: the mouse stands for the finger, so mouse input reaches the
// page, drags scroll it kinetically, presses become touch events and the
// mouse cursor shows a finger; of the phone keys only the right soft key
// acts.
class TouchAndTypeNavigation
{
public:
    // The event handler of the view's base class, which gets everything
    // this input does not take.
    using EventHandler = std::function<bool(QEvent *)>;

    // fingerPressed is the pressed-finger flag of the view's class; logTag
    // is the class name.
    TouchAndTypeNavigation(SimWebView *view, bool &fingerPressed, EventHandler baseEvent, const char *logTag);
    TouchAndTypeNavigation(const TouchAndTypeNavigation &) = delete;
    TouchAndTypeNavigation &operator=(const TouchAndTypeNavigation &) = delete;

    // The view's event handler: a released phone key goes to the view's
    // handleSkinKey, and what it leaves, like every other event, to the base.
    bool event(QEvent *event);
    // The right soft key goes back, and on the first page closes the web
    // app, in the browser view too; true when the key was handled.
    bool handleKey(int keyCode);
    // The scroller with the left-button drag gesture, and the generator of
    // touch events, each made once; returns the scroller.
    QtScroller *installScroller();
    void updateCursor(QEvent *event);
    void openTextEntryWindow(const QString &tagName, const QString &text);

    // Moves each button to 8 pixels above the bottom edge of a view this high.
    static void placeButtons(std::initializer_list<QWidget *> buttons, int height);

private:
    SimWebView *m_view;
    bool &m_fingerPressed;
    EventHandler m_baseEvent;
    const char *m_logTag;
    // Child of the view, freed with it.
    FakeTouchEventGenerator *m_fakeTouchGenerator = nullptr;
};
