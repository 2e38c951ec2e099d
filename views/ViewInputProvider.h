#pragma once

class FourWayCursor;
class QLabel;
class QObject;
class QWebView;

// The input translators of the phone device that the page views use: the
// four-way cursor of non-touch phones and the mouse-to-touch translator of
// touch phones. The phone device registers its provider while it lives;
// without one, views get no cursor movement and no touch events.
class ViewInputProvider
{
public:
    virtual ~ViewInputProvider();

    static ViewInputProvider *current();
    static void setCurrent(ViewInputProvider *provider);

    // The cursor that moves `cursorLabel` over `view`; owned by the caller.
    virtual FourWayCursor *createFourWayCursor(QWebView *view, QLabel *cursorLabel) = 0;
    // Turns left-button mouse input on `view` into touch events for its
    // page; a child object of the view, freed with it.
    virtual QObject *createFakeTouchGenerator(QWebView *view) = 0;
};
