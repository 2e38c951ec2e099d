#ifndef QTSCROLLERPRIVATE_H
#define QTSCROLLERPRIVATE_H

#include "device/QtScroller.h"
#include "device/ScrollMotion.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QWebElement>

class QScrollTimer;
class QWebView;
class QtFlickGestureRecognizer;
class ScrollbarOverlay;

// The state machine of one scroller and its conversation with the target.
class QtScrollerPrivate : public QObject
{
    Q_OBJECT

public:
    QtScrollerPrivate(QtScroller *owner, QObject *target);
    ~QtScrollerPrivate() override;

    // Process-wide, GUI thread only.
    static QMap<QObject *, QtScroller *> &scrollers();
    static QSet<QtScroller *> &active();

    void init();
    void changeState(QtScroller::State state);
    // `pressed`: a finger is at `position`, and the block element under it
    // is noted. A scroll the program asks for presses nothing, and must not
    // probe a page that is being replaced (a reload hit-tests a document
    // that is going away).
    bool sendPrepare(const QPointF &position, bool pressed = true);
    bool feedInput(QtScroller::ScrollInput input, const QPointF &position, qint64 timestamp);
    QPointF currentVelocity() const;
    void scrollTo(const QPointF &pos, int scrollTime);
    void ensureVisible(const QRectF &rect, qreal xmargin, qreal ymargin, int scrollTime);
    void stopScrolling();
    // One tick of the frame timer's count.
    void frame();
    QWebView *webView() const;

    // Cleared when the target goes, even if its destroyed signal was cut
    // off from targetDestroyed.
    QPointer<QObject> target;
    // The target's entry in scrollers(); never dereferenced.
    QObject *const targetKey;
    QtFlickGestureRecognizer *recognizer = nullptr;
    Qt::GestureType recognizerType = Qt::GestureType(256);
    ScrollbarOverlay *overlay = nullptr;
    QtScroller::State state = QtScroller::Inactive;
    bool firstScroll = true;
    bool overflowScrollAllowed = true;
    QWebElement pressedBlockElement;
    // Where the last press was fed, in the target's coordinates.
    QPointF fingerDownPosition;
    // A page element, not the page, followed this drag.
    bool elementTookDrag = false;
    QElapsedTimer clock;
    ScrollMotion motion;
    QScrollTimer *frameTimer;
    QtScroller *owner;

public slots:
    void targetDestroyed();
    void overlayDestroyed();

private:
    bool sendEvent(QEvent *event);
    void sendScroll(const QPointF &step);
    bool pressWhileInactive(const QPointF &position, qint64 timestamp);
    bool moveWhilePressed(const QPointF &position, qint64 timestamp);
    bool releaseWhilePressed();
    bool releaseWhileDragging(const QPointF &position, qint64 timestamp);
    bool pressWhileScrolling(const QPointF &position, qint64 timestamp);
    bool overflowWouldScroll(const QPointF &remaining) const;
    void applyDragStep(const QPointF &delta);
    void scrollStep();
    void dragFrame();
    void flickFrame();
    void updatePixelPerMetre();
};

#endif
