#include "engine/debugger/ChromeServer.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpServer.h"
#include "engine/debugger/ServerLimits.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

// Peers that each left a large request unfinished go all at once. The
// servers hold their bytes until then and must let them go without holding
// up the event loop, which the whole program's windows share.
class tst_ServerLatency : public QObject
{
    Q_OBJECT

private slots:
    void loopAnswersWhileLargeUnfinishedConnectionsClose_data();
    void loopAnswersWhileLargeUnfinishedConnectionsClose();
};

namespace {

const int kPeers = 12;
const int kSentBytes = 4 * 1024 * 1024;
// What the program's windows may wait, at most, for the loop. An unoptimised
// AddressSanitizer build poisons every freed buffer and runs several times
// slower; it gets ten times the room, still far below the old freeze of more
// than a second for each connection that went.
#if defined(__SANITIZE_ADDRESS__)
const qint64 kAnswerBoundMs = 1000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const qint64 kAnswerBoundMs = 1000;
#else
const qint64 kAnswerBoundMs = 100;
#endif
#else
const qint64 kAnswerBoundMs = 100;
#endif

int connectedSocket(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return -1;
    return fd;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qint64 sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Peers on a thread of their own, so that the loop under test serves only
// the server: each announces far more than it sends, sends a large part,
// and stays until told to go.
class UnfinishedPeers
{
public:
    UnfinishedPeers(quint16 port, const QByteArray &opening)
        : m_thread([this, port, opening] {
            const QByteArray body(kSentBytes, 'x');
            for (int i = 0; i < kPeers; ++i) {
                const int fd = connectedSocket(port);
                if (fd < 0 || !sendAll(fd, opening) || !sendAll(fd, body)) {
                    m_failed = true;
                    if (fd >= 0)
                        ::close(fd);
                    break;
                }
                m_sockets.push_back(fd);
            }
            m_sent = true;
            while (!m_go)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (int fd : m_sockets)
                ::close(fd);
        })
    {
    }

    ~UnfinishedPeers()
    {
        m_go = true;
        m_thread.join();
    }

    bool sent() const { return m_sent; }
    bool failed() const { return m_failed; }
    void go() { m_go = true; }

private:
    std::vector<int> m_sockets;
    std::atomic<bool> m_sent{false};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_go{false};
    std::thread m_thread;
};

// The longest the loop went without running a timer due every 5 ms.
class LoopWatch : public QObject
{
public:
    LoopWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = qMax(m_longest, m_sinceTick.restart());
        });
        m_sinceTick.start();
        m_timer.start();
    }

    qint64 longestGapMs() const { return qMax(m_longest, m_sinceTick.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

} // namespace

void tst_ServerLatency::loopAnswersWhileLargeUnfinishedConnectionsClose_data()
{
    QTest::addColumn<bool>("chrome");
    QTest::newRow("debug HTTP server") << false;
    QTest::newRow("Chrome-protocol server") << true;
}

void tst_ServerLatency::loopAnswersWhileLargeUnfinishedConnectionsClose()
{
    QFETCH(bool, chrome);
    QNetworkAccessManager nam;
    DebugAgent agent(&nam, 0, 0);
    ServerLimits &limits = chrome ? agent.chromeServer()->limits() : agent.httpServer()->limits();
    const quint16 port = chrome ? agent.chromeServer()->serverPort() : agent.httpServer()->serverPort();
    const QByteArray announced = "Content-Length: " + QByteArray::number(32 * 1024 * 1024 - 1024) + "\r\n\r\n";
    const QByteArray opening = chrome ? "ChromeDevToolsHandshake\r\nTool: V8Debugger\r\nDestination: 1\r\n" + announced
                                      : "POST /toHttpFrontend/ HTTP/1.0\r\n" + announced;
    QVERIFY(qint64(kPeers) * kSentBytes < limits.budget.limit());

    // A moment of load on a busy machine can stretch one run; a loop held
    // up by the closing holds up every run.
    qint64 shortest = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 3; ++run) {
        UnfinishedPeers peers(port, opening);
        QTRY_VERIFY_WITH_TIMEOUT(peers.sent(), 120000);
        QVERIFY(!peers.failed());
        QTRY_VERIFY_WITH_TIMEOUT(limits.budget.used() >= qint64(kPeers) * kSentBytes, 120000);

        LoopWatch watch;
        peers.go();
        QTRY_VERIFY_WITH_TIMEOUT(limits.budget.used() == 0, 120000);
        const qint64 longest = watch.longestGapMs();
        qInfo() << "run" << run << "longest wait of the loop while the peers went:" << longest << "ms";
        shortest = qMin(shortest, longest);
    }
    QVERIFY2(shortest < kAnswerBoundMs, qPrintable(QStringLiteral("the loop waited %1 ms").arg(shortest)));
}

QTEST_GUILESS_MAIN(tst_ServerLatency)
#include "tst_serverlatency.moc"
