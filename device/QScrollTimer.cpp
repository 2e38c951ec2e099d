/*
 * Counts animation ticks and calls the scroller's frame() each time enough have passed.
 */
#include "device/QScrollTimer.h"

#include "device/QtScrollerPrivate.h"
#include "device/QtScrollerPropertiesPrivate.h"

QScrollTimer::QScrollTimer(QtScrollerPrivate *owner)
    : QAbstractAnimation(owner)
    , m_owner(owner)
{
}

int QScrollTimer::duration() const
{
    return -1;
}

void QScrollTimer::restart()
{
    m_ignoreUpdate = true;
    stop();
    start();
    m_ignoreUpdate = false;
    m_skip = 0;
}

void QScrollTimer::updateCurrentTime(int)
{
    if (m_ignoreUpdate)
        return;
    // The value is ticks per frame: at 2 every second tick runs a frame, at 1 each tick does.
    if (++m_skip >= m_owner->motion.properties().d_func()->frameRate) {
        m_skip = 0;
        m_owner->frame();
    }
}
