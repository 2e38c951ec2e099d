#ifndef KORDANE_WORKBENCH_IDEBACKLOG_H
#define KORDANE_WORKBENCH_IDEBACKLOG_H

#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>

class IMessageItem;

// What the IDE has sent that the GUI thread has not taken yet: lines read
// and waiting to be parsed, and items on their way to the controllers. The
// channel reads no further while it is full, so an IDE that sends faster
// than the GUI acts waits on its own socket instead of filling the
// program's memory. A request that repeats the one still waiting at the
// end of the queue (the same reload again) adds nothing and is dropped.
//
// Used from the channel's thread (admit), the parse thread (drop, queue)
// and the GUI thread (take).
class IdeBacklog
{
public:
    static constexpr int MaxMessages = 64;
    static constexpr int MaxBytes = 1024 * 1024;

    // Called, on the thread that freed it, whenever a full backlog gets
    // room again.
    explicit IdeBacklog(std::function<void()> roomMade) : m_roomMade(std::move(roomMade)) {}

    // Whether another line may be read now: always for the first one, so a
    // line of any allowed size gets through.
    bool hasRoom() const;
    // A line of `bytes` is on its way to be parsed.
    void admit(int bytes);
    // The line came to nothing: not understood, or nothing to act on.
    void drop(int bytes);
    // The item made of a line of `bytes` goes to the GUI thread. A non-empty
    // `repeatKey` names what acting on it does; when the last item queued
    // and not yet taken has the same key, this one is dropped and false is
    // returned (the caller deletes it).
    bool queue(IMessageItem *item, int bytes, const QString &repeatKey);
    // The GUI thread takes the item.
    void take(IMessageItem *item);

private:
    bool hasRoomLocked() const;
    // Forgets a line's share; true when that made room in a full backlog.
    bool releaseLocked(int bytes);

    const std::function<void()> m_roomMade;

    mutable QMutex m_mutex;
    int m_messages = 0;
    qint64 m_bytes = 0;
    QHash<IMessageItem *, int> m_queued;
    IMessageItem *m_last = nullptr;
    QString m_lastKey;
};

#endif
