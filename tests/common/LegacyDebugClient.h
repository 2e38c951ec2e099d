#ifndef KORDANE_TESTS_LEGACYDEBUGCLIENT_H
#define KORDANE_TESTS_LEGACYDEBUGCLIENT_H

#include "tests/common/LegacyReplyChecker.h"
#include "tests/common/OutsideProcess.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

// A remote debugger as the legacy Chrome developer-tools clients are on the
// wire: "Name:value" headers without a blank, bodies without a closing line
// end, the first header name sent on its own before the rest (as Nagle's
// algorithm splits their writes), the evaluate_javascript trailer behind
// every immediate command in the same write, and V8 sequence numbers with
// gaps. It reads replies strictly: every header block must name Tool and
// Content-Length exactly, the body must be exactly Content-Length bytes, and
// it must carry the fields the real clients require (LegacyReplyChecker).
// It blocks on its socket and needs no event loop, so it runs on a thread of
// its own, as a remote debugger does: a page stopped at a break holds the
// program's thread in the engine's nested event loop.
class LegacyDebugClient
{
public:
    struct Message {
        QMap<QByteArray, QByteArray> headers;
        QJsonObject body;
    };

    // Called between the two pieces of every message, so the server reads
    // them apart (the tests wait there until the server has read the first).
    std::function<void()> betweenFragments;
    std::function<void()> beforeMessage;
    // Off: each message goes out in one write with Nagle's algorithm off, so
    // a benchmark times the program rather than the client's delayed writes.
    bool fragmented = true;

    // How long a reply may take on a busy machine; a wait ends as soon as
    // the reply is there.
    static constexpr int WaitMs = kOutsideProcessWaitMs;

