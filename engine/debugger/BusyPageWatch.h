#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Answers a remote debugger's "suspend" while a page's script holds the GUI
// thread. The engine takes a request to break only from the GUI thread, and
// nothing runs there until the script returns (an endless loop never does),
// so a thread of its own looks at the attached debugger's socket: once the
// GUI thread has not turned for BusyAfterMs, a suspend waiting there is
// answered as failed, saying that the page is busy. The connection skips
// that request when it reads it later.
class BusyPageWatch
{
public:
    static constexpr int BusyAfterMs = 1000;
    static constexpr int CheckEveryMs = 100;

    BusyPageWatch();
    ~BusyPageWatch();
    BusyPageWatch(const BusyPageWatch &) = delete;
    BusyPageWatch &operator=(const BusyPageWatch &) = delete;

    static QString busyMessage();
    // The seq of a V8 "suspend" request, or -1 for any other message.
    static int suspendSeq(const QByteArray &tool, const QByteArray &body);

    // The attached debugger's socket and what its connection has read of it
    // without dispatching (from the start of a message); unwatch() ends it.
    void watch(qintptr descriptor, const QByteArray &unread);
    // Ends the watch of that socket, if it is the one watched.
    void unwatch(qintptr descriptor);
    // Held around every write of the connection, so that the watch writes
    // only between whole messages; unsent is what the socket still holds
    // after the connection's write.
    std::unique_lock<std::recursive_mutex> lockWrites() { return std::unique_lock<std::recursive_mutex>(m_mutex); }
    void setUnsent(qint64 bytes) { m_unsent = bytes; }
    // True, once, when the watch has answered the suspend of that seq.
    bool takeAnswered(int seq);

private:
    void run();
    // With m_mutex held.
    void answerWaitingSuspends();

    QTimer m_beat;
    std::atomic<qint64> m_lastBeat;
    std::atomic<qint64> m_unsent{0};
    // Recursive: a write of the connection can end in its disconnection,
    // which ends the watch.
    std::recursive_mutex m_mutex;
    std::condition_variable_any m_wake;
    bool m_stop = false;
    qintptr m_watched = -1;
    int m_descriptor = -1; // our own duplicate of the watched socket
    QByteArray m_unread;
    QSet<int> m_answered;
    std::thread m_thread;
};
