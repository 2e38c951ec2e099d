#ifndef PRESSDELAYHANDLER_H
#define PRESSDELAYHANDLER_H

#include <QObject>
#include <QPointer>

#include <memory>

class QMouseEvent;
class QWidget;

// Holds a press back while it may still become a flick, and hands it to the
// widget under the mouse once it is plainly a click; a press that already
// got through is cancelled when a scroll starts after all.
class PressDelayHandler : public QObject
{
    Q_OBJECT

public:
    enum ReplayFlag { UngrabBefore = 1, RegrabAfter = 2 };

    static PressDelayHandler *instance();

    bool isSendingEvent() const { return m_sendingEvent; }
    bool isDelaying() const { return m_pressDelayEvent != nullptr; }

    void pressed(QMouseEvent *event, int delay);
    // Returns whether the release is to be swallowed.
    bool released(QMouseEvent *event, bool wasActive, bool isActive);
    void discardPress();
    void cancelDeliveredPress();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    explicit PressDelayHandler(QObject *parent);

    void replayPress(const QMouseEvent *event, int flags);
    void killTimer();

    int m_timerId = 0;
    std::unique_ptr<QMouseEvent> m_pressDelayEvent;
    bool m_sendingEvent = false;
    Qt::MouseButton m_mouseButton = Qt::NoButton;
    QPointer<QWidget> m_mouseTarget;
};

#endif
