#include "tests/workbench/FakeIdePanel.h"
#include "workbench/ChannelWrapper.h"
#include "workbench/IdeChannelTexts.h"
#include "workbench/IdeMessageReader.h"
#include "workbench/MerrowSimChannel.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

QByteArray simCore(const QByteArray &method, const QByteArray &params = "{}")
{
    return R"({"type":"SimCoreMessage","id":1,"method":")" + method + R"(","params":)" + params + "}\n";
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

private:
    // Connects a wrapper to the server and returns the IDE's end.
    QTcpSocket *connectWrapper();
    void send(const QByteArray &bytes);
    // Waits until the IDE has read exactly `texts`, one after the other.
    bool ideReceived(const QByteArray &texts);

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

QTEST_GUILESS_MAIN(tst_ChannelWrapper)
#include "tst_channelwrapper.moc"
