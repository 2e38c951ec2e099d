#include "core/LocalPeer.h"

#include "core/Log.h"
#include "core/Platform.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char kAcknowledge = '\x06';
const char kRefusal = '\x15';
const char kWorking = '\x16';
const char kFailure = '\x18';
const char kWaiting = '\x13';
const char kBusy = '\x1a';
const char *const kTag = "LocalPeer";
// A socket's bytes received so far, kept on the socket itself.
const char *const kBufferProperty = "kordaneBuffer";
// The socket's message is whole: it waits for the request's result.
const char *const kTakenProperty = "kordaneTaken";
// The socket's sender was told that its request waits.
const char *const kWaitingToldProperty = "kordaneWaitingTold";

// The text that follows a refusal or failure byte, up to the close.
QString readReason(QLocalSocket &socket, const QDeadlineTimer &deadline)
{
    while (socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
        socket.waitForReadyRead(int(deadline.remainingTime()));
    return QString::fromUtf8(socket.readAll().left(LocalPeer::maxMessageSize()));
}

} // namespace

LocalPeer::LocalPeer(const QString &identifier, QObject *parent)
    : QObject(parent)
    , m_serverName(Platform::tempFolder() + QLatin1Char('/') + identifier + QStringLiteral(".socket"))
    , m_acceptRetry(new QTimer(this))
    , m_dispatch(new QTimer(this))
{
    m_dispatch->setSingleShot(true);
    m_dispatch->setInterval(0);
    connect(m_dispatch, &QTimer::timeout, this, &LocalPeer::dispatch);
    m_acceptRetry->setSingleShot(true);
    m_acceptRetry->setInterval(acceptRetryInterval());
    connect(m_acceptRetry, &QTimer::timeout, this, &LocalPeer::acceptConnections);
}

LocalPeer::~LocalPeer()
{
    if (m_spare >= 0)
        ::close(m_spare);
    if (m_listener >= 0) {
        ::close(m_listener);
        QFile::remove(m_serverName);
    }
    if (m_lock >= 0)
        ::close(m_lock);
}

int LocalPeer::maxMessageSize()
{
    return 64 * 1024;
}

int LocalPeer::receiveTimeout()
{
    return 5000;
}

int LocalPeer::maxConnections()
{
    return 16;
}

int LocalPeer::reservedDescriptors()
{
    return 64;
}

int LocalPeer::acceptRetryInterval()
{
    return 250;
}

bool LocalPeer::isClient()
{
    if (m_listener >= 0)
        return false;
    switch (takeLock()) {
    case Lock::Taken:
        break;
    case Lock::Held:
        // An instance runs, or is starting and will listen soon.
        return true;
    case Lock::Unusable:
        WriteLog(1, kTag, "Cannot use the lock file of %s\n", m_serverName);
        if (probeServer())
            return true;
        break;
    }
    // Whatever is left at the name belongs to an instance that crashed.
    QFile::remove(m_serverName);
    if (!listen())
        WriteLog(1, kTag, "Cannot listen on %s: %s\n", m_serverName, std::strerror(errno));
    return false;
}

bool LocalPeer::listen()
{
    const QByteArray path = QFile::encodeName(m_serverName);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0)
        return false;
    if (::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, SOMAXCONN) != 0) {
        const int error = errno;
        ::close(listener);
        errno = error;
        return false;
    }
    m_listener = listener;
    m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Accepted here rather than by QLocalServer, which closes its listener
    // for good at the first failed accept.
    m_notifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalPeer::acceptConnections);
    return true;
}

LocalPeer::Lock LocalPeer::takeLock()
{
    if (m_lock >= 0)
        return Lock::Taken;
    // The system drops the lock when the process ends, however it ends, so a
    // crashed instance leaves nothing stale and the file needs no contents
    // (and no write to disk at every start). The file itself stays: removing
    // it could let two instances lock two different files of the same name.
    const QByteArray path = QFile::encodeName(m_serverName + QStringLiteral(".lock"));
    const int lock = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return Lock::Unusable;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(lock);
        return held ? Lock::Held : Lock::Unusable;
    }
    m_lock = lock;
    return Lock::Taken;
}

bool LocalPeer::probeServer()
{
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    return probe.waitForConnected(1000) || probe.error() == QLocalSocket::SocketTimeoutError;
}

