#ifndef QSCROLLTIMER_H
#define QSCROLLTIMER_H

#include <QAbstractAnimation>

class QtScrollerPrivate;

// The scroller's frame clock: runs on the animation tick until stopped and
// runs one scroller frame every so many ticks.
class QScrollTimer : public QAbstractAnimation
{
    Q_OBJECT

public:
    explicit QScrollTimer(QtScrollerPrivate *owner);

    int duration() const override;
    // Starts afresh without running a frame for the start itself.
    void restart();

protected:
    void updateCurrentTime(int currentTime) override;

private:
    QtScrollerPrivate *m_owner;
    bool m_ignoreUpdate = false;
    int m_skip = 0;
};

#endif
