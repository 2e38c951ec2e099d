/*
 * Declares a copyable set of scroller settings over a separately allocated record, readable either
 * by metric number as a variant or directly through d_func.
 */
#ifndef QTSCROLLERPROPERTIES_H
#define QTSCROLLERPROPERTIES_H

#include <QMetaType>
#include <QVariant>

struct QtScrollerPropertiesPrivate;

// Every tuning number of the kinetic scroller, as a value that owns its
// record.
class QtScrollerProperties
{
public:
    enum ScrollerMetric {
        PressEventDelay,
        DragStartThreshold,
        VelocitySmoothing,
        AxisLockRatio,
        FlickCurve,
        Deceleration,
        MinFlickVelocity,
        MaxFlickVelocity,
        MaxClickThroughVelocity,
        FlickBoostWindow,
        FlickBoostFactor,
        SnapDistanceRatio,
        SnapDuration,
        OvershootDragResistance,
        OvershootDragLimit,
        OvershootFlickLimit,
        OvershootReturnTime,
        HorizontalOvershoot,
        VerticalOvershoot,
        FrameRate,
        // Not a metric: it equals the number of entries above, 20, and scrollMetric answers it
        // with an invalid variant.
        ScrollMetricCount
    };

    // The record stores these as ints, so the numbers must stay in step with its defaults, where 2
    // means OvershootAlways.
    enum OvershootPolicy {
        OvershootIfScrollable = 0,
        OvershootNever = 1,
        OvershootAlways = 2
    };

    enum FrameRates {
        FrameEveryTick = 0,
        FrameFull = 1,
        FrameHalf = 2,
        FrameThird = 3
    };

    QtScrollerProperties();
    QtScrollerProperties(const QtScrollerProperties &other);
    QtScrollerProperties &operator=(const QtScrollerProperties &other);
    virtual ~QtScrollerProperties();

    bool operator==(const QtScrollerProperties &other) const;
    bool operator!=(const QtScrollerProperties &other) const;

    // An invalid variant for a number outside the metrics.
    QVariant scrollMetric(int metric) const;

    // The pointer stays owned by this object and dies with it.
    QtScrollerPropertiesPrivate *d_func() { return d; }
    const QtScrollerPropertiesPrivate *d_func() const { return d; }

private:
    QtScrollerPropertiesPrivate *d;
};

// QVariant::fromValue needs the enum declarations below to carry the policies and frame rates.
Q_DECLARE_METATYPE(QtScrollerProperties)
Q_DECLARE_METATYPE(QtScrollerProperties::OvershootPolicy)
Q_DECLARE_METATYPE(QtScrollerProperties::FrameRates)

#endif
