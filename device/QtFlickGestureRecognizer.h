#ifndef QTFLICKGESTURERECOGNIZER_H
#define QTFLICKGESTURERECOGNIZER_H

#include <QGestureRecognizer>

// Turns the mouse or touch input of a scroller's target into press, move and
// release input for the scroller, and holds presses back while a flick may
// still start.
class QtFlickGestureRecognizer : public QGestureRecognizer
{
public:
    // Qt::NoButton reacts to touch.
    explicit QtFlickGestureRecognizer(Qt::MouseButton button);

    QGesture *create(QObject *target) override;
    Result recognize(QGesture *state, QObject *watched, QEvent *event) override;

private:
    Qt::MouseButton m_button;
};

#endif
