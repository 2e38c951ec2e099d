#pragma once

class FourWayCursor;
class QLabel;
class QWebView;

// The four-way cursor of non-touch phones, which the phone device provides.
// It registers its provider while it lives; without one, the non-touch
// views get no cursor movement.
class ViewInputProvider
{
public:
    virtual ~ViewInputProvider();

    static ViewInputProvider *current();
    static void setCurrent(ViewInputProvider *provider);

    // The cursor that moves `cursorLabel` over `view`; owned by the caller.
    virtual FourWayCursor *createFourWayCursor(QWebView *view, QLabel *cursorLabel) = 0;
};
