#ifndef QTSCROLLERPROPERTIESPRIVATE_H
#define QTSCROLLERPROPERTIESPRIVATE_H

#include <QEasingCurve>

// The tuning values of one property set; reals in seconds, metres and
// fractions as their names say.
struct QtScrollerPropertiesPrivate
{
    // The built-in values; the spring-back is quicker where the window
    // system draws the overshoot itself.
    static QtScrollerPropertiesPrivate systemDefaults(bool panningFeedback);

    bool operator==(const QtScrollerPropertiesPrivate &other) const;

    qreal pressEventDelay = 0.1;
    qreal dragStartThreshold = 0.005;
    qreal velocitySmoothing = 0.8;
    qreal axisLockRatio = 0;
    QEasingCurve flickCurve = QEasingCurve(QEasingCurve::OutQuad);
    qreal deceleration = 0.125;
    qreal minFlickVelocity = 0.05;
    qreal maxFlickVelocity = 0.5;
    qreal maxClickThroughVelocity = 0.0665;
    qreal flickBoostWindow = 1.25;
    qreal flickBoostFactor = 3.0;
    qreal snapDistanceRatio = 0.5;
    qreal snapDuration = 0.3;
    qreal overshootDragResistance = 0.5;
    qreal overshootDragLimit = 1.0;
    qreal overshootFlickLimit = 0.5;
    qreal overshootReturnTime = 0.7;
    int horizontalOvershoot = 2;
    int verticalOvershoot = 2;
    int frameRate = 0;
};

#endif
