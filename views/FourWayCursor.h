#pragma once

#include <QObject>

// The four-way cursor of a non-touch page view: moves the cursor picture
// over the page with the navigation keys, scrolls what can scroll, and tells
// the view when nothing can move any further.
class FourWayCursor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // keyCode is one of the phone's four navigation keys.
    virtual void navigate(int keyCode) = 0;

signals:
    void viewportScrollOvershot(int keyCode);
};