    bool connectTo(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (!fragmented)
            m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!m_socket.waitForConnected(WaitMs))
            return false;
        send("ChromeDevToolsHandshake\r\n");
        const QByteArray echo = readRaw(25);
        return echo == "ChromeDevToolsHandshake\r\n";
    }

    QTcpSocket &socket() { return m_socket; }

    void sendDevTools(const QByteArray &json)
    {
        sendMessage("Tool:DevToolsService\r\nContent-Length:" + QByteArray::number(json.size()) + "\r\n\r\n" + json);
    }

    void sendV8(const QByteArray &json, bool immediate = false)
    {
        QByteArray bytes = v8Bytes(json);
        if (immediate)
            bytes += v8Bytes("{\"command\":\"evaluate_javascript\",\"data\":\"javascript:void(0);\"}");
        sendMessage(bytes);
    }

    // A V8 request; returns its seq. The numbers jump, as the clients share
    // one counter across their whole process.
    int sendDebuggerCommand(const QByteArray &command, const QJsonObject &arguments = QJsonObject())
    {
        m_seq += 3;
        QJsonObject data{{"seq", m_seq}, {"type", "request"}, {"command", QString::fromLatin1(command)}};
        if (!arguments.isEmpty())
            data.insert(QStringLiteral("arguments"), arguments);
        QByteArray json = QJsonDocument(QJsonObject{{"command", "debugger_command"}, {"data", data}})
                              .toJson(QJsonDocument::Compact);
        // The clients write "/" as "\/".
        json.replace("/", "\\/");
        static const QList<QByteArray> immediate{"version", "scripts", "setbreakpoint", "continue", "suspend",
                                                 "evaluate"};
        sendV8(json, immediate.contains(command));
        return m_seq;
    }

    // The next message that carries every field the real clients require,
    // or an empty one when none comes in time. A message that lacks one is
    // dropped, as those clients drop it, and the fault kept as the error.
    Message next(int timeoutMs = WaitMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            Message message = nextFramed(timeoutMs - int(clock.elapsed()));
            if (message.headers.isEmpty())
                return message;
            const QString fault = message.body.isEmpty() ? QString() : LegacyReplyChecker::check(message.body);
            if (fault.isEmpty())
                return message;
            m_error = "rejected a reply: " + fault.toUtf8();
            qWarning("LegacyDebugClient %s", m_error.constData());
        }
    }

    // The message whose "command" is the one named (DevToolsService and
    // attach or detach replies); others that come first are kept aside.
    QJsonObject reply(const QString &command, int timeoutMs = WaitMs)
    {
        return waitFor([&](const Message &m) { return m.body.value("command").toString() == command; }, timeoutMs)
            .body;
    }

    // The V8 response to a request.
    QJsonObject response(int seq, int timeoutMs = WaitMs)
    {
        return waitFor([&](const Message &m) {
                   const QJsonObject data = m.body.value("data").toObject();
                   return data.value("type").toString() == "response" && data.value("request_seq").toInt() == seq;
               },
                       timeoutMs)
            .body.value("data")
            .toObject();
    }

    QJsonObject event(const QString &name, int timeoutMs = WaitMs)
    {
        return waitFor([&](const Message &m) {
                   const QJsonObject data = m.body.value("data").toObject();
                   return data.value("type").toString() == "event" && data.value("event").toString() == name;
               },
                       timeoutMs)
            .body.value("data")
            .toObject();
    }

    // A round trip: the request, then its response.
    QJsonObject request(const QByteArray &command, const QJsonObject &arguments = QJsonObject())
    {
        return response(sendDebuggerCommand(command, arguments));
    }

    // A property of an object as the real clients list it: its name (a
    // number for an element), its V8 property type (3 for an accessor, whose
    // getter and setter come as references of their own), and the mirror or
    // inline reference of its value.
    struct Property {
        QJsonValue name;
        QJsonObject value;
        int propertyType = 0;
        QJsonObject getter;
        QJsonObject setter;
    };

    // The properties of an object mirror that a reply brought, read as the
    // real clients read them: an inline reference is the value as shown, a
    // bare handle is taken from the reply's refs, and the handles that are
    // in neither are looked up together in one request (the object's handle
    // in a "lookup" reply).
    QList<Property> properties(const QJsonObject &mirror, const QJsonArray &refs)
    {
        QMap<int, QJsonObject> known;
        for (const QJsonValue &ref : refs)
            known.insert(ref.toObject().value("handle").toInt(), ref.toObject());
        QList<Property> properties;
        QJsonArray missing;
        const auto resolve = [&](const QJsonObject &reference) {
            const int ref = reference.value("ref").toInt();
            if (reference.contains("type"))
                return reference;
            if (known.contains(ref))
                return known.value(ref);
            if (!missing.contains(ref))
                missing.append(ref);
            return QJsonObject{{"ref", ref}};
        };
        for (const QJsonValue &entry : mirror.value("properties").toArray()) {
            const QJsonObject property = entry.toObject();
            Property read;
            read.name = property.value("name");
            read.propertyType = property.value("propertyType").toInt();
            read.value = resolve(property.contains("value") ? property.value("value").toObject() : property);
            if (property.contains("getter"))
                read.getter = resolve(property.value("getter").toObject());
            if (property.contains("setter"))
                read.setter = resolve(property.value("setter").toObject());
            properties.append(read);
        }
        if (missing.isEmpty())
            return properties;
        ++m_lookups;
        const QJsonObject found =
            request("lookup", {{"handles", missing}, {"inlineRefs", false}}).value("body").toObject();
        const auto looked = [&found](QJsonObject &value) {
            if (value.size() == 1 && value.contains("ref"))
                value = found.value(QString::number(value.value("ref").toInt())).toObject();
        };
        for (Property &property : properties) {
            looked(property.value);
            looked(property.getter);
            looked(property.setter);
        }
        return properties;
    }

    // An object's properties by name.
    static QMap<QString, Property> byName(const QList<Property> &properties)
    {
        QMap<QString, Property> named;
        for (const Property &property : properties)
            named.insert(property.name.isDouble() ? QString::number(property.name.toInt()) : property.name.toString(),
                         property);
        return named;
    }

    // An array's length as the real clients count it: one more than its
    // greatest element number; properties with other names are no elements.
    static int arrayLength(const QList<Property> &properties)
    {
        int length = 0;
        for (const Property &property : properties) {
            if (property.name.isDouble())
                length = std::max(length, property.name.toInt() + 1);
        }
        return length;
    }

    // The lookups that properties() had to make.
    int lookups() const { return m_lookups; }

    QList<Message> aside() const { return m_aside; }
    QByteArray error() const { return m_error; }

