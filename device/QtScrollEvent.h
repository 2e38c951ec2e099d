#ifndef QTSCROLLEVENT_H
#define QTSCROLLEVENT_H

#include <QEvent>
#include <QPointF>

#include <memory>

// Where the scroller wants the target's content: sent synchronously; the
// target applies it and accepts.
class QtScrollEvent : public QEvent
{
public:
    static constexpr QEvent::Type Type = QEvent::Type(15057);

    enum ScrollState { ScrollBegins = 0, ScrollContinues = 1, ScrollEnds = 2 };

    QtScrollEvent(const QPointF &contentPosition, const QPointF &overshoot, ScrollState phase, const QPointF &step);
    ~QtScrollEvent() override;

    QPointF contentPosition() const;
    QPointF overshoot() const;
    ScrollState phase() const;
    // The movement this event carries.
    QPointF step() const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

#endif
