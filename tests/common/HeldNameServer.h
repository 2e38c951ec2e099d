#ifndef KORDANE_TESTS_COMMON_HELDNAMESERVER_H
#define KORDANE_TESTS_COMMON_HELDNAMESERVER_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

// The machine's name resolver, for this test process alone, replaced by a
// DNS server of the test's own: the process moves into namespaces of its
// own (user, network with its own loopback, mounts), where resolv.conf
// names that server on 127.0.0.1. Names the program looks up there take as
// long as the test wants, through the system's real resolver:
// - "own<N>.example" is 127.0.0.1, this machine;
// - "slow<N>.example" is held unanswered until release(), as a resolver
//   that does not answer holds it;
// - any other name does not exist.
// enterNamespaces() must run first in main, while the process has one thread.
class HeldNameServer
{
public:
    // False, with the reason, where the system gives a process no
    // namespaces of its own.
    static bool enterNamespaces(QString *why)
    {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0)
            return fail(why, "unshare");
        if (!writeFile("/proc/self/setgroups", "deny")
            || !writeFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
            || !writeFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return fail(why, "the identity map");
        const int control = socket(AF_INET, SOCK_DGRAM, 0);
        ifreq loopback{};
        std::strcpy(loopback.ifr_name, "lo");
        const bool up = control >= 0 && ioctl(control, SIOCGIFFLAGS, &loopback) == 0
                        && (loopback.ifr_flags |= IFF_UP, ioctl(control, SIOCSIFFLAGS, &loopback) == 0);
        if (control >= 0)
            close(control);
        if (!up)
            return fail(why, "the loopback");
        // Mounts made here stay in this process's namespace.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return fail(why, "private mounts");
        const char *temporary = std::getenv("TMPDIR");
        const QByteArray conf = QByteArray(temporary ? temporary : "/tmp") + "/held-resolv.conf";
        // One try, held long: the server decides when a name is answered.
        if (!writeFile(conf.constData(), "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n"))
            return fail(why, "resolv.conf");
        // Without a resolv.conf the resolver asks 127.0.0.1 already.
        if (access("/etc/resolv.conf", F_OK) == 0 && mount(conf.constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
            return fail(why, "the resolv.conf mount");
        return true;
    }

    HeldNameServer()
    {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval wait{0, 50000};
        m_listening = m_socket >= 0 && setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) == 0
                      && bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        if (m_listening)
            m_thread = std::thread([this] { serve(); });
    }

    ~HeldNameServer()
    {
        release();
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            close(m_socket);
    }

    bool isListening() const { return m_listening; }

    // The names asked so far, in order, each once.
    QStringList askedNames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }

    // Says of every held name, and of those asked later, that it does not exist.
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        for (const Question &held : m_held)
            answer(held, Rcode::NoSuchName);
        m_held.clear();
    }

private:
    enum class Rcode { NoError = 0, NoSuchName = 3 };

    struct Question
    {
        QByteArray packet; // header and question, nothing after
        sockaddr_in from;
    };

    static bool fail(QString *why, const char *step)
    {
        if (why)
            *why = QString::fromLatin1(step) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }

    static bool writeFile(const char *path, const QByteArray &text)
    {
        const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0)
            return false;
        const bool written = write(file, text.constData(), size_t(text.size())) == text.size();
        return close(file) == 0 && written;
    }

    void serve()
    {
        char buffer[512];
        while (!m_stop) {
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const ssize_t size = recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromSize);
            if (size < 12)
                continue;
            Question question{QByteArray(buffer, int(size)), from};
            quint16 type = 0;
            const QString name = parse(question.packet, &type);
            if (name.isEmpty())
                continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_asked.contains(name))
                m_asked.append(name);
            if (name.startsWith(QLatin1String("own")) && name.endsWith(QLatin1String(".example")))
                answer(question, Rcode::NoError, type == 1);
            else if (name.startsWith(QLatin1String("slow")) && name.endsWith(QLatin1String(".example")) && !m_released)
                m_held.push_back(question);
            else
                answer(question, Rcode::NoSuchName);
        }
    }

    // The question's name; the packet is cut after its question.
    static QString parse(QByteArray &packet, quint16 *type)
    {
        QStringList labels;
        int at = 12;
        while (at < packet.size() && packet.at(at) != 0) {
            const int length = uchar(packet.at(at));
            if (length > 63 || at + 1 + length > packet.size())
                return QString();
            labels.append(QString::fromLatin1(packet.mid(at + 1, length)).toLower());
            at += 1 + length;
        }
        if (at + 5 > packet.size())
            return QString();
        *type = quint16(uchar(packet.at(at + 1)) << 8 | uchar(packet.at(at + 2)));
        packet.truncate(at + 5);
        return labels.join(QLatin1Char('.'));
    }

    void answer(const Question &question, Rcode code, bool withAddress = false) const
    {
        QByteArray reply = question.packet;
        // A response, recursion available, one question, no other records.
        reply[2] = char(0x80 | (reply.at(2) & 0x79));
        reply[3] = char(0x80 | int(code));
        const char counts[8] = {0, 1, 0, char(withAddress ? 1 : 0), 0, 0, 0, 0};
        reply.replace(4, 8, QByteArray(counts, 8));
        if (withAddress) {
            // The question's name, type A, class IN, 60 s, 127.0.0.1.
            const char record[] = {char(0xc0), 12, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 127, 0, 0, 1};
            reply.append(record, sizeof record);
        }
        sendto(m_socket, reply.constData(), size_t(reply.size()), 0,
               reinterpret_cast<const sockaddr *>(&question.from), sizeof question.from);
    }

    int m_socket = -1;
    bool m_listening = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QStringList m_asked;
    std::vector<Question> m_held;
    bool m_released = false;
};

#endif
