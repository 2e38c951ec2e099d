/*
 * Carries a signal out of handler context into the Qt event loop through one process-wide socket
 * pair. The handler writes the signal number as a byte to end 0; the notifier on end 1 wakes
 * readSignals(), which emits requested() for each byte. The pair exists before the handlers are
 * installed and is closed only after they are removed.
 */
#include "core/TerminationSignals.h"

#include "core/Log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const char *const kTag = "TerminationSignals";
const int kSignals[] = {SIGTERM, SIGHUP};

// The handler's end and the event loop's end of the socket pair.
int gSocket[2] = {-1, -1};

void handleSignal(int signalNumber)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    // A full socket already holds a request to end.
    (void)!::write(gSocket[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, gSocket) != 0) {
        WriteLog(1, kTag, "cannot watch for SIGTERM and SIGHUP: %s\n", qt_error_string(errno));
        return;
    }
    m_notifier = new QSocketNotifier(gSocket[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    // Lets interrupted system calls that can be restarted go on instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // Without a notifier no handler was installed.
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
    delete m_notifier;
    ::close(gSocket[0]);
    ::close(gSocket[1]);
    gSocket[0] = gSocket[1] = -1;
}

void TerminationSignals::readSignals()
{
    char bytes[16];
    ssize_t count;
    // The socket does not block, so read() returns -1 once it is drained.
    while ((count = ::read(gSocket[1], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            WriteLog(3, kTag, "Signal %i: closing\n", int(bytes[i]));
            emit requested(int(bytes[i]));
        }
    }
}
