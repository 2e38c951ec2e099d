#ifndef KORDANE_TESTS_COMMON_HEADLESSCHROMIUM_H
#define KORDANE_TESTS_COMMON_HEADLESSCHROMIUM_H

#include "tests/common/OutsideProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointF>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <functional>
#include <memory>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

// A client of the browser's own debugging protocol, over its WebSocket.
class BrowserControl : public QObject
{
public:
    using Reply = std::function<void(const QJsonObject &)>;
    using Event = std::function<void(const QString &method, const QJsonObject &params)>;

    bool open(const QUrl &url)
    {
        QSignalSpy connected(&m_socket, &QWebSocket::connected);
        connect(&m_socket, &QWebSocket::textMessageReceived, this, &BrowserControl::receive);
        m_socket.open(url);
        return connected.wait(10000);
    }

    void call(const QString &method, const QJsonObject &params, const Reply &reply)
    {
        const int id = m_nextId++;
        m_replies.insert(id, reply);
        const QJsonObject message{{"id", id}, {"method", method}, {"params", params}};
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }

    // The same, waited for; false when no answer came or it was an error.
    bool call(const QString &method, const QJsonObject &params = QJsonObject())
    {
        bool answered = false;
        bool ok = false;
        call(method, params, [&](const QJsonObject &reply) {
            answered = true;
            ok = !reply.contains(QLatin1String("error"));
        });
        QElapsedTimer waited;
        waited.start();
        while (!answered && waited.elapsed() < kOutsideProcessWaitMs)
            QTest::qWait(5);
        return ok;
    }

    // Called with every event the browser sends once a domain is enabled.
    void onEvent(const Event &event) { m_event = event; }

    // The value of an expression in the page; it may be a promise.
    void evaluate(const QString &expression, const std::function<void(const QJsonValue &)> &done)
    {
        call(QStringLiteral("Runtime.evaluate"),
             {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}},
             [done](const QJsonObject &reply) {
                 done(reply.value("result").toObject().value("result").toObject().value("value"));
             });
    }

    // The same, waited for; only where the page's scripts are not at a break.
    QJsonValue evaluate(const QString &expression)
    {
        QJsonValue value;
        bool answered = false;
        evaluate(expression, [&](const QJsonValue &result) {
            value = result;
            answered = true;
        });
        QElapsedTimer waited;
        waited.start();
        while (!answered && waited.elapsed() < kOutsideProcessWaitMs)
            QTest::qWait(5);
        return value;
    }

    void pressEnter() { pressKey(QStringLiteral("Enter"), 13, QStringLiteral("\r")); }
    void pressDown() { pressKey(QStringLiteral("ArrowDown"), 40, QString()); }

    void pressKey(const QString &name, int virtualKey, const QString &text)
    {
        for (const char *type : {"rawKeyDown", "char", "keyUp"}) {
            if (qstrcmp(type, "char") == 0 && text.isEmpty())
                continue;
            QJsonObject key{{"type", type}, {"key", name}, {"code", name}, {"windowsVirtualKeyCode", virtualKey}};
            if (qstrcmp(type, "char") == 0)
                key.insert("text", text);
            call(QStringLiteral("Input.dispatchKeyEvent"), key, [](const QJsonObject &) {});
        }
    }

    void click(const QPointF &point)
    {
        for (const char *type : {"mousePressed", "mouseReleased"}) {
            call(QStringLiteral("Input.dispatchMouseEvent"),
                 {{"type", type}, {"x", point.x()}, {"y", point.y()}, {"button", "left"}, {"clickCount", 1}},
                 [](const QJsonObject &) {});
        }
    }

private:
    void receive(const QString &text)
    {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        const int id = message.value("id").toInt(-1);
        if (id >= 0 && m_replies.contains(id))
            m_replies.take(id)(message);
        else if (id < 0 && m_event)
            m_event(message.value("method").toString(), message.value("params").toObject());
    }

    QWebSocket m_socket;
    QHash<int, Reply> m_replies;
    Event m_event;
    int m_nextId = 1;
};

// The browser's own process. It cannot outlive the test, however the test
// ends (a failed check, a sanitizer's abort, a kill): the kernel kills it as
// soon as the test process is gone, and the processes the browser started
// then end with it.
class BrowserProcess : public QProcess
{
protected:
    void setupChildProcess() override
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test may have ended between the fork and the line above.
        if (getppid() != m_testProcess)
            _exit(127);
    }

private:
    const pid_t m_testProcess = getpid();
};

