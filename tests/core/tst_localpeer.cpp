#include "core/LocalPeer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <memory>
#include <vector>

namespace {

QByteArray frame(const QByteArray &payload)
{
    QByteArray length(4, '\0');
    qToBigEndian(quint32(payload.size()), length.data());
    return length + payload;
}

QString uniqueId()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(8);
}

} // namespace

class tst_LocalPeer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstPeerListens();
    void messageIsAcknowledged();
    void malformedMessagesAreDropped_data();
    void malformedMessagesAreDropped();
    void staleSocketIsReplaced();
    void lockFileLeftByCrashIsTaken();
    void handOverTellsTheAnswer_data();
    void handOverTellsTheAnswer();
    void handOverWaitsForTheResult_data();
    void handOverWaitsForTheResult();
    void silentInstanceIsNoAnswer();
    void laterPeerWaitsForOneStillStarting();
    void idleConnectionsMakeRoomForNewOnes();
    void lastDescriptorsAreNotSpentOnConnections_data();
    void lastDescriptorsAreNotSpentOnConnections();
    void busyInstanceIsToldSo();
    void requestsTakenMeanwhileWaitTheirTurn();
    void senderThatGivesUpWithdrawsItsWaitingRequest();

private:
    // A socket's path has a small size limit, which a temporary folder deep
    // inside the build tree could pass.
    QTemporaryDir m_shortTemp{QStringLiteral("/tmp/kpeer-XXXXXX")};
};

void tst_LocalPeer::initTestCase()
{
    QVERIFY(m_shortTemp.isValid());
    qputenv("TMPDIR", QFile::encodeName(m_shortTemp.path()));
}

void tst_LocalPeer::firstPeerListens()
{
    LocalPeer peer(uniqueId());
    QVERIFY(!peer.isClient());
    QVERIFY(!peer.isClient());
    // The socket sits in the user's private temporary folder.
    QVERIFY(QFileInfo(QFileInfo(peer.serverName()).absolutePath()).permissions()
            == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                | QFile::ExeUser));
    // A second peer of the same name, as a later instance would see it.
    LocalPeer later(QFileInfo(peer.serverName()).completeBaseName());
    QCOMPARE(later.serverName(), peer.serverName());
    QVERIFY(later.isClient());
}

void tst_LocalPeer::messageIsAcknowledged()
{
    LocalPeer peer(uniqueId());
    QVERIFY(!peer.isClient());
    QSignalSpy received(&peer, &LocalPeer::messageReceived);

    QLocalSocket client;
    client.connectToServer(peer.serverName());
    QVERIFY(client.waitForConnected(2000));
    const QString text = QStringLiteral("1,/apps/ä/config.xml,-1,0,-1,-1,-1,-1,-1,0,0,,0,-1");
    const QByteArray bytes = frame(text.toUtf8());
    // In two pieces, as a slow sender would.
    client.write(bytes.left(3));
    QVERIFY(client.waitForBytesWritten(2000));
    QCoreApplication::processEvents();
    client.write(bytes.mid(3));
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), text);
    QVERIFY(client.bytesAvailable() > 0 || client.waitForReadyRead(2000));
    QCOMPARE(client.read(1), QByteArray("\x06"));
}

void tst_LocalPeer::malformedMessagesAreDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("length over the limit") << frame(QByteArray(LocalPeer::maxMessageSize() + 1, 'x'));
    QTest::newRow("announced length far too large") << QByteArray("\xff\xff\xff\xff", 4) + "abc";
    QTest::newRow("more bytes than announced") << frame("abc") + "trailing";
}

void tst_LocalPeer::malformedMessagesAreDropped()
{
    QFETCH(QByteArray, bytes);

    LocalPeer peer(uniqueId());
    QVERIFY(!peer.isClient());
    QSignalSpy received(&peer, &LocalPeer::messageReceived);

    QLocalSocket client;
    client.connectToServer(peer.serverName());
    QVERIFY(client.waitForConnected(2000));
    client.write(bytes);
    client.flush();
    QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(received.count(), 0);

    // The peer still serves the next sender.
    QLocalSocket next;
    next.connectToServer(peer.serverName());
    QVERIFY(next.waitForConnected(2000));
    next.write(frame("ok"));
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("ok"));
}

