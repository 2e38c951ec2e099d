#ifndef KORDANE_TESTS_TOUCHJOURNEY_H
#define KORDANE_TESTS_TOUCHJOURNEY_H

#include <QPoint>
#include <QString>

class JourneyFixture;
class QWebView;
class QWindow;

// Chooses the device in the device settings as a user does (the form's OK,
// then OK to reopening the app) and waits for the reopened page.
bool chooseDevice(JourneyFixture &program, const QString &deviceType, const QString &resolution);

// A finger on the phone screen: the mouse as the window system delivers it
// to the phone's window, so that everything that watches the window or the
// page view sees it, in that order. Points are in the page view.
class Finger
{
public:
    explicit Finger(QWebView *view);

    void press(const QPoint &point);
    // Moves to point after delay milliseconds: the hand's pace.
    void moveTo(const QPoint &point, int delay);
    // Moves in steps equal parts of the way to point, delay ms apart.
    void drag(const QPoint &to, int steps, int delay);
    void release(int delay = 0);
    void tap(const QPoint &point);

private:
    QPoint inWindow(const QPoint &point) const;

    QWebView *m_view;
    QWindow *m_window;
    QPoint m_at;
};

#endif
