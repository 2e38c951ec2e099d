#ifndef QTSCROLLPREPAREEVENT_H
#define QTSCROLLPREPAREEVENT_H

#include <QEvent>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <memory>

// The scroller's question to its target before a scroll: a target that can
// scroll fills in its geometry and accepts.
class QtScrollPrepareEvent : public QEvent
{
public:
    static constexpr QEvent::Type Type = QEvent::Type(15056);

    explicit QtScrollPrepareEvent(const QPointF &pressPosition);
    ~QtScrollPrepareEvent() override;

    QPointF pressPosition() const;
    QSizeF viewportSize() const;
    void setViewportSize(const QSizeF &size);
    // Allowed content positions: left/top the minimum, right/bottom the maximum.
    QRectF contentRange() const;
    void setContentRange(const QRectF &range);
    QPointF contentPosition() const;
    void setContentPosition(const QPointF &position);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

#endif
