#ifndef MOTIONSEGMENT_H
#define MOTIONSEGMENT_H

#include <QEasingCurve>
#include <QtGlobal>

// One eased movement on one axis, timed on the scroller's clock.
struct MotionSegment
{
    enum Kind { Flick = 0, ScrollTo = 1, Overshoot = 2 };

    qint64 startTime = 0;
    qint64 duration = 0;
    qreal startPos = 0;
    qreal distance = 0;
    QEasingCurve curve;
    qreal stopProgress = 1;
    qreal stopPos = 0;
    Kind kind = Flick;
};

#endif