// Debian's Chromium without a display, on one page, driven through its
// debugging protocol on loopback. Its profile, and so its cache, outlives
// a restart. What the browser prints goes to a file of its own, never to the
// test's output: a browser, or a process it started, that lingers for a
// moment after the test would otherwise hold that output open, and whoever
// runs the test would wait for it.
class HeadlessChromium
{
public:
    HeadlessChromium()
    {
        QObject::connect(&m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), [this] {
            if (m_running)
                qWarning("The browser ended by itself; it printed:\n%s", qPrintable(log()));
        });
    }
    ~HeadlessChromium() { stop(); }

    // Starts the browser on the page and connects to the page; false when
    // no such browser is installed or it does not come up.
    bool start(const QString &page)
    {
        if (!launch(page)) {
            stop();
            qWarning("The browser did not come up; it printed:\n%s", qPrintable(log()));
            return false;
        }
        m_running = true;
        return true;
    }

    void stop()
    {
        m_running = false;
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kOutsideProcessWaitMs);
        }
    }

    // Ends the browser at once, without waiting for it.
    void kill()
    {
        m_running = false;
        m_process.kill();
    }

    BrowserControl *control() const { return m_control.get(); }
    bool isRunning() const { return m_running; }

    // Opens the page in another tab, as a user does, and connects to that
    // tab; null when it does not come up.
    std::unique_ptr<BrowserControl> openTab(const QString &page)
    {
        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.put(
            // The browser takes the page from the whole query, unescaped;
            // escaped, an "&" or a second "?" of the page's stays its own.
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/new?%2")
                                     .arg(m_port)
                                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(page))))),
            QByteArray());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(kOutsideProcessWaitMs))
            return nullptr;
        const QJsonObject target = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        std::unique_ptr<BrowserControl> control(new BrowserControl);
        if (!control->open(QUrl(target.value("webSocketDebuggerUrl").toString())))
            return nullptr;
        return control;
    }

private:
    bool launch(const QString &page)
    {
        QString program;
        for (const char *name : {"chromium", "chromium-browser", "google-chrome"}) {
            program = QStandardPaths::findExecutable(QString::fromLatin1(name));
            if (!program.isEmpty())
                break;
        }
        if (program.isEmpty())
            return false;
        m_control.reset(new BrowserControl);
        QFile::remove(m_profile.filePath(QStringLiteral("DevToolsActivePort")));
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                                QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
                                QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                                QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                                QStringLiteral("--window-size=1280,900"),
                                QStringLiteral("--user-data-dir=") + m_profile.path(),
                                QStringLiteral("--remote-debugging-address=127.0.0.1"),
                                QStringLiteral("--remote-debugging-port=0"), page});
        // The browser puts a socket into a folder it makes under TMPDIR and
        // does not start when that socket's path is longer than a socket
        // address holds, as it is under a deep build tree's test home.
        if (QDir::tempPath().size() > kLongestBrowserTemp) {
            m_shortTemp.reset(new QTemporaryDir(QStringLiteral("/tmp/chromium-XXXXXX")));
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TMPDIR"), m_shortTemp->path());
            m_process.setProcessEnvironment(environment);
        }
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setStandardOutputFile(logPath());
        m_process.start();
        if (!m_process.waitForStarted(kOutsideProcessWaitMs))
            return false;

        // The browser writes the port it chose into its profile.
        QFile portFile(m_profile.filePath(QStringLiteral("DevToolsActivePort")));
        QElapsedTimer waited;
        waited.start();
        while (!portFile.exists() && m_process.state() == QProcess::Running
               && waited.elapsed() < kOutsideProcessWaitMs)
            QTest::qWait(50);
        if (!portFile.open(QIODevice::ReadOnly))
            return false;
        const int port = portFile.readLine().trimmed().toInt();
        m_port = port;

        QNetworkAccessManager nam;
        while (waited.elapsed() < kOutsideProcessWaitMs) {
            QNetworkReply *reply
                = nam.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(port))));
            QSignalSpy finished(reply, &QNetworkReply::finished);
            finished.wait(5000);
            const QJsonArray targets = QJsonDocument::fromJson(reply->readAll()).array();
            reply->deleteLater();
            for (const QJsonValue &target : targets) {
                const QJsonObject candidate = target.toObject();
                if (candidate.value("type").toString() == QLatin1String("page")
                    && candidate.value("url").toString().startsWith(page))
                    return m_control->open(QUrl(candidate.value("webSocketDebuggerUrl").toString()));
            }
            QTest::qWait(100);
        }
        return false;
    }

    QString logPath() const { return m_logFolder.filePath(QStringLiteral("chromium.log")); }

    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    // What TMPDIR may be for "<TMPDIR>/org.chromium.Chromium.XXXXXX/SingletonSocket"
    // to fit into a socket address.
    static constexpr int kLongestBrowserTemp = 60;

    BrowserProcess m_process;
    // The browser's own debugging port.
    int m_port = 0;
    // Started and not yet stopped by the test.
    bool m_running = false;
    QTemporaryDir m_profile;
    QTemporaryDir m_logFolder;
    std::unique_ptr<QTemporaryDir> m_shortTemp;
    std::unique_ptr<BrowserControl> m_control;
};

#endif
