#ifndef QTSCROLLERFILTER_H
#define QTSCROLLERFILTER_H

#include "device/QtScroller.h"

#include <QItemSelection>
#include <QMap>
#include <QSet>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;
class QWebFrame;
class QWebView;

// Answers the scroller's prepare and scroll events for the targets this
// program scrolls: web views and the viewports of scroll areas.
class QtScrollerFilter : public QObject
{
    Q_OBJECT

public:
    static QtScrollerFilter *instance();

    // Installs the filter once, however often a target is added.
    void add(QObject *target);
    void remove(QObject *target);

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void stateChanged(QtScroller::State state);

private slots:
    // A later target at the same address starts afresh.
    void forgetTarget(QObject *target);

private:
    QtScrollerFilter() = default;

    bool handleWebView(QWebView *view, QEvent *event);
    bool handleScrollArea(QAbstractScrollArea *area, QEvent *event);
    bool canStartScrollingAt(QAbstractScrollArea *area, const QPoint &position) const;
    void moveViewport(QAbstractScrollArea *area, const QPoint &delta);

    // Keyed by the watched target: the web view or the area's viewport.
    QMap<QObject *, QPointer<QWebFrame>> m_frames;
    QMap<QObject *, QPoint> m_overshoots;
    // The web views whose current drag a page element follows.
    QSet<QObject *> m_elementDrags;
    bool m_ignoreMove = false;
    QItemSelection m_savedSelection;
    QPersistentModelIndex m_savedCurrent;
};

#endif
