/*
 * Counts the lines and bytes admitted from the IDE and gives a line's share back on drop, on a
 * repeated request or on take. A call that turns a full backlog into one with room runs the
 * callback, after unlocking.
 */
#include "workbench/IdeBacklog.h"

#include <QMutexLocker>

bool IdeBacklog::hasRoomLocked() const
{
    return m_messages == 0 || (m_messages < MaxMessages && m_bytes < MaxBytes);
}

bool IdeBacklog::hasRoom() const
{
    QMutexLocker lock(&m_mutex);
    return hasRoomLocked();
}

bool IdeBacklog::releaseLocked(int bytes)
{
    const bool wasFull = !hasRoomLocked();
    --m_messages;
    m_bytes -= bytes;
    // True only on the change itself: with few bytes held, going from 64 messages to 63 reports
    // room, from 63 to 62 does not.
    return wasFull && hasRoomLocked();
}

void IdeBacklog::admit(int bytes)
{
    QMutexLocker lock(&m_mutex);
    ++m_messages;
    m_bytes += bytes;
}

void IdeBacklog::drop(int bytes)
{
    QMutexLocker lock(&m_mutex);
    const bool roomMade = releaseLocked(bytes);
    // Unlocked first, because the mutex is not recursive and a callback that asks hasRoom() would
    // deadlock.
    lock.unlock();
    if (roomMade)
        m_roomMade();
}

bool IdeBacklog::queue(IMessageItem *item, int bytes, const QString &repeatKey)
{
    QMutexLocker lock(&m_mutex);
    if (!repeatKey.isEmpty() && m_last && repeatKey == m_lastKey) {
        const bool roomMade = releaseLocked(bytes);
        lock.unlock();
        if (roomMade)
            m_roomMade();
        return false;
    }
    m_queued.insert(item, bytes);
    m_last = item;
    m_lastKey = repeatKey;
    return true;
}

void IdeBacklog::take(IMessageItem *item)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_queued.find(item);
    if (found == m_queued.end())
        return;
    const int bytes = found.value();
    m_queued.erase(found);
    // Otherwise a later request with the same key would be dropped as a repeat of one already
    // taken.
    if (m_last == item)
        m_last = nullptr;
    const bool roomMade = releaseLocked(bytes);
    lock.unlock();
    if (roomMade)
        m_roomMade();
}
