#pragma once

#include <QWidget>

// The base of every popup drawn inside the phone screen. A shown popup is a
// child of the current page view and filters that view's events: it keeps
// the navigation keys from the page while visible and takes itself down
// when the views reload (1101) or close (1102).
class TorvalineAbstractPopup : public QWidget
{
    Q_OBJECT

public:
    explicit TorvalineAbstractPopup(QWidget *parent);

    // Moves the popup, with its event filter, onto `parent`.
    virtual void reparent(QWidget *parent, Qt::WindowFlags flags);
    // Moves the popup, with its event filter, onto the current page view.
    virtual void attachToScreen();
    // Takes the popup off the screen; each popup knows its own steps.
    virtual void detach() = 0;

    bool eventFilter(QObject *watched, QEvent *event) override = 0;

    bool isTouch() const { return m_isTouch; }

protected:
    // Closes the popup, stops filtering its parent and unparents it.
    void detachFromScreen();
    // The part of event filtering every popup shares; true consumes the event.
    bool filterNavigationEvent(QObject *watched, QEvent *event);
    void removeFilterFromParent();
    // The phone key of a skin key release (1104); 0 for any other event.
    static int releasedPhoneKey(const QEvent *event);

    bool m_isTouch;
};
