/*
 * Runs a thread that peeks at the attached debugger's socket and answers suspend requests itself
 * once the GUI thread's timer has stopped beating. watch() hands it the descriptor and the bytes
 * already read; the timer refreshes m_lastBeat, and run() compares that with the clock. A seq
 * answered here stays in m_answered until takeAnswered() removes it, so that the connection can
 * skip the same request when it reads it later. m_mutex guards the watched state and keeps the two
 * writers' messages apart.
 */
#include "engine/debugger/BusyPageWatch.h"

#include "engine/debugger/ChromeMessages.h"
#include "engine/debugger/HttpHeader.h"
#include "engine/debugger/MessageReader.h"

#include "core/Log.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const char kTag[] = "BusyPageWatch";

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int BusyPageWatch::suspendSeq(const QByteArray &tool, const QByteArray &body)
{
    if (tool != "V8Debugger")
        return -1;
    const QJsonObject message = QJsonDocument::fromJson(body).object();
    const QJsonObject request = message.value("data").toObject();
    // A suspend without a numeric seq counts as no suspend, since both the reply and the later
    // skip are matched by that number.
    if (message.value("command").toString() != QLatin1String("debugger_command")
        || request.value("command").toString() != QLatin1String("suspend") || !request.value("seq").isDouble())
        return -1;
    return request.value("seq").toInt();
}

namespace {

// Writes all of the bytes, waiting a little for room; false when the
// socket takes them not in time.
bool sendAll(int descriptor, const QByteArray &bytes)
{
    qint64 sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE, and MSG_DONTWAIT
        // leaves all waiting to the poll below.
        const ssize_t n = ::send(descriptor, bytes.constData() + sent, size_t(bytes.size() - sent),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        pollfd writable{descriptor, POLLOUT, 0};
        if (::poll(&writable, 1, 1000) <= 0)
            return false;
    }
    return true;
}
} // namespace

BusyPageWatch::BusyPageWatch()
    : m_lastBeat(nowMs())
{
    m_beat.setInterval(CheckEveryMs);
    QObject::connect(&m_beat, &QTimer::timeout, [this] { m_lastBeat = nowMs(); });
    m_thread = std::thread([this] { run(); });
}

BusyPageWatch::~BusyPageWatch()
{
    {
        // Set under the mutex, so that run() cannot miss the wake-up between testing the flag and
        // going to sleep.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // The thread uses m_descriptor until it ends, so the descriptor is closed only after the join.
    m_thread.join();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

QString BusyPageWatch::busyMessage()
{
    return QStringLiteral("the page is busy: a script of the page runs and does not return; the engine can break "
                          "into it only when it returns, so the page cannot be suspended now");
}

void BusyPageWatch::watch(qintptr descriptor, const QByteArray &unread)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Refreshed even for the same socket, because each read of the connection moves bytes out of
    // the thread's sight.
    m_unread = unread;
    if (descriptor == m_watched)
        return;
    // The GUI thread's beat runs only while a debugger is watched.
    m_lastBeat = nowMs();
    if (!m_beat.isActive())
        m_beat.start();
    m_wake.notify_all();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_answered.clear();
    m_watched = descriptor;
    // A duplicate of its own: the connection may close its descriptor, and
    // the number may be reused, while this thread still looks.
    m_descriptor = descriptor >= 0 ? ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0) : -1;
}

void BusyPageWatch::unwatch(qintptr descriptor)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (descriptor != m_watched)
        return;
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    m_watched = -1;
    m_unread.clear();
    m_answered.clear();
    m_beat.stop();
}

bool BusyPageWatch::takeAnswered(int seq)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_answered.remove(seq);
}

void BusyPageWatch::run()
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    while (!m_stop) {
        m_wake.wait(lock, [this] { return m_stop || m_descriptor >= 0; });
        m_wake.wait_for(lock, std::chrono::milliseconds(CheckEveryMs));
        // While m_unsent is not zero, part of a message still waits in the connection's buffer,
        // and a reply written now would land in the middle of it.
        if (!m_stop && m_descriptor >= 0 && m_unsent == 0 && nowMs() - m_lastBeat >= BusyAfterMs)
            answerWaitingSuspends();
    }
}

void BusyPageWatch::answerWaitingSuspends()
{
    QByteArray waiting(MessageReader::MaxHeaderBytes, Qt::Uninitialized);
    // MSG_PEEK leaves the bytes in the socket, so the connection still gets every request whole.
    const ssize_t peeked = ::recv(m_descriptor, waiting.data(), size_t(waiting.size()), MSG_PEEK | MSG_DONTWAIT);
    if (peeked <= 0)
        return;
    waiting.truncate(int(peeked));
    QByteArray buffer = m_unread + waiting;
    for (;;) {
        QByteArray block;
        if (MessageReader::takeHeaderBlock(buffer, block) != MessageReader::Result::Complete)
            return;
        HttpHeader header;
        if (!header.parse(block))
            continue;
        const int length = int(header.contentLength());
        // The body has not all arrived; the next check starts over from the same bytes.
        if (length < 0 || buffer.size() < length)
            return;
        const QByteArray body = buffer.left(length);
        buffer.remove(0, length);
        const int seq = suspendSeq(header.value("Tool"), body);
        // An answered request is peeked at again on later checks until the connection reads it,
        // and must not get a second reply.
        if (seq < 0 || m_answered.contains(seq))
            continue;
        const QByteArray failed = ChromeMessages::failedDebuggerResponse(body, busyMessage());
        if (!sendAll(m_descriptor, ChromeMessages::frame("V8Debugger", header.value("Destination"), failed)))
            return;
        m_answered.insert(seq);
        WriteLog(1, kTag, "A suspend was answered as failed: the page's script has not returned for %i ms\n",
                 int(nowMs() - m_lastBeat));
    }
}
