#ifndef QTFLICKGESTURE_H
#define QTFLICKGESTURE_H

#include <QGesture>
#include <QPoint>
#include <QPointer>

class QtScroller;
class QWidget;

// One flick in progress on a receiver; it follows the receiver's window so
// that positions stay right when the window moves.
class QtFlickGesture : public QGesture
{
    Q_OBJECT

public:
    QtFlickGesture(QObject *receiver, Qt::MouseButton button, QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<QObject> receiver;
    QtScroller *scroller;
    Qt::MouseButton button;
    QPointer<QWidget> topLevel;
    QPoint topLevelPos;
};

#endif