void tst_LocalPeer::staleSocketIsReplaced()
{
    const QString id = uniqueId();
    QString name;
    {
        LocalPeer probe(id);
        name = probe.serverName();
    }
    // A socket file that nobody serves, as a crashed instance leaves it.
    {
        QLocalServer crashed;
        QVERIFY(crashed.listen(name));
        crashed.close();
        QFile placeholder(name);
        if (!placeholder.exists()) {
            QVERIFY(placeholder.open(QIODevice::WriteOnly));
            placeholder.close();
        }
    }
    LocalPeer peer(id);
    QVERIFY(!peer.isClient());
    QLocalSocket client;
    client.connectToServer(name);
    QVERIFY(client.waitForConnected(2000));
}

void tst_LocalPeer::lockFileLeftByCrashIsTaken()
{
    const QString id = uniqueId();
    QString name;
    {
        LocalPeer probe(id);
        name = probe.serverName();
    }
    // A crashed instance's lock file, naming a process that is alive now
    // (as a reused process number would): only a held lock counts.
    QFile lock(name + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    QVERIFY(lock.write("1\nkordane\nhost\n") > 0);
    lock.close();
    LocalPeer peer(id);
    QVERIFY(!peer.isClient());
    LocalPeer later(id);
    QVERIFY(later.isClient());
}

void tst_LocalPeer::handOverTellsTheAnswer_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("expected");

    QTest::newRow("taken") << QString() << int(LocalPeer::HandOver::Taken);
    QTest::newRow("refused") << QStringLiteral("a dialog is open, ä\nsecond line") << int(LocalPeer::HandOver::Refused);
}

void tst_LocalPeer::handOverTellsTheAnswer()
{
    QFETCH(QString, refusal);
    QFETCH(int, expected);

    // The running instance is a real process of its own: this one.
    const QString id = uniqueId();
    LocalPeer running(id);
    QVERIFY(!running.isClient());
    QStringList checked;
    running.setMessageCheck([&](const QString &message) {
        checked.append(message);
        return refusal;
    });
    QSignalSpy received(&running, &LocalPeer::messageReceived);
    QSignalSpy refused(&running, &LocalPeer::messageRefused);

    QProcess later;
    later.setProcessChannelMode(QProcess::SeparateChannels);
    later.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--send"), id, QStringLiteral("/a,b/\n/config.xml")});
    QTRY_VERIFY_WITH_TIMEOUT(later.state() == QProcess::NotRunning, 120000);
    QCOMPARE(later.exitCode(), expected);
    QCOMPARE(QString::fromUtf8(later.readAllStandardOutput()), refusal);
    QCOMPARE(checked, QStringList{QStringLiteral("/a,b/\n/config.xml")});
    // A refused message is not acted on; the running instance hears why, to tell its user.
    QCOMPARE(received.count(), refusal.isEmpty() ? 1 : 0);
    QCOMPARE(refused.count(), refusal.isEmpty() ? 0 : 1);
}

void tst_LocalPeer::handOverWaitsForTheResult_data()
{
    // 0: answered before the handler returns; -1: never answered.
    QTest::addColumn<int>("answerAfterMs");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("resultTimeoutMs");
    QTest::addColumn<int>("expected");

    QTest::newRow("done") << 0 << QString() << 60000 << int(LocalPeer::HandOver::Taken);
    QTest::newRow("failed") << 0 << QStringLiteral("line 5: mismatch, ä") << 60000 << int(LocalPeer::HandOver::Failed);
    QTest::newRow("held, then done") << 300 << QString() << 60000 << int(LocalPeer::HandOver::Taken);
    QTest::newRow("held, then failed") << 300 << QStringLiteral("gone") << 60000 << int(LocalPeer::HandOver::Failed);
    // Longer than a sender is given to finish its message: the wait for
    // the result is not cut off with it.
    QTest::newRow("done after the message time-out")
        << LocalPeer::receiveTimeout() + 500 << QString() << 60000 << int(LocalPeer::HandOver::Taken);
    QTest::newRow("held past the bound") << -1 << QString() << 500 << int(LocalPeer::HandOver::NoResult);
}

