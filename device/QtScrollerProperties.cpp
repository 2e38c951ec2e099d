/*
 * Gives the scroller's tuning record value semantics: each properties object allocates a record of
 * its own, copies the other's contents on copy and assignment, and deletes it at the end. Fresh
 * objects copy one shared default record, built on first use and not changed afterwards.
 * Comparison goes field by field through the record, and scrollMetric translates a metric number
 * into the matching field wrapped in a variant.
 */
#include "device/QtScrollerProperties.h"

#include "device/PanningFeedback.h"
#include "device/QtScrollerPropertiesPrivate.h"

namespace {

const QtScrollerPropertiesPrivate &systemDefaultRecord()
{
    // The function-local static is built on the first call, so panning feedback is queried once
    // and the answer holds for the rest of the process.
    static const QtScrollerPropertiesPrivate record =
        QtScrollerPropertiesPrivate::systemDefaults(PanningFeedback::hasBeginPanningFeedback());
    return record;
}

} // namespace

QtScrollerPropertiesPrivate QtScrollerPropertiesPrivate::systemDefaults(bool panningFeedback)
{
    QtScrollerPropertiesPrivate record;
    // The other fields keep their member initialisers; with panning feedback the return takes 0.35
    // s, half of the usual 0.7.
    record.overshootReturnTime = panningFeedback ? 0.35 : 0.7;
    return record;
}

bool QtScrollerPropertiesPrivate::operator==(const QtScrollerPropertiesPrivate &other) const
{
    // Reals are compared exactly, and a field added to the record has to be added here too, or
    // sets differing in it count as equal.
    return pressEventDelay == other.pressEventDelay
        && dragStartThreshold == other.dragStartThreshold
        && velocitySmoothing == other.velocitySmoothing
        && axisLockRatio == other.axisLockRatio
        && flickCurve == other.flickCurve
        && deceleration == other.deceleration
        && minFlickVelocity == other.minFlickVelocity
        && maxFlickVelocity == other.maxFlickVelocity
        && maxClickThroughVelocity == other.maxClickThroughVelocity
        && flickBoostWindow == other.flickBoostWindow
        && flickBoostFactor == other.flickBoostFactor
        && snapDistanceRatio == other.snapDistanceRatio
        && snapDuration == other.snapDuration
        && overshootDragResistance == other.overshootDragResistance
        && overshootDragLimit == other.overshootDragLimit
        && overshootFlickLimit == other.overshootFlickLimit
        && overshootReturnTime == other.overshootReturnTime
        && horizontalOvershoot == other.horizontalOvershoot
        && verticalOvershoot == other.verticalOvershoot
        && frameRate == other.frameRate;
}

QtScrollerProperties::QtScrollerProperties()
    : d(new QtScrollerPropertiesPrivate(systemDefaultRecord()))
{
}

QtScrollerProperties::QtScrollerProperties(const QtScrollerProperties &other)
    : d(new QtScrollerPropertiesPrivate(*other.d))
{
}

// Overwrites the existing record instead of replacing it, so pointers from d_func stay valid and
// self-assignment is harmless.
QtScrollerProperties &QtScrollerProperties::operator=(const QtScrollerProperties &other)
{
    *d = *other.d;
    return *this;
}

QtScrollerProperties::~QtScrollerProperties()
{
    delete d;
}

bool QtScrollerProperties::operator==(const QtScrollerProperties &other) const
{
    return *d == *other.d;
}

bool QtScrollerProperties::operator!=(const QtScrollerProperties &other) const
{
    return !(*this == other);
}

QVariant QtScrollerProperties::scrollMetric(int metric) const
{
    switch (metric) {
    case PressEventDelay: return d->pressEventDelay;
    case DragStartThreshold: return d->dragStartThreshold;
    case VelocitySmoothing: return d->velocitySmoothing;
    case AxisLockRatio: return d->axisLockRatio;
    case FlickCurve: return d->flickCurve;
    case Deceleration: return d->deceleration;
    case MinFlickVelocity: return d->minFlickVelocity;
    case MaxFlickVelocity: return d->maxFlickVelocity;
    case MaxClickThroughVelocity: return d->maxClickThroughVelocity;
    case FlickBoostWindow: return d->flickBoostWindow;
    case FlickBoostFactor: return d->flickBoostFactor;
    case SnapDistanceRatio: return d->snapDistanceRatio;
    case SnapDuration: return d->snapDuration;
    case OvershootDragResistance: return d->overshootDragResistance;
    case OvershootDragLimit: return d->overshootDragLimit;
    case OvershootFlickLimit: return d->overshootFlickLimit;
    case OvershootReturnTime: return d->overshootReturnTime;
    // The record holds these three as plain ints; casting them lets a caller read the variant back
    // as the enum type.
    case HorizontalOvershoot: return QVariant::fromValue(OvershootPolicy(d->horizontalOvershoot));
    case VerticalOvershoot: return QVariant::fromValue(OvershootPolicy(d->verticalOvershoot));
    case FrameRate: return QVariant::fromValue(FrameRates(d->frameRate));
    default: return QVariant();
    }
}
