/*
 * Turns pointer samples into content movement and, after release, into a timed plan that is played
 * back step by step. press and collectDrag gather distance and a smoothed velocity, applyDragStep
 * moves the content during the drag, release plans a flick and applyScrollStep advances along it.
 * Each axis has its own queue of segments, played from the head and cleared before a new plan. The
 * position is held in two parts, one inside the content range and the overshoot beyond it; their
 * sum is where the content stands.
 */
#include "device/ScrollMotion.h"

#include "core/Diagnostics.h"
#include "device/QtScrollerPropertiesPrivate.h"

#include <QtDebug>
#include <QtMath>

#include <cmath>

namespace {

const qreal MaxSampleSpeed = 2.5; // metres per second

// Clamps symmetrically around zero; the limit must not be negative, since qBound expects its lower
// bound first.
qreal bounded(qreal value, qreal limit)
{
    return qBound(-limit, value, limit);
}

} // namespace

ScrollMotion::ScrollMotion(Clock clock)
    : m_clock(std::move(clock))
{
}

int ScrollMotion::signOf(qreal value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Samples forward in the first half and backward in the second, so both points stay within 0 to 1.
// OutQuad at 0 gives (0.0199 - 0) / 0.01 = 1.99.
qreal ScrollMotion::curveSlope(const QEasingCurve &curve, qreal progress)
{
    const qreal left = progress < 0.5 ? progress : progress - 0.01;
    const qreal right = progress < 0.5 ? progress + 0.01 : progress;
    return (curve.valueForProgress(right) - curve.valueForProgress(left)) / 0.01;
}

qreal ScrollMotion::progressForValue(const QEasingCurve &curve, qreal value)
{
    // These curve types can pass the same value more than once, so no single progress belongs to
    // it; the value itself is returned.
    if (curve.type() >= QEasingCurve::InElastic && curve.type() < QEasingCurve::BezierSpline) {
        qCWarning(lcDevice,
                  "progressForValue(): QEasingCurves of type %d do not have an inverse, since they are not injective.",
                  int(curve.type()));
        return value;
    }
    if (value < 0 || value > 1)
        return value;
    // Bisects from a first guess equal to the value, for six rounds at most, so the result is
    // approximate. For 0.75 on OutQuad the guesses run 0.75, 0.375, 0.5625 and so on to about
    // 0.504, where the exact answer is 0.5.
    qreal progress = value;
    qreal left = 0;
    qreal right = 1;
    for (int i = 0; i < 6; ++i) {
        const qreal at = curve.valueForProgress(progress);
        if (at < value)
            left = progress;
        else if (at > value)
            right = progress;
        else
            break;
        progress = (left + right) / 2;
    }
    return progress;
}

const QQueue<MotionSegment> &ScrollMotion::segments(Qt::Orientation axis) const
{
    return axis == Qt::Horizontal ? m_xSegments : m_ySegments;
}

QQueue<MotionSegment> &ScrollMotion::queue(Qt::Orientation axis)
{
    return axis == Qt::Horizontal ? m_xSegments : m_ySegments;
}

bool ScrollMotion::hasSegments() const
{
    return !m_xSegments.isEmpty() || !m_ySegments.isEmpty();
}

qreal ScrollMotion::minPos(Qt::Orientation axis) const
{
    return axis == Qt::Horizontal ? m_contentRange.left() : m_contentRange.top();
}

qreal ScrollMotion::maxPos(Qt::Orientation axis) const
{
    return axis == Qt::Horizontal ? m_contentRange.right() : m_contentRange.bottom();
}

int ScrollMotion::policy(Qt::Orientation axis) const
{
    const QtScrollerPropertiesPrivate *p = m_properties.d_func();
    return axis == Qt::Horizontal ? p->horizontalOvershoot : p->verticalOvershoot;
}

bool ScrollMotion::canOvershootAlways(Qt::Orientation axis) const
{
    return policy(axis) == QtScrollerProperties::OvershootAlways;
}

qreal ScrollMotion::axisOf(const QPointF &point, Qt::Orientation axis) const
{
    return axis == Qt::Horizontal ? point.x() : point.y();
}

QPointF ScrollMotion::clampedToRange(const QPointF &position) const
{
    return QPointF(qBound(m_contentRange.left(), position.x(), m_contentRange.right()),
                   qBound(m_contentRange.top(), position.y(), m_contentRange.bottom()));
}

void ScrollMotion::prepare(const QSizeF &viewportSize, const QRectF &contentRange, const QPointF &contentPosition)
{
    // Compared with the old position including overshoot, so this has to run before the members
    // are overwritten.
    const QPointF contentDelta = contentPosition - (m_contentPosition + m_overshootPosition);
    m_viewportSize = viewportSize;
    m_contentRange = contentRange;
    // A negative extent would put the upper bound below the lower one, which qBound does not
    // allow.
    if (m_contentRange.width() < 0)
        m_contentRange.setWidth(0);
    if (m_contentRange.height() < 0)
        m_contentRange.setHeight(0);
    m_contentPosition = clampedToRange(contentPosition);
    // Whatever lies outside the range becomes overshoot: position 120 in a range of 0 to 100 is
    // stored as 100 plus 20.
    m_overshootPosition = contentPosition - m_contentPosition;
    if (contentDelta.isNull())
        return;
    for (MotionSegment &segment : m_xSegments)
        segment.startPos -= contentDelta.x();
    for (MotionSegment &segment : m_ySegments)
        segment.startPos -= contentDelta.y();
}

void ScrollMotion::press(const QPointF &position, qint64 timestamp)
{
    m_pressPosition = m_lastPosition = position;
    m_pressTimestamp = m_lastTimestamp = timestamp;
}

// Has to run before new samples arrive, since collectDrag overwrites the release velocity; release
// reads the saved one.
void ScrollMotion::keepVelocityForBoost()
{
    m_oldVelocity = m_releaseVelocity;
    m_releaseVelocity = QPointF();
}

void ScrollMotion::clearSegments()
{
    m_xSegments.clear();
    m_ySegments.clear();
}

void ScrollMotion::updateReleaseVelocity(const QPointF &step, qint64 deltaTime)
{
    if (deltaTime <= 0)
        return;
    const QtScrollerPropertiesPrivate *p = m_properties.d_func();
    const QPointF &ppm = m_pixelPerMetre;
    QPointF deltaPixel = step;
    const qreal manhattan = qAbs(deltaPixel.x()) + qAbs(deltaPixel.y());
    // Scales the step down when it is faster than the limit. With 4000 pixels per metre, 200
    // pixels in 10 ms is 5 m/s, so the step shrinks to 100 pixels.
    if (manhattan / deltaTime / ((ppm.x() + ppm.y()) / 2) * 1000 > MaxSampleSpeed) {
        const qreal pixelsPerMs = manhattan / deltaTime;
        deltaPixel = QPointF(deltaPixel.x() * MaxSampleSpeed * ppm.x() / 1000 / pixelsPerMs,
                             deltaPixel.y() * MaxSampleSpeed * ppm.y() / 1000 / pixelsPerMs);
    }
    // Negated because the content position travels against the pointer.
    QPointF velocity(-deltaPixel.x() / deltaTime * 1000 / ppm.x(), -deltaPixel.y() / deltaTime * 1000 / ppm.y());
    // A short interval weighs less: at smoothing 0.8 and 10 ms the new sample counts 0.8 * 10 / 50
    // = 0.16 and the old velocity 0.84; from 50 ms on it counts the full 0.8.
    const qreal smoothing = p->velocitySmoothing * qMin(deltaTime, qint64(50)) / 50;
    // After a gap of 100 ms or more, or on a change of direction, the new sample counts alone.
    if (!m_releaseVelocity.isNull() && deltaTime < 100) {
        if (velocity.x() == 0 || signOf(velocity.x()) == signOf(m_releaseVelocity.x()))
            velocity.setX(velocity.x() * smoothing + m_releaseVelocity.x() * (1 - smoothing));
        if (velocity.y() == 0 || signOf(velocity.y()) == signOf(m_releaseVelocity.y()))
            velocity.setY(velocity.y() * smoothing + m_releaseVelocity.y() * (1 - smoothing));
    }
    m_releaseVelocity = QPointF(bounded(velocity.x(), p->maxFlickVelocity), bounded(velocity.y(), p->maxFlickVelocity));
}

void ScrollMotion::collectDrag(const QPointF &position, qint64 timestamp)
{
    QPointF deltaPixel = position - m_lastPosition;
    const qint64 deltaTime = timestamp - m_lastTimestamp;
    const qreal lockRatio = m_properties.d_func()->axisLockRatio;
    // Drops the smaller component when the step runs nearly along one axis: at ratio 0.5, a step
    // of (10, 4) has 0.4 and loses its 4. Running before the velocity update keeps distance and
    // velocity in agreement.
    if (lockRatio != 0) {
        const int dx = int(qAbs(deltaPixel.x()));
        const int dy = int(qAbs(deltaPixel.y()));
        if (dx || dy) {
            const qreal ratio = dy > dx ? qreal(dx) / dy : qreal(dy) / dx;
            if (ratio <= lockRatio) {
                if (dy > dx)
                    deltaPixel.setX(0);
                else
                    deltaPixel.setY(0);
            }
        }
    }
    updateReleaseVelocity(deltaPixel, deltaTime);

    const bool canScrollX = m_contentRange.width() > 0 || canOvershootAlways(Qt::Horizontal);
    const bool canScrollY = m_contentRange.height() > 0 || canOvershootAlways(Qt::Vertical);
    // Cleared after the velocity update, which would otherwise leave a flick on an axis that
    // cannot move.
    if (!canScrollX) {
        deltaPixel.setX(0);
        m_releaseVelocity.setX(0);
    }
    if (!canScrollY) {
        deltaPixel.setY(0);
        m_releaseVelocity.setY(0);
    }
    // Several samples may arrive between frames; they add up until takeDragDistance empties the
    // sum.
    m_dragDistance += deltaPixel;
    if (canScrollX)
        m_lastPosition.setX(position.x());
    if (canScrollY)
        m_lastPosition.setY(position.y());
    m_lastTimestamp = timestamp;
}

QPointF ScrollMotion::takeDragDistance()
{
    const QPointF distance = m_dragDistance;
    m_dragDistance = QPointF();
    return distance;
}

void ScrollMotion::applyDragStep(const QPointF &delta, bool dragging)
{
    const QtScrollerPropertiesPrivate *p = m_properties.d_func();
    const qreal resistance = p->overshootDragResistance;
    QPointF overshoot = m_overshootPosition;
    // The stored overshoot is already damped, so the damping is undone before the delta is added
    // and applied again below. At resistance 0.5 an overshoot of 10 becomes 20, an outward delta
    // of 6 makes 26, and 13 is stored; without this step it would shrink to 8.
    if (resistance != 0)
        overshoot /= resistance;
    const QPointF newPos = m_contentPosition + overshoot + delta;
    const QPointF clamped = clampedToRange(newPos);

    auto axisOvershoot = [&](Qt::Orientation axis) -> qreal {
        const int axisPolicy = policy(axis);
        if (axisPolicy == QtScrollerProperties::OvershootNever || (dragging && resistance == 0)
            || p->overshootDragLimit == 0)
            return 0;
        const qreal extent = axis == Qt::Horizontal ? m_contentRange.width() : m_contentRange.height();
        if (axisPolicy != QtScrollerProperties::OvershootAlways && extent == 0)
            return 0;
        qreal value = axisOf(newPos, axis) - axisOf(clamped, axis);
        if (resistance != 0)
            value *= resistance;
        const qreal viewport = axis == Qt::Horizontal ? m_viewportSize.width() : m_viewportSize.height();
        return bounded(value, qAbs(viewport * p->overshootDragLimit));
    };
    m_overshootPosition = QPointF(axisOvershoot(Qt::Horizontal), axisOvershoot(Qt::Vertical));
    m_contentPosition = clamped;
}

void ScrollMotion::release(const QPointF &position, qint64 timestamp)
{
    const QtScrollerPropertiesPrivate *p = m_properties.d_func();
    const QPointF moved = position - m_pressPosition;
    const qreal metres = qAbs(moved.x() / m_pixelPerMetre.x()) + qAbs(moved.y() / m_pixelPerMetre.y());
    // A boost needs a real drag, a saved velocity and a release soon after the press, within 1250
    // ms for a window of 1.25. With factor 3, an old 0.1 m/s gives 0.3, while 0.3 is capped at a
    // maximum of 0.5.
    if (metres > p->dragStartThreshold && !m_oldVelocity.isNull() && p->flickBoostWindow != 0
        && timestamp - m_pressTimestamp < p->flickBoostWindow * 1000) {
        auto boost = [&](qreal velocity, qreal old) {
            // An axis at rest or reversed against the old flick keeps its own velocity.
            if (velocity == 0 || (velocity > 0) != (old > 0))
                return velocity;
            return bounded(old * p->flickBoostFactor, p->maxFlickVelocity);
        };
        m_releaseVelocity = QPointF(boost(m_releaseVelocity.x(), m_oldVelocity.x()),
                                    boost(m_releaseVelocity.y(), m_oldVelocity.y()));
    }
    planFlick(QPointF(m_releaseVelocity));
}

void ScrollMotion::planFlick(const QPointF &velocity)
{
    m_releaseVelocity = velocity;
    const QPointF start = m_contentPosition + m_overshootPosition;
    planFlick(velocity.x(), start.x(), m_pixelPerMetre.x(), Qt::Horizontal);
    planFlick(velocity.y(), start.y(), m_pixelPerMetre.y(), Qt::Vertical);
}

void ScrollMotion::planFlick(qreal velocity, qreal startPos, qreal ppm, Qt::Orientation axis)
{
    const QtScrollerPropertiesPrivate *p = m_properties.d_func();
    queue(axis).clear();
    const qreal low = minPos(axis);
    const qreal high = maxPos(axis);
    const qreal viewSize = axis == Qt::Horizontal ? m_viewportSize.width() : m_viewportSize.height();
    const int axisPolicy = policy(axis);
    const bool canOvershoot = axisPolicy != QtScrollerProperties::OvershootNever && p->overshootFlickLimit != 0
        && (axisPolicy == QtScrollerProperties::OvershootAlways || high != 0);

    // Chosen so that the curve starts at the release velocity: distance times slope over duration
    // comes back to it. With 0.5 m/s, deceleration 0.125 and slope 1.99 the flick lasts about 4.02
    // s and covers about 1.01 m.
    const qreal duration = 2 * qAbs(velocity) / (p->deceleration * curveSlope(p->flickCurve, 0));
    const qreal distance = signOf(velocity) * duration * duration * 0.5 * p->deceleration * ppm;
    const qreal endPos = startPos + distance;

    // Starts and ends beyond the same edge, so it returns to that edge. This precedes the
    // minimum-velocity check, or a slow release would leave the content outside its range.
    if ((startPos < low && endPos < low) || (startPos > high && endPos > high)) {
        const qreal stopPos = endPos < low ? low : high;
        appendSegment(axis, MotionSegment::Overshoot, p->overshootReturnTime * 0.7, 1, startPos,
                      stopPos - startPos, stopPos, p->flickCurve);
        return;
    }
    // Without snap points a slow release leaves the content where it is.
    if (qAbs(velocity) < p->minFlickVelocity)
        return;

    if (endPos < low || endPos > high) {
        const qreal stopPos = endPos < low ? low : high;
        // The segment keeps the full distance and stopProgress cuts it at the edge, so the content
        // arrives there still at speed.
        const qreal stopProgress = progressForValue(p->flickCurve, qAbs((stopPos - startPos) / distance));
        if (!canOvershoot) {
            appendSegment(axis, MotionSegment::Flick, duration, stopProgress, startPos, distance, stopPos,
                          p->flickCurve);
            return;
        }
        const qreal returnTime = p->overshootReturnTime;
        // The return time is split into 0.3 outward and 0.7 back. With 0.7 s that is 0.21 s past
        // the edge, or 0.0525 of extra progress in a 4 s flick.
        qreal overshootStop = qMin(stopProgress + returnTime * 0.3 / duration, qreal(1));
        qreal overshootDistance = startPos + distance * p->flickCurve.valueForProgress(overshootStop) - stopPos;
        const qreal overshootMax = signOf(overshootDistance) * viewSize * p->overshootFlickLimit;
        if (qAbs(overshootDistance) > qAbs(overshootMax)) {
            overshootStop = progressForValue(p->flickCurve, qAbs((stopPos + overshootMax - startPos) / distance));
            overshootDistance = overshootMax;
        }
        appendSegment(axis, MotionSegment::Flick, duration, overshootStop, startPos, distance,
                      stopPos + overshootDistance, p->flickCurve);
        appendSegment(axis, MotionSegment::Overshoot, returnTime * 0.7, 1, stopPos + overshootDistance,
                      -overshootDistance, stopPos, p->flickCurve);
        return;
    }
    appendSegment(axis, MotionSegment::Flick, duration, 1, startPos, distance, endPos, p->flickCurve);
}

void ScrollMotion::appendSegment(Qt::Orientation axis, MotionSegment::Kind kind, qreal seconds, qreal stopProgress,
                                 qreal startPos, qreal distance, qreal stopPos, const QEasingCurve &curve)
{
    if (startPos == stopPos || distance == 0)
        return;
    QQueue<MotionSegment> &segments = queue(axis);
    MotionSegment segment;
    // A later segment starts when the previous one is cut off, not when its full duration ends:
    // 4000 ms at stopProgress 0.5 hands over after 2000.
    if (segments.isEmpty()) {
        segment.startTime = m_clock();
    } else {
        const MotionSegment &previous = segments.last();
        segment.startTime = previous.startTime + qint64(previous.duration * previous.stopProgress);
    }
    segment.duration = qint64(seconds * 1000);
    segment.startPos = startPos;
    segment.distance = distance;
    segment.curve = curve;
    segment.stopProgress = stopProgress;
    segment.stopPos = stopPos;
    segment.kind = kind;
    segments.enqueue(segment);
}

void ScrollMotion::planScrollTo(const QPointF &end, qreal seconds)
{
    planScrollTo(end.x(), seconds, Qt::Horizontal);
    planScrollTo(end.y(), seconds, Qt::Vertical);
}

void ScrollMotion::planScrollTo(qreal end, qreal seconds, Qt::Orientation axis)
{
    queue(axis).clear();
    const qreal start = axisOf(m_contentPosition + m_overshootPosition, axis);
    // Half the way takes 0.3 of the time, speeding up, and the rest 0.7 along the flick curve: 0
    // to 100 in 1 s reaches 50 after 300 ms. At the target already, half is 0 and appendSegment
    // queues nothing.
    const qreal half = (end - start) / 2;
    appendSegment(axis, MotionSegment::ScrollTo, 0.3 * seconds, 1, start, half, start + half,
                  QEasingCurve(QEasingCurve::InQuad));
    appendSegment(axis, MotionSegment::ScrollTo, 0.7 * seconds, 1, start + half, half, end,
                  m_properties.d_func()->flickCurve);
}

QPointF ScrollMotion::segmentVelocity() const
{
    const qint64 now = m_clock();
    const qreal deceleration = m_properties.d_func()->deceleration;
    auto axisVelocity = [&](const QQueue<MotionSegment> &segments) -> qreal {
        if (segments.isEmpty())
            return 0;
        const MotionSegment &head = segments.head();
        if (head.duration <= 0)
            return 0;
        const qreal progress = qreal(now - head.startTime) / head.duration;
        // Inverts the duration formula of planFlick, so a flick just begun yields its starting
        // velocity, and later the value follows the slope at the current progress.
        return signOf(head.distance) * head.duration / 1000.0 * deceleration * 0.5
            * curveSlope(head.curve, progress);
    };
    return QPointF(axisVelocity(m_xSegments), axisVelocity(m_ySegments));
}

QPointF ScrollMotion::finalPosition() const
{
    const QPointF here = m_contentPosition + m_overshootPosition;
    return QPointF(m_xSegments.isEmpty() ? here.x() : m_xSegments.last().stopPos,
                   m_ySegments.isEmpty() ? here.y() : m_ySegments.last().stopPos);
}

// Judges by the last segment alone. A scroll-to stands wherever it ends, a return must end exactly
// on a current edge, and a flick within the range; if 0 to 1000 shrinks to 800, a return to 1000
// is rejected.
bool ScrollMotion::isPlanValid(Qt::Orientation axis) const
{
    const QQueue<MotionSegment> &segments = this->segments(axis);
    if (segments.isEmpty())
        return true;
    const MotionSegment &last = segments.last();
    if (last.kind == MotionSegment::ScrollTo)
        return true;
    const qreal low = minPos(axis);
    const qreal high = maxPos(axis);
    if (last.kind == MotionSegment::Overshoot && last.stopPos != low && last.stopPos != high)
        return false;
    return last.stopPos >= low && last.stopPos <= high;
}

void ScrollMotion::replanInvalid(const QPointF &velocity)
{
    m_releaseVelocity = velocity;
    const QPointF start = m_contentPosition + m_overshootPosition;
    if (!isPlanValid(Qt::Horizontal))
        planFlick(velocity.x(), start.x(), m_pixelPerMetre.x(), Qt::Horizontal);
    if (!isPlanValid(Qt::Vertical))
        planFlick(velocity.y(), start.y(), m_pixelPerMetre.y(), Qt::Vertical);
}

qreal ScrollMotion::stepAxis(qreal position, Qt::Orientation axis, qint64 now)
{
    QQueue<MotionSegment> &segments = queue(axis);
    while (!segments.isEmpty()) {
        const MotionSegment &head = segments.head();
        // Finished segments are taken off in a loop, so a late frame passes through several.
        // Together with the start check below, this keeps a zero duration away from the division.
        if (head.startTime + qint64(head.duration * head.stopProgress) <= now) {
            position = segments.dequeue().stopPos;
            continue;
        }
        // A predecessor that ended early by position leaves a gap; the content waits at its stop
        // until this segment's time comes.
        if (head.startTime > now)
            break;
        const qreal progress = qreal(now - head.startTime) / head.duration;
        const qreal pos = head.startPos + head.distance * head.curve.valueForProgress(progress);
        // stopProgress is approximate, so the position may cross the stop before the time is up;
        // it is then set to the exact stop.
        const bool passed = head.distance > 0 ? pos > head.stopPos : pos < head.stopPos;
        if (passed) {
            position = segments.dequeue().stopPos;
            continue;
        }
        position = pos;
        break;
    }
    return position;
}

QPointF ScrollMotion::applyScrollStep()
{
    const qint64 now = m_clock();
    const QPointF before = m_overshootPosition;
    QPointF newPos = m_contentPosition + m_overshootPosition;
    newPos.setX(stepAxis(newPos.x(), Qt::Horizontal, now));
    newPos.setY(stepAxis(newPos.y(), Qt::Vertical, now));
    const QPointF clamped = clampedToRange(newPos);
    m_overshootPosition = newPos - clamped;
    m_contentPosition = clamped;
    return before;
}

// Queued segments and velocities stay as they are; only the position comes to rest.
void ScrollMotion::stop()
{
    m_contentPosition = clampedToRange(m_contentPosition);
    m_overshootPosition = QPointF();
}