void tst_LocalPeer::handOverWaitsForTheResult()
{
    QFETCH(int, answerAfterMs);
    QFETCH(QString, failure);
    QFETCH(int, resultTimeoutMs);
    QFETCH(int, expected);

    const QString id = uniqueId();
    LocalPeer running(id);
    QVERIFY(!running.isClient());
    QStringList handled;
    running.setMessageHandler([&](const QString &message, LocalPeer::Answer answer) {
        handled << message;
        if (answerAfterMs == 0)
            answer(failure);
        else if (answerAfterMs > 0)
            QTimer::singleShot(answerAfterMs, &running, [answer, failure] { answer(failure); });
    });

    QProcess later;
    later.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--send"), id, QStringLiteral("open this"), QString::number(resultTimeoutMs)});
    QTRY_VERIFY_WITH_TIMEOUT(later.state() == QProcess::NotRunning, 120000);
    QCOMPARE(later.exitCode(), expected);
    QCOMPARE(QString::fromUtf8(later.readAllStandardOutput()), failure);
    QCOMPARE(handled, QStringList{QStringLiteral("open this")});
    // A request the handler held for later: the sender heard that it waits.
    QCOMPARE(later.readAllStandardError(), QByteArray(answerAfterMs != 0 ? "waits\n" : ""));
}

void tst_LocalPeer::silentInstanceIsNoAnswer()
{
    const QString id = uniqueId();
    LocalPeer running(id);
    QVERIFY(!running.isClient());
    // Its event loop never runs while the later one waits: it is stuck.
    LocalPeer later(id);
    QCOMPARE(later.handOver(QStringLiteral("x"), 300), LocalPeer::HandOver::NoAnswer);
    // Nothing took the running instance's name.
    QLocalSocket client;
    client.connectToServer(running.serverName());
    QVERIFY(client.waitForConnected(2000));
}

void tst_LocalPeer::laterPeerWaitsForOneStillStarting()
{
    const QString id = uniqueId();
    LocalPeer running(id);
    QVERIFY(!running.isClient());
    // It holds the lock but has not listened yet, as right after start.
    QLocalServer::removeServer(running.serverName());
    LocalPeer later(id);
    QCOMPARE(later.handOver(QStringLiteral("x"), 300), LocalPeer::HandOver::NoAnswer);
    QVERIFY(!QFile::exists(running.serverName()));
}

void tst_LocalPeer::idleConnectionsMakeRoomForNewOnes()
{
    LocalPeer peer(uniqueId());
    QVERIFY(!peer.isClient());
    QSignalSpy received(&peer, &LocalPeer::messageReceived);

    // Local clients that connect and never send, more than the peer holds.
    const int extra = 4;
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < LocalPeer::maxConnections() + extra; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(peer.serverName());
        QVERIFY(idle.back()->waitForConnected(2000));
    }
    const auto closed = [&idle]() {
        QList<int> indexes;
        for (int i = 0; i < int(idle.size()); ++i) {
            if (idle[i]->state() == QLocalSocket::UnconnectedState)
                indexes.append(i);
        }
        return indexes;
    };
    // The peer keeps only its limit, closing the ones that waited longest,
    // long before their time-out, and telling them why.
    QTRY_COMPARE(closed(), (QList<int>{0, 1, 2, 3}));
    for (int i = 0; i < extra; ++i)
        QCOMPARE(idle[i]->readAll(), QByteArray("\x1a"));

    // A later instance still gets through: its message is taken.
    QLocalSocket later;
    later.connectToServer(peer.serverName());
    QVERIFY(later.waitForConnected(2000));
    later.write(frame("late"));
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("late"));
    QVERIFY(later.bytesAvailable() > 0 || later.waitForReadyRead(2000));
    QCOMPARE(later.read(1), QByteArray("\x06"));
    QTRY_COMPARE(closed(), (QList<int>{0, 1, 2, 3, 4}));
}

