#ifndef FAKETOUCHEVENTGENERATOR_H
#define FAKETOUCHEVENTGENERATOR_H

#include <QObject>
#include <QTouchEvent>

class QTimer;

// Lets the mouse touch a page: watches the mouse events of the page view it
// is a child of and sends the matching touch event to the view's page. The
// view still gets the mouse events, except a release that ends a drag or a
// long press, which would otherwise also click.
class FakeTouchEventGenerator : public QObject
{
    Q_OBJECT

public:
    // Watches target, which becomes the parent; a null target leaves the
    // generator inert.
    explicit FakeTouchEventGenerator(QObject *target);
    ~FakeTouchEventGenerator() override;

    // A release this long after the press, with no move between, ends a
    // long press rather than a tap.
    static constexpr int TapInterval = 2000;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool sendTouchEvent();

    QTimer *m_tapTimer = nullptr;
    QList<QTouchEvent::TouchPoint> m_touchPoints;
};

#endif
