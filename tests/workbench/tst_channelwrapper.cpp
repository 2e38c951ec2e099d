#include "tests/workbench/FakeIdePanel.h"
#include "workbench/ChannelWrapper.h"
#include "workbench/IdeBacklog.h"
#include "workbench/IdeChannelTexts.h"
#include "workbench/IdeMessageReader.h"
#include "workbench/MerrowSimChannel.h"
#include "workbench/ResMonitorHandler.h"
#include "workbench/SimCoreMessageHandler.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace {

QByteArray simCore(const QByteArray &method, const QByteArray &params = "{}")
{
    return R"({"type":"SimCoreMessage","id":1,"method":")" + method + R"(","params":)" + params + "}\n";
}

QByteArray preview(const QByteArray &config)
{
    return simCore("LocalPreviewWebApp", R"({"config":")" + config + R"("})");
}

// Waits until `done` holds without running this thread's events: the GUI
// thread is busy, and hands nothing to the controllers meanwhile.
bool waitWhileGuiIsBusy(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(120000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

// The threads of this process other than the calling one, each with the
// time it has run; `running` tells whether one of them runs or waits to run.
QByteArray otherThreads(bool &running)
{
    running = false;
    QByteArray snapshot;
    const QString self = QString::number(gettid());
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (id == self)
            continue;
        // A thread that ended meanwhile is left out, which changes the
        // snapshot too.
        QFile stat(tasks.filePath(id + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The fields after the thread's name, which is in parentheses: the
        // state first, the time run in user and system mode 11 and 12 on.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        running = running || fields.value(0) == "R";
        snapshot += id.toLatin1() + ' ' + fields.value(11) + ' ' + fields.value(12) + ' ';
        // In nanoseconds, where the system keeps it.
        QFile schedStat(tasks.filePath(id + QStringLiteral("/schedstat")));
        if (schedStat.open(QIODevice::ReadOnly))
            snapshot += schedStat.readAll().split(' ').value(0);
        snapshot += '\n';
    }
    return snapshot;
}

// Waits until the simulator has done all it does before the IDE or the GUI
// thread acts: its threads (every one but this) neither ran nor waited to
// run, and `progress` (run between looks) reported nothing, for a while.
// A busy machine only makes this take longer.
bool waitUntilSimulatorRests(const std::function<bool()> &progress)
{
    const QDeadlineTimer deadline(120000);
    QElapsedTimer quiet;
    quiet.start();
    QByteArray last;
    while (quiet.elapsed() < 200) {
        if (deadline.hasExpired())
            return false;
        const bool moved = progress();
        bool running = false;
        const QByteArray now = otherThreads(running);
        if (moved || running || now != last)
            quiet.start();
        last = now;
    }
    return true;
}

// The largest a system buffer of a TCP socket may grow to.
qint64 systemBufferMax(const char *setting)
{
    QFile file(QString::fromLatin1(setting));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().simplified().split(' ').value(2).toLongLong();
}

// The size in effect of a socket's receive buffer, or 0.
qint64 receiveBuffer(qintptr socket)
{
    int size = 0;
    socklen_t length = sizeof size;
    if (::getsockopt(int(socket), SOL_SOCKET, SO_RCVBUF, &size, &length) != 0)
        return 0;
    return size;
}

} // namespace

// Each test plays the IDE: a server on 127.0.0.1 that the simulator's
// channel connects to.
class tst_ChannelWrapper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exchangesMessagesWithIde();
    void readsWhatArrivesTogetherOrInPieces();
    void dropsOverLongAndBrokenMessages();
    void runsOnWithoutIde();
    void survivesIdeClosingFirst();
    void connectsWhenIdeStartsLater();
    void reconnectsWhenIdeComesBack();
    void repeatedReloadsBecomeOneWhileGuiIsBusy_data();
    void repeatedReloadsBecomeOneWhileGuiIsBusy();
    void readingWaitsWhileGuiIsBehind_data();
    void readingWaitsWhileGuiIsBehind();
    void readingWaitsForIdeThatDoesNotRead();
    void nothingReachesPanelOnceWrapperIsGone();

private:
    // Connects a wrapper to the server and returns the IDE's end.
    QTcpSocket *connectWrapper();
    void send(const QByteArray &bytes);
    // Waits until the IDE has read exactly `texts`, one after the other.
    bool ideReceived(const QByteArray &texts);
    // Counts, on the parse thread, the items handed on towards the GUI
    // thread, and the bytes of their config paths. Called before the
    // wrapper connects, so an item is counted before the GUI thread can
    // have it.
    void countHanded();

    std::atomic<int> m_handed{0};
    std::atomic<qint64> m_handedPathBytes{0};

    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<FakeIdePanel> m_panel;
    std::unique_ptr<ChannelWrapper> m_wrapper;
    QTcpSocket *m_ide = nullptr;
    QByteArray m_received;
};

void tst_ChannelWrapper::init()
{
    m_server = std::make_unique<QTcpServer>();
    QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
    m_panel = std::make_unique<FakeIdePanel>();
    m_wrapper = std::make_unique<ChannelWrapper>(m_panel.get());
    m_received.clear();
    m_ide = nullptr;
}

void tst_ChannelWrapper::cleanup()
{
    m_wrapper.reset();
    m_panel.reset();
    m_server.reset();
}

QTcpSocket *tst_ChannelWrapper::connectWrapper()
{
    m_wrapper->connectToServer(m_server->serverPort());
    if (!m_server->hasPendingConnections() && !m_server->waitForNewConnection(5000))
        return nullptr;
    m_ide = m_server->nextPendingConnection();
    connect(m_ide, &QTcpSocket::readyRead, this, [this] { m_received += m_ide->readAll(); });
    return m_ide;
}

void tst_ChannelWrapper::send(const QByteArray &bytes)
{
    m_ide->write(bytes);
    m_ide->flush();
}

bool tst_ChannelWrapper::ideReceived(const QByteArray &texts)
{
    QSignalSpy arrived(m_ide, &QTcpSocket::readyRead);
    while (m_received.size() < texts.size()) {
        if (!arrived.wait(5000))
            break;
    }
    if (m_received != texts)
        qWarning() << "IDE received" << m_received;
    const bool same = m_received == texts;
    m_received.clear();
    return same;
}

void tst_ChannelWrapper::exchangesMessagesWithIde()
{
    QVERIFY(connectWrapper());
    QVERIFY(ideReceived(IdeChannelTexts::connected()));

    send(simCore("LocalPreviewWebApp", R"({"config":"/w/config.xml","debug":"1"})"));
    QVERIFY(ideReceived(IdeChannelTexts::localPreviewResponse(QStringLiteral("/w/config.xml"))));
    QCOMPARE(m_panel->calls, (QStringList{"opening:1", "open:/w/config.xml", "inspector", "front"}));

    m_panel->calls.clear();
    send(R"({"type":"resourcemonitor","method":"GetUpdatedFiles","params":{"status":"Invalid"}})" "\n");
    QTRY_COMPARE(m_panel->calls, (QStringList{"closeWebApp", "closeInvalid"}));

    emit m_panel->updateWebAppContents(QStringLiteral("/w/config.xml"));
    QVERIFY(ideReceived(IdeChannelTexts::getUpdatedFilesRequest(QStringLiteral("/w/config.xml"))));

    m_wrapper->shutDown();
    QVERIFY(ideReceived(IdeChannelTexts::disconnected()));

    // The wrapper's end stops the channel's thread and closes the socket.
    QSignalSpy closed(m_ide, &QTcpSocket::disconnected);
    m_wrapper.reset();
    QVERIFY(closed.count() == 1 || closed.wait(5000));
}

void tst_ChannelWrapper::readsWhatArrivesTogetherOrInPieces()
{
    QVERIFY(connectWrapper());
    QVERIFY(ideReceived(IdeChannelTexts::connected()));

    // Two texts in one write, then one text in three writes; handled in the
    // order sent.
    send(simCore("reload") + simCore("CloudPreviewWebApp", R"({"config":"/a","url":"http://127.0.0.1/a"})"));
    const QByteArray split = R"({"type":"simcoremessage","method":"RELOAD"})";
    send(split.left(10));
    send(split.mid(10));
    send("\n");

    QTRY_COMPARE(m_panel->calls,
                 (QStringList{"refresh", "front", "openUrl:/a|http://127.0.0.1/a", "front", "refresh", "front"}));
}

void tst_ChannelWrapper::dropsOverLongAndBrokenMessages()
{
    QVERIFY(connectWrapper());
    QVERIFY(ideReceived(IdeChannelTexts::connected()));

    send(QByteArray(IdeMessageReader::MaxMessageSize * 3, 'x') + '\n');
    send("{\"type\": \n");
    send(R"({"type":"Unknown","method":"reload"})" "\n");
    send(simCore("reload"));

    QTRY_COMPARE(m_panel->calls, (QStringList{"refresh", "front"}));
}

void tst_ChannelWrapper::runsOnWithoutIde()
{
    const quint16 port = m_server->serverPort();
    m_server->close();

    // The refusal ends the attempt; it is not waited out.
    QElapsedTimer timer;
    timer.start();
    m_wrapper->connectToServer(port);
    QVERIFY(timer.elapsed() < MerrowSimChannel::ConnectTimeoutMs);

    // Nothing to write to: dropped without harm, and the wrapper still ends.
    m_wrapper->shutDown();
    m_wrapper.reset();
}

void tst_ChannelWrapper::survivesIdeClosingFirst()
{
    QVERIFY(connectWrapper());
    QVERIFY(ideReceived(IdeChannelTexts::connected()));
    m_ide->close();

    m_wrapper->shutDown();
    m_wrapper.reset();

    // A later wrapper gets a channel of its own and connects again.
    m_wrapper = std::make_unique<ChannelWrapper>(m_panel.get());
    QVERIFY(connectWrapper());
    QVERIFY(ideReceived(IdeChannelTexts::connected()));
    send(simCore("reload"));
    QTRY_COMPARE(m_panel->calls, (QStringList{"refresh", "front"}));
}

void tst_ChannelWrapper::connectsWhenIdeStartsLater()
{
    const quint16 port = m_server->serverPort();
    m_server->close();
    m_wrapper->connectToServer(port);
    QVERIFY(!m_wrapper->isConnected());
    // Writes meanwhile are dropped, not kept for the IDE.
    m_wrapper->shutDown();

    // The IDE starts: the channel's next attempt finds it.
    QVERIFY(m_server->listen(QHostAddress::LocalHost, port));
    QVERIFY(m_server->waitForNewConnection(120000));
    m_ide = m_server->nextPendingConnection();
    connect(m_ide, &QTcpSocket::readyRead, this, [this] { m_received += m_ide->readAll(); });
    QVERIFY(ideReceived(IdeChannelTexts::connected()));
    QTRY_VERIFY(m_wrapper->isConnected());
    send(simCore("reload"));
    QTRY_COMPARE(m_panel->calls, (QStringList{"refresh", "front"}));
}

void tst_ChannelWrapper::reconnectsWhenIdeComesBack()
{
    QVERIFY(connectWrapper());
    QVERIFY(ideReceived(IdeChannelTexts::connected()));
    QVERIFY(m_wrapper->isConnected());

    // The IDE goes, with half a message sent; later it starts again.
    const quint16 port = m_server->serverPort();
    send(R"({"type":"SimCoreMessage","method":)");
    m_ide->close();
    m_server->close();
    QTRY_VERIFY(!m_wrapper->isConnected());
    QVERIFY(m_server->listen(QHostAddress::LocalHost, port));
    QVERIFY(m_server->waitForNewConnection(120000));
    m_ide = m_server->nextPendingConnection();
    connect(m_ide, &QTcpSocket::readyRead, this, [this] { m_received += m_ide->readAll(); });
    QVERIFY(ideReceived(IdeChannelTexts::connected()));

    // The half message of the old connection is not joined to the new one's.
    send(simCore("reload"));
    QTRY_COMPARE(m_panel->calls, (QStringList{"refresh", "front"}));
}

void tst_ChannelWrapper::countHanded()
{
    m_handed = 0;
    m_handedPathBytes = 0;
    MerrowSimChannel *channel = MerrowSimChannel::instance();
    const auto count = [this](IMessageItem *item) {
        ++m_handed;
        m_handedPathBytes += item->data().value(QStringLiteral("params")).toMap().value(QStringLiteral("config")).toString().size();
    };
    connect(channel->simCoreHandler(), &IChannelMessageHandler::signalMessageReceived, this, count,
            Qt::DirectConnection);
    connect(channel->resMonitorHandler(), &IChannelMessageHandler::signalMessageReceived, this, count,
            Qt::DirectConnection);
}

void tst_ChannelWrapper::repeatedReloadsBecomeOneWhileGuiIsBusy_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QStringList>("acted");

    QTest::newRow("IDE reload") << simCore("reload") << QStringList{"refresh", "front"};
    QTest::newRow("files modified")
        << QByteArray(R"({"type":"ResourceMonitor","method":"GetUpdatedFiles","params":{"status":"FilesModified","package":"/w"}})"
                      "\n")
        << QStringList{"reopen"};
}

void tst_ChannelWrapper::repeatedReloadsBecomeOneWhileGuiIsBusy()
{
    QFETCH(QByteArray, request);
    QFETCH(QStringList, acted);

    m_panel->remembered = true;
    countHanded();
    QVERIFY(connectWrapper());
    QVERIFY(ideReceived(IdeChannelTexts::connected()));

    // Many times what the backlog holds: only dropping the repeats leaves
    // room to read the preview.
    send(request.repeated(10 * IdeBacklog::MaxMessages) + preview("/w/config.xml"));
    while (m_ide->bytesToWrite() > 0)
        QVERIFY(m_ide->waitForBytesWritten(120000));
    // Everything was read while the GUI thread was busy: the reloads that
    // queued up behind the first one were dropped. Kept, they would fill the
    // backlog before the preview.
    QVERIFY(waitWhileGuiIsBusy(
        [this] { return m_handedPathBytes > 0 || m_handed >= IdeBacklog::MaxMessages; }));
    QCOMPARE(m_handed.load(), 2);

    QVERIFY(ideReceived(IdeChannelTexts::localPreviewResponse(QStringLiteral("/w/config.xml"))));
    QCOMPARE(m_panel->calls, acted + QStringList({"opening:1", "open:/w/config.xml", "front"}));
}

void tst_ChannelWrapper::readingWaitsWhileGuiIsBehind_data()
{
    QTest::addColumn<int>("pathSize");
    QTest::addColumn<int>("count");

    QTest::newRow("many small messages") << 16 << 3 * IdeBacklog::MaxMessages;
    QTest::newRow("few large messages") << 60000 << 3 * (IdeBacklog::MaxBytes / 60000);
}

void tst_ChannelWrapper::readingWaitsWhileGuiIsBehind()
{
    QFETCH(int, pathSize);
    QFETCH(int, count);

    countHanded();
    QVERIFY(connectWrapper());
    QVERIFY(ideReceived(IdeChannelTexts::connected()));

    QStringList paths;
    QByteArray requests;
    QByteArray responses;
    for (int i = 0; i < count; ++i) {
        paths << QString::number(i).rightJustified(pathSize, QLatin1Char('0'));
        requests += preview(paths.last().toUtf8());
        responses += IdeChannelTexts::localPreviewResponse(paths.last());
    }
    send(requests);

    // The GUI thread is busy: the channel takes what the backlog holds and
    // then leaves the rest to wait in the socket.
    QVERIFY(waitUntilSimulatorRests([] {
        QThread::msleep(5);
        return false;
    }));
    QVERIFY2(m_handed <= IdeBacklog::MaxMessages, QByteArray::number(m_handed.load()));
    QVERIFY2(m_handedPathBytes <= IdeBacklog::MaxBytes + pathSize, QByteArray::number(m_handedPathBytes.load()));
    QVERIFY(m_handed < count);

    // Once the GUI acts, the rest follows in order and nothing is lost.
    QVERIFY(ideReceived(responses));
    QCOMPARE(m_handed.load(), count);
    QStringList opened;
    for (const QString &call : qAsConst(m_panel->calls)) {
        if (call.startsWith(QLatin1String("open:")))
            opened << call.mid(5);
    }
    QCOMPARE(opened, paths);
}

void tst_ChannelWrapper::readingWaitsForIdeThatDoesNotRead()
{
    // The IDE's receive buffer is small and fixed, so the system does not
    // grow it: set on the listening socket, the accepted one has it from the
    // start.
    const int ideBufferAsked = 64 * 1024;
    QCOMPARE(::setsockopt(int(m_server->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &ideBufferAsked,
                          sizeof ideBufferAsked),
             0);
    QVERIFY(connectWrapper());
    QVERIFY(ideReceived(IdeChannelTexts::connected()));
    const qint64 ideBuffer = receiveBuffer(m_ide->socketDescriptor());
    QVERIFY(ideBuffer > 0);

    // The IDE stops reading: the answers fill the system's buffers of both
    // sockets, and then wait in the simulator.
    disconnect(m_ide, &QTcpSocket::readyRead, this, nullptr);
    m_ide->setReadBufferSize(1);
    const int pathSize = 16 * 1024;
    // The simulator's send buffer may grow to the system's maximum. Beyond
    // its unsent texts, the simulator holds the answers to what its backlog
    // holds, and to as many more that the GUI thread took while their
    // answers were still on their way to the channel's thread.
    const qint64 heldAtMost = systemBufferMax("/proc/sys/net/ipv4/tcp_wmem") + ideBuffer
                              + MerrowSimChannel::MaxUnsentBytes
                              + 2 * (IdeBacklog::MaxMessages + 1) * qint64(pathSize + 100);
    const int count = int(2 * heldAtMost / pathSize);
    QByteArray responses;
    responses.reserve(count * IdeChannelTexts::localPreviewResponse(QString(pathSize, QLatin1Char('0'))).size());
    for (int i = 0; i < count; ++i) {
        const QString path = QString::number(i).rightJustified(pathSize, QLatin1Char('0'));
        send(preview(path.toUtf8()));
        responses += IdeChannelTexts::localPreviewResponse(path);
    }

    // The simulator acts on the IDE's requests until their answers would
    // pile up; then it reads no more.
    int opened = 0;
    QVERIFY(waitUntilSimulatorRests([this, &opened] {
        QTest::qWait(20);
        const int more = int(m_panel->calls.count(QStringLiteral("front")));
        m_panel->calls.clear();
        opened += more;
        return more > 0;
    }));
    QVERIFY2(qint64(opened) * pathSize <= heldAtMost, QByteArray::number(opened));

    // The IDE reads again: every answer arrives, in order.
    QByteArray received;
    received.reserve(responses.size());
    connect(m_ide, &QTcpSocket::readyRead, this, [this, &received] { received += m_ide->readAll(); });
    m_ide->setReadBufferSize(0);
    received += m_ide->readAll();
    QTRY_VERIFY_WITH_TIMEOUT(received.size() >= responses.size(), 120000);
    disconnect(m_ide, &QTcpSocket::readyRead, this, nullptr);
    QCOMPARE(received.size(), responses.size());
    QVERIFY(received == responses);
}

void tst_ChannelWrapper::nothingReachesPanelOnceWrapperIsGone()
{
    countHanded();
    QVERIFY(connectWrapper());
    QVERIFY(ideReceived(IdeChannelTexts::connected()));
    send(simCore("reload") + preview("/w/config.xml"));
    QVERIFY(waitWhileGuiIsBusy([this] { return m_handed == 2; }));

    // The panel closes its channel (it is closing, or another IDE's port
    // came) while both requests wait for the GUI thread.
    m_wrapper.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_panel->calls, QStringList());
}

QTEST_GUILESS_MAIN(tst_ChannelWrapper)
#include "tst_channelwrapper.moc"