void tst_LocalPeer::lastDescriptorsAreNotSpentOnConnections_data()
{
    QTest::addColumn<int>("spare");
    QTest::newRow("fewer than the reserve left") << LocalPeer::reservedDescriptors() / 2;
    QTest::newRow("none left") << 0;
}

void tst_LocalPeer::lastDescriptorsAreNotSpentOnConnections()
{
    QFETCH(int, spare);
    LocalPeer peer(uniqueId());
    QVERIFY(!peer.isClient());
    QSignalSpy received(&peer, &LocalPeer::messageReceived);

    // The client's own socket, then the process is left `spare` descriptors.
    QLocalSocket client;
    client.connectToServer(peer.serverName());
    QVERIFY(client.waitForConnected(2000));
    client.write(frame("in the reserve"));
    QVERIFY(client.waitForBytesWritten(2000));
    const int open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size() - 1;
    rlimit original {};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit lowered = original;
    lowered.rlim_cur = rlim_t(open + spare);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // Descriptors freed earlier leave gaps below the limit: filled, so that
    // none is left indeed.
    QList<int> filling;
    for (int descriptor; spare == 0 && (descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        filling.append(descriptor);

    // Turned away at once, told that the instance is busy; the peer goes on.
    QDeadlineTimer deadline(10000);
    while (client.bytesAvailable() == 0 && !deadline.hasExpired())
        QTest::qWait(10);
    for (int descriptor : qAsConst(filling))
        ::close(descriptor);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &original), 0);
    QVERIFY(client.bytesAvailable() > 0);
    QCOMPARE(client.read(1), QByteArray("\x1a"));
    QCOMPARE(received.count(), 0);

    QLocalSocket later;
    later.connectToServer(peer.serverName());
    QVERIFY(later.waitForConnected(2000));
    later.write(frame("late"));
    QTRY_COMPARE(received.count(), 1);
    QVERIFY(later.bytesAvailable() > 0 || later.waitForReadyRead(2000));
    QCOMPARE(later.read(1), QByteArray("\x06"));
}

void tst_LocalPeer::busyInstanceIsToldSo()
{
    // A running instance full of connections, as the peer above: it answers
    // the busy byte at once and closes, whether the message came or not.
    const QString id = uniqueId();
    LocalPeer lockHolder(id);
    QVERIFY(!lockHolder.isClient());
    QLocalServer::removeServer(lockHolder.serverName());
    QLocalServer full;
    QVERIFY(full.listen(lockHolder.serverName()));
    connect(&full, &QLocalServer::newConnection, &full, [&full] {
        while (QLocalSocket *connection = full.nextPendingConnection()) {
            connection->putChar('\x1a');
            connection->flush();
            connection->abort();
            connection->deleteLater();
        }
    });

    QProcess later;
    later.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--send"), id, QStringLiteral("open this")});
    QTRY_VERIFY_WITH_TIMEOUT(later.state() == QProcess::NotRunning, 120000);
    QCOMPARE(later.exitCode(), int(LocalPeer::HandOver::Busy));
}