private:
    static QByteArray v8Bytes(const QByteArray &json)
    {
        return "Destination:3\r\nTool:V8Debugger\r\nContent-Length:" + QByteArray::number(json.size()) + "\r\n\r\n"
            + json;
    }

    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(1000);
    }

    void sendMessage(const QByteArray &bytes)
    {
        if (!fragmented) {
            send(bytes);
            return;
        }
        const int firstName = bytes.indexOf(':');
        if (beforeMessage)
            beforeMessage();
        send(bytes.left(firstName));
        if (betweenFragments)
            betweenFragments();
        send(bytes.mid(firstName));
    }

    // The next message as framed, or an empty one when none comes in time.
    Message nextFramed(int timeoutMs)
    {
        Message message;
        QElapsedTimer clock;
        clock.start();
        int end;
        while ((end = m_buffer.indexOf("\r\n\r\n")) < 0 || !hasBody(end)) {
            if (m_buffer.startsWith("\r\n")) {
                m_error = "an empty header block (an uncounted line end)";
                return message;
            }
            if (!waitForData(timeoutMs - int(clock.elapsed())))
                return message;
        }
        const QByteArray block = m_buffer.left(end);
        for (const QByteArray &line : block.split('\n')) {
            const int colon = line.indexOf(':');
            message.headers.insert(line.left(colon), line.mid(colon + 1).trimmed());
        }
        const int length = message.headers.value("Content-Length").toInt();
        const QByteArray body = m_buffer.mid(end + 4, length);
        m_buffer.remove(0, end + 4 + length);
        QJsonParseError error;
        message.body = QJsonDocument::fromJson(body, &error).object();
        if (error.error != QJsonParseError::NoError)
            m_error = "unparsable body: " + body;
        return message;
    }

    bool hasBody(int end) const
    {
        const QByteArray block = m_buffer.left(end);
        for (const QByteArray &line : block.split('\n')) {
            if (line.startsWith("Content-Length:"))
                return m_buffer.size() >= end + 4 + line.mid(15).trimmed().toInt();
        }
        return true;
    }

    bool waitForData(int timeoutMs)
    {
        if (timeoutMs <= 0)
            return false;
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(timeoutMs))
            return false;
        m_buffer += m_socket.readAll();
        return true;
    }

    QByteArray readRaw(int count)
    {
        while (m_buffer.size() < count && waitForData(WaitMs)) {
        }
        const QByteArray taken = m_buffer.left(count);
        m_buffer.remove(0, taken.size());
        return taken;
    }

    Message waitFor(const std::function<bool(const Message &)> &matches, int timeoutMs)
    {
        for (int i = 0; i < m_aside.size(); ++i) {
            if (matches(m_aside.at(i)))
                return m_aside.takeAt(i);
        }
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            const Message message = next(timeoutMs - int(clock.elapsed()));
            if (message.headers.isEmpty())
                break;
            if (matches(message))
                return message;
            m_aside.append(message);
        }
        return Message();
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
    QByteArray m_error;
    QList<Message> m_aside;
    int m_seq = 0;
    int m_lookups = 0;
};

// Runs a debugger's steps with a client of its own on a thread of its own,
// while this thread serves the program; false when they did not end in time.
inline bool runLegacyDebugger(const std::function<void(LegacyDebugClient &)> &steps, int timeoutMs = 600000)
{
    std::unique_ptr<QThread> thread(QThread::create([steps] {
        LegacyDebugClient client;
        steps(client);
    }));
    thread->start();
    if (QTest::qWaitFor([&thread] { return thread->isFinished(); }, timeoutMs))
        return true;
    // A running thread cannot be destroyed; the failed test leaves it behind.
    thread.release();
    return false;
}

// Runs f on the program's thread (at once when called there) and returns its
// result: the debugger's thread looks at the program through it.
template <typename F>
auto onProgramThread(F f) -> decltype(f())
{
    if (QThread::currentThread() == qApp->thread())
        return f();
    decltype(f()) result{};
    QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection, &result);
    return result;
}

#endif
