#ifndef SCROLLMOTION_H
#define SCROLLMOTION_H

#include "device/MotionSegment.h"
#include "device/QtScrollerProperties.h"

#include <QPointF>
#include <QQueue>
#include <QRectF>
#include <QSizeF>

#include <functional>

// The arithmetic of kinetic scrolling: a drag collected into a release
// velocity, flicks and scroll-tos planned as timed segments per axis, the
// overshoot past the content's edges and the position at each frame. All
// distances are pixels, velocities metres per second, times milliseconds of
// the clock it is given.
class ScrollMotion
{
public:
    using Clock = std::function<qint64()>;

    explicit ScrollMotion(Clock clock);

    static int signOf(qreal value);
    // The curve's slope at a progress, as a finite difference over 0.01.
    static qreal curveSlope(const QEasingCurve &curve, qreal progress);
    // The progress at which a monotonic curve reaches a value.
    static qreal progressForValue(const QEasingCurve &curve, qreal value);

    const QtScrollerProperties &properties() const { return m_properties; }
    void setProperties(const QtScrollerProperties &properties) { m_properties = properties; }
    QPointF pixelPerMetre() const { return m_pixelPerMetre; }
    void setPixelPerMetre(const QPointF &ppm) { m_pixelPerMetre = ppm; }

    QSizeF viewportSize() const { return m_viewportSize; }
    QRectF contentRange() const { return m_contentRange; }
    QPointF contentPosition() const { return m_contentPosition; }
    // The target may end up elsewhere than asked; its position counts.
    void setContentPosition(const QPointF &position) { m_contentPosition = position; }
    QPointF overshootPosition() const { return m_overshootPosition; }
    QPointF releaseVelocity() const { return m_releaseVelocity; }
    QPointF pressPosition() const { return m_pressPosition; }
    const QQueue<MotionSegment> &segments(Qt::Orientation axis) const;
    bool hasSegments() const;

    // The target's answer to a prepare event; planned segments follow a
    // content position that moved under them.
    void prepare(const QSizeF &viewportSize, const QRectF &contentRange, const QPointF &contentPosition);
    bool canOvershootAlways(Qt::Orientation axis) const;

    void press(const QPointF &position, qint64 timestamp);
    // A new press keeps the velocity of the flick it interrupts for a boost.
    void keepVelocityForBoost();
    void resetVelocity() { m_releaseVelocity = QPointF(); }
    void clearSegments();

    void collectDrag(const QPointF &position, qint64 timestamp);
    // The drag collected since the last frame, handed out once.
    QPointF takeDragDistance();
    void applyDragStep(const QPointF &delta, bool dragging);
    // Plans the flick after the last drag was collected at the position.
    void release(const QPointF &position, qint64 timestamp);

    // Velocity of the planned motion right now.
    QPointF segmentVelocity() const;
    QPointF finalPosition() const;
    // A new flick on both axes from the current position at the velocity,
    // which becomes the release velocity.
    void planFlick(const QPointF &velocity);
    void planScrollTo(const QPointF &end, qreal seconds);
    // Re-plans the axes whose planned end no longer fits the content.
    void replanInvalid(const QPointF &velocity);
    // Advances the content along the plan; returns the overshoot before the
    // step.
    QPointF applyScrollStep();
    QPointF clampedToRange(const QPointF &position) const;
    // Comes to rest inside the content, without overshoot.
    void stop();

private:
    qreal minPos(Qt::Orientation axis) const;
    qreal maxPos(Qt::Orientation axis) const;
    int policy(Qt::Orientation axis) const;
    qreal axisOf(const QPointF &point, Qt::Orientation axis) const;
    QQueue<MotionSegment> &queue(Qt::Orientation axis);
    void updateReleaseVelocity(const QPointF &deltaPixel, qint64 deltaTime);
    void planFlick(qreal velocity, qreal startPos, qreal ppm, Qt::Orientation axis);
    void planScrollTo(qreal end, qreal seconds, Qt::Orientation axis);
    void appendSegment(Qt::Orientation axis, MotionSegment::Kind kind, qreal seconds, qreal stopProgress,
                       qreal startPos, qreal distance, qreal stopPos, const QEasingCurve &curve);
    bool isPlanValid(Qt::Orientation axis) const;
    qreal stepAxis(qreal position, Qt::Orientation axis, qint64 now);

    Clock m_clock;
    QtScrollerProperties m_properties;
    QSizeF m_viewportSize = QSizeF(-1, -1);
    QRectF m_contentRange;
    QPointF m_contentPosition;
    QPointF m_overshootPosition;
    QPointF m_oldVelocity;
    QPointF m_pressPosition;
    QPointF m_lastPosition;
    qint64 m_pressTimestamp = 0;
    qint64 m_lastTimestamp = 0;
    QPointF m_dragDistance;
    QQueue<MotionSegment> m_xSegments;
    QQueue<MotionSegment> m_ySegments;
    QPointF m_pixelPerMetre = QPointF(1, 1);
    QPointF m_releaseVelocity;
};

#endif