void tst_LocalPeer::requestsTakenMeanwhileWaitTheirTurn()
{
    const QString id = uniqueId();
    LocalPeer running(id);
    QVERIFY(!running.isClient());
    QSignalSpy received(&running, &LocalPeer::messageReceived);
    QStringList handled;
    int depth = 0;
    QProcess second;
    running.setMessageHandler([&](const QString &message, LocalPeer::Answer answer) {
        handled << QStringLiteral("%1 at depth %2").arg(message).arg(depth);
        ++depth;
        if (message == QLatin1String("first")) {
            // A request that runs long and turns the event loop meanwhile,
            // as opening an app does; another later instance comes.
            second.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--send"), id, QStringLiteral("second"), QStringLiteral("60000")});
            QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 120000);
            QTest::qWait(200);
        }
        answer(QString());
        --depth;
    });

    QProcess first;
    first.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--send"), id, QStringLiteral("first"), QStringLiteral("60000")});
    QTRY_VERIFY_WITH_TIMEOUT(first.state() == QProcess::NotRunning && second.state() == QProcess::NotRunning
                                 && handled.size() == 2,
                             120000);
    // The second was answered at once and told that it waits; its request
    // ran once the first had ended, not inside it.
    QCOMPARE(handled, (QStringList{QStringLiteral("first at depth 0"), QStringLiteral("second at depth 0")}));
    QCOMPARE(first.exitCode(), int(LocalPeer::HandOver::Taken));
    QCOMPARE(first.readAllStandardError(), QByteArray());
    QCOMPARE(second.exitCode(), int(LocalPeer::HandOver::Taken));
    QCOMPARE(second.readAllStandardError(), QByteArray("waits\n"));
}

void tst_LocalPeer::senderThatGivesUpWithdrawsItsWaitingRequest()
{
    const QString id = uniqueId();
    LocalPeer running(id);
    QVERIFY(!running.isClient());
    QStringList handled;
    QProcess second;
    running.setMessageHandler([&](const QString &message, LocalPeer::Answer answer) {
        handled << message;
        if (message == QLatin1String("first")) {
            // The second comes while the first runs, and gives up before it ends.
            second.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--send"), id, QStringLiteral("second"), QStringLiteral("300")});
            QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 120000);
        }
        answer(QString());
    });

    QProcess first;
    first.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--send"), id, QStringLiteral("first"), QStringLiteral("60000")});
    QTRY_VERIFY_WITH_TIMEOUT(first.state() == QProcess::NotRunning, 120000);
    QCOMPARE(first.exitCode(), int(LocalPeer::HandOver::Taken));
    QCOMPARE(second.exitCode(), int(LocalPeer::HandOver::NoResult));
    QCOMPARE(second.readAllStandardError(), QByteArray("waits\n"));
    // What the second asked for is not done behind its back: the next
    // request runs after the first.
    QProcess third;
    third.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--send"), id, QStringLiteral("third"), QStringLiteral("60000")});
    QTRY_VERIFY_WITH_TIMEOUT(third.state() == QProcess::NotRunning, 120000);
    QCOMPARE(third.exitCode(), int(LocalPeer::HandOver::Taken));
    QCOMPARE(handled, (QStringList{QStringLiteral("first"), QStringLiteral("third")}));
}

namespace {

// A later instance: hands argv[3] to the peer named argv[2] and exits with
// the answer, printing a refusal's reason, and "waits" on standard error
// when told that the request waits.
int sendAsLaterInstance(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    LocalPeer later(QString::fromUtf8(argv[2]));
    QString reason;
    const int resultTimeout = argc > 4 ? QString::fromUtf8(argv[4]).toInt() : 0;
    const LocalPeer::HandOver answer = later.handOver(QString::fromUtf8(argv[3]), 60000, &reason, resultTimeout,
                                                      [] { std::fputs("waits\n", stderr); });
    std::fputs(reason.toUtf8().constData(), stdout);
    return int(answer);
}

} // namespace

int main(int argc, char *argv[])
{
    if ((argc == 4 || argc == 5) && qstrcmp(argv[1], "--send") == 0)
        return sendAsLaterInstance(argc, argv);
    QCoreApplication app(argc, argv);
    tst_LocalPeer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_localpeer.moc"