LocalPeer::HandOver LocalPeer::handOver(const QString &message, int timeout, QString *reason, int resultTimeout,
                                        const Waiting &waiting)
{
    if (!isClient())
        return HandOver::NoInstance;
    const QByteArray payload = message.toUtf8();
    if (payload.size() > maxMessageSize()) {
        if (reason)
            *reason = tr("The request is longer than %1 bytes.").arg(maxMessageSize());
        return HandOver::Refused;
    }

    // The running instance may still be starting: it is asked again until
    // the time is up.
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(int(qMax<qint64>(0, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return HandOver::NoAnswer;
        QThread::msleep(50);
    }
    QByteArray frame(4, '\0');
    qToBigEndian(quint32(payload.size()), frame.data());
    // Written on the descriptor, not through the socket: a running instance
    // that turned this connection away as busy has closed it, so the write
    // can fail while the busy answer is still there to read, and the socket
    // would drop it along with the failed write.
    if (!writeAll(int(socket.socketDescriptor()), frame + payload, deadline)) {
        if (errno != EPIPE)
            return HandOver::NoAnswer;
    }
    char answer = 0;
    if (!readAnswer(socket, deadline, &answer))
        return HandOver::NoAnswer;
    if (answer == kWorking) {
        const QDeadlineTimer resultDeadline(resultTimeout);
        if (!readAnswer(socket, resultDeadline, &answer))
            return HandOver::NoResult;
        if (answer == kWaiting) {
            if (waiting)
                waiting();
            if (!readAnswer(socket, resultDeadline, &answer))
                return HandOver::NoResult;
        }
        if (answer == kFailure) {
            const QString failure = readReason(socket, resultDeadline);
            if (reason)
                *reason = failure;
            return HandOver::Failed;
        }
        return answer == kAcknowledge ? HandOver::Taken : HandOver::NoResult;
    }
    if (answer == kAcknowledge)
        return HandOver::Taken;
    if (answer == kBusy)
        return HandOver::Busy;
    if (answer != kRefusal)
        return HandOver::NoAnswer;
    // The reason ends where the running instance closes the connection.
    const QString refusal = readReason(socket, deadline);
    if (reason)
        *reason = refusal;
    return HandOver::Refused;
}

bool LocalPeer::writeAll(int descriptor, const QByteArray &bytes, const QDeadlineTimer &deadline)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t sent = ::send(descriptor, bytes.constData() + written, size_t(bytes.size() - written),
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            written += sent;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        pollfd writable {descriptor, POLLOUT, 0};
        const int ready = ::poll(&writable, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        if (ready < 0 && errno != EINTR)
            return false;
    }
    return true;
}

bool LocalPeer::readAnswer(QLocalSocket &socket, const QDeadlineTimer &deadline, char *answer)
{
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.getChar(answer);
}

bool LocalPeer::sendMessage(const QString &message, int timeout)
{
    return handOver(message, timeout) == HandOver::Taken;
}

void LocalPeer::acceptConnections()
{
    if (m_listener < 0)
        return;
    // A few at a time: a rush of connections must not hold up the GUI; the
    // notifier calls again for the rest.
    for (int accepted = 0; accepted < maxConnections(); ++accepted) {
        const int descriptor = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            // The lowest free descriptor is the one handed out: all below it
            // are taken, so one this high leaves less than the reserve.
            rlimit limit {};
            if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                && rlim_t(descriptor) + rlim_t(reservedDescriptors()) >= limit.rlim_cur) {
                turnAway(descriptor);
            } else if (hungUp(descriptor)) {
                // Gone without a word: nothing to read or answer, so a queue
                // of such connections drains without a socket object each.
                ::close(descriptor);
            } else {
                m_warnedReserve = false;
                admit(descriptor);
            }
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        if ((errno == EMFILE || errno == ENFILE) && turnAwayWithSpare())
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        // Out of memory, or not even the spare descriptor is left: the
        // connection stays queued, and the listener waits for some to be freed.
        if (!m_acceptFailing)
            WriteLog(1, kTag, "Cannot accept on %s: %s; trying again\n", m_serverName, std::strerror(errno));
        m_acceptFailing = true;
        m_notifier->setEnabled(false);
        m_acceptRetry->start();
        return;
    }
    m_notifier->setEnabled(true);
}

bool LocalPeer::hungUp(int descriptor)
{
    char first = 0;
    return ::recv(descriptor, &first, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

bool LocalPeer::turnAwayWithSpare()
{
    if (m_spare < 0) {
        const int error = errno;
        m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        errno = error;
        return false;
    }
    ::close(m_spare);
    const int descriptor = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    const int error = errno;
    if (descriptor >= 0)
        turnAway(descriptor);
    m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    errno = error;
    return descriptor >= 0;
}

void LocalPeer::turnAway(int descriptor)
{
    if (!m_warnedReserve)
        WriteLog(1, kTag, "Few file descriptors left: turning connections on %s away\n", m_serverName);
    m_warnedReserve = true;
    // Sent without waiting: a peer that has gone already must not end this
    // process with SIGPIPE, nor one that reads nothing hold it up.
    ::send(descriptor, &kBusy, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(descriptor);
}

void LocalPeer::admit(int descriptor)
{
    if (m_acceptFailing)
        WriteLog(1, kTag, "Accepting on %s again\n", m_serverName);
    m_acceptFailing = false;
    if (m_open.size() >= maxConnections()) {
        if (!m_warnedFull)
            WriteLog(1, kTag, "%i connections wait for their message; closing the oldest\n", int(m_open.size()));
        m_warnedFull = true;
        // A later instance among them is told why, not left to guess that
        // nobody answered.
        QLocalSocket *oldest = m_open.takeFirst();
        // Sent on the descriptor: a peer that has gone already must not
        // end this process with SIGPIPE.
        if (oldest->state() == QLocalSocket::ConnectedState)
            ::send(int(oldest->socketDescriptor()), &kBusy, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        oldest->abort();
        oldest->deleteLater();
    }
    auto *socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    m_open.append(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { readFrom(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this, socket]() { forget(socket); });
    // A peer that never finishes its message is cut off.
    QTimer::singleShot(receiveTimeout(), socket, [socket]() {
        if (socket->property(kTakenProperty).toBool())
            return;
        socket->abort();
        socket->deleteLater();
    });
    readFrom(socket);
}

void LocalPeer::forget(QLocalSocket *socket)
{
    m_open.removeOne(socket);
    if (m_open.size() < maxConnections())
        m_warnedFull = false;
}

LocalPeer::Frame LocalPeer::readFrame(const QByteArray &received, QString *message)
{
    if (received.size() < 4)
        return Frame::Incomplete;
    const quint32 length = qFromBigEndian<quint32>(received.constData());
    if (length > quint32(maxMessageSize()) || quint32(received.size()) > 4 + length)
        return Frame::Malformed;
    if (quint32(received.size()) < 4 + length)
        return Frame::Incomplete;
    *message = QString::fromUtf8(received.constData() + 4, int(length));
    return Frame::Complete;
}

void LocalPeer::readFrom(QLocalSocket *socket)
{
    const QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    QString message;
    switch (readFrame(buffer, &message)) {
    case Frame::Incomplete:
        socket->setProperty(kBufferProperty, buffer);
        return;
    case Frame::Malformed:
        WriteLog(1, kTag, "Dropped a malformed message of %i bytes\n", buffer.size());
        socket->abort();
        socket->deleteLater();
        return;
    case Frame::Complete:
        break;
    }
    socket->setProperty(kBufferProperty, QVariant());
    forget(socket);
    // Answer first: what the message sets off may run a modal dialog, and
    // the sender must not time out meanwhile.
    const QString refusal = m_check ? m_check(message) : QString();
    if (!refusal.isEmpty()) {
        // A refused request is not acted on: its sender was told so.
        WriteLog(1, kTag, "Refused a message: %s\n", refusal);
        socket->write(kRefusal + refusal.toUtf8());
        socket->flush();
        socket->disconnectFromServer();
        emit messageRefused(refusal);
        return;
    }
    if (!m_handler) {
        socket->putChar(kAcknowledge);
        socket->flush();
        socket->disconnectFromServer();
        emit messageReceived(message);
        return;
    }
    socket->setProperty(kTakenProperty, true);
    socket->putChar(kWorking);
    socket->flush();
    // Handled on a later turn of the event loop, one at a time: every
    // sender is answered at once, even while the requests before it run.
    if (!m_taken.isEmpty() || m_dispatching)
        tellWaiting(socket);
    m_taken.enqueue({message, socket});
    m_dispatch->start();
    emit messageReceived(message);
}

void LocalPeer::tellWaiting(QLocalSocket *socket)
{
    if (socket->property(kWaitingToldProperty).toBool())
        return;
    socket->setProperty(kWaitingToldProperty, true);
    socket->putChar(kWaiting);
    socket->flush();
}

void LocalPeer::dispatch()
{
    // Within a handler the next waits until it has returned.
    if (m_dispatching)
        return;
    // A sender that gave up has withdrawn its request.
    while (!m_taken.isEmpty()
           && (!m_taken.head().sender || m_taken.head().sender->state() != QLocalSocket::ConnectedState)) {
        WriteLog(1, kTag, "Dropped a message whose sender has gone: %s\n", m_taken.dequeue().message);
    }
    if (m_taken.isEmpty())
        return;
    const Taken next = m_taken.dequeue();
    const QPointer<QLocalSocket> sender = next.sender;
    const auto answered = std::make_shared<bool>(false);
    m_dispatching = true;
    m_handler(next.message, [sender, answered](const QString &failure) {
        *answered = true;
        if (!sender)
            return;
        if (failure.isEmpty())
            sender->putChar(kAcknowledge);
        else
            sender->write(kFailure + failure.toUtf8());
        sender->flush();
        sender->disconnectFromServer();
    });
    m_dispatching = false;
    if (!*answered && sender)
        tellWaiting(sender);
    if (!m_taken.isEmpty())
        m_dispatch->start();
}
