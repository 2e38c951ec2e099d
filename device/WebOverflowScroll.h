#ifndef WEBOVERFLOWSCROLL_H
#define WEBOVERFLOWSCROLL_H

#include <QPoint>

class QWebFrame;

// Scrolls the page element under a point that overflows its box and can
// scroll by itself, leaving the page where it is.
class WebOverflowScroll
{
public:
    // point is in the frame's viewport; returns whether an element moved.
    static bool scroll(QWebFrame *frame, const QPoint &delta, const QPoint &point);
};

#endif
