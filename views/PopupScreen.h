#pragma once

class QWidget;

// Where in-screen popups are drawn: the current page view of the phone
// screen. The view controller implements this and registers itself while it
// lives; the phone screen rebuilds it on every open.
class PopupScreen
{
public:
    virtual ~PopupScreen();

    // The registered screen; nullptr while there is none.
    static PopupScreen *current();
    static void setCurrent(PopupScreen *screen);

    // The page view shown now; nullptr when there is none.
    virtual QWidget *currentView() const = 0;
};
