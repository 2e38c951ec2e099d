#ifndef SIM4WAYNAV_H
#define SIM4WAYNAV_H

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWebElement>

#include <functional>

class QWebFrame;
class QWebView;
class QWidget;

// The four-way cursor of a non-touch page view: each press of a direction
// key moves the cursor widget over the page, or scrolls the box the cursor
// is about to leave, or, when nothing can move, asks the view to scroll the
// page. After every step the element the user could activate under the
// cursor is outlined and the view told, so that it can change the cursor.
class Sim4WayNav : public QObject
{
    Q_OBJECT

public:
    // The view's cursor operation, called directly with a plain event of
    // type EventCursorOverActive or EventCursorLeftActive.
    using CursorUpdate = std::function<void(QEvent *)>;

    // cursor is a child of view; its top-left corner is the cursor position.
    Sim4WayNav(QWebView *view, QWidget *cursor, CursorUpdate updateCursor);
    ~Sim4WayNav() override;

    // One step for a phone direction key; other codes do nothing.
    void navigate(int buttonCode);
    // Clears the outlines and outlines the active element at pos, in view
    // coordinates.
    void highlightElementAt(const QPoint &pos);
    void enterElement(QWebElement element);
    void leaveElement(QWebElement element);

signals:
    // Neither the cursor nor a box could move for this key.
    void viewportScrollOvershot(int buttonCode);

private:
    void notifyView(int type);

    QPointer<QWebView> m_view;
    QPointer<QWidget> m_cursor;
    CursorUpdate m_updateCursor;
};

// Whether the box under pos, in view coordinates, can scroll by dx or else
// by dy; a box that moves is moved back.
bool canScrollOverflowAt(QWebFrame *frame, int dx, int dy, const QPoint &pos);

#endif
