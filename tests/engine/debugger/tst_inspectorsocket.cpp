/*
 * Runs a real DebugAgent on loopback and connects QWebSocket clients to it, so that attaching,
 * relaying, closing and buffer accounting are checked from outside. attach() plays the browser,
 * while backendConnected() and backendSendResponse() on HttpServer play the engine's side, with
 * backendRequestReceived showing what would reach the engine. Each test works on the agent that
 * init() built with an app open. Whether backendConnected() is called before or after a browser
 * sends decides if messages pass at once or are held. Sockets, agent and spies depend on the event
 * loop, so results are mostly awaited with QTRY_ macros or a spy's wait().
 */
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/HttpServer.h"
#include "engine/debugger/InspectorSocket.h"
#include "engine/debugger/ServerLimits.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

#include <memory>

// The browser inspector's WebSocket on the debug HTTP server: who may
// attach, how its messages meet the page's engine connection, and how it
// is told that the page went.
class tst_InspectorSocket : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each data row, not just each function, so no row
    // sees another's attached browser or budget.
    void init();
    void cleanup();
    void whoMayAttach_data();
    void whoMayAttach();
    void newestBrowserTakesThePage();
    void messagesWaitForTheEngineConnection();
    void pageReplacedOrAppClosed_data();
    void pageReplacedOrAppClosed();
    void oversizedMessageEndsTheConnection();
    void heldMessagesCountAgainstTheServersBudget();
    void messagesTheEngineWorksOnCountAgainstTheBudget();

private:
    // A browser's socket to the inspector endpoint; null when the upgrade
    // was refused.
    std::unique_ptr<QWebSocket> attach(const QString &origin = QString(), const QString &host = QString(),
                                       const QString &path = QStringLiteral("/devtools/page/1"));
    // Usable once init() has made the agent. The _data functions run before init(), so they must
    // not call it.
    quint16 port() const { return m_agent->httpServer()->serverPort(); }

    QNetworkAccessManager *m_nam = nullptr;
    DebugAgent *m_agent = nullptr;
};

void tst_InspectorSocket::init()
{
    m_nam = new QNetworkAccessManager(this);
    m_agent = new DebugAgent(m_nam, 0, 0);
    QVERIFY(port() != 0);
    // An app has to be open for a browser to attach, so the tests start from that state and those
    // that need none reset it.
    m_agent->setOpenApp({QStringLiteral("App"), QStringLiteral("file:///apps/app/config.xml"), {}});
}

void tst_InspectorSocket::cleanup()
{
    // The agent was given the network manager's pointer, so it goes first and never outlives the
    // manager.
    delete m_agent;
    delete m_nam;
}

std::unique_ptr<QWebSocket> tst_InspectorSocket::attach(const QString &origin, const QString &host,
                                                        const QString &path)
{
    std::unique_ptr<QWebSocket> socket(new QWebSocket(origin));
    QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port()).arg(path)));
    if (!host.isEmpty())
        request.setRawHeader("Host", host.arg(port()).toLatin1());
    // The spy exists before open(), and it is what tells success from failure later: the loop
    // below quits in the same way for a connection, a refusal and a timeout.
    QSignalSpy connected(socket.get(), &QWebSocket::connected);
    // A nested loop instead of a blocking wait, because the agent was created on this thread and
    // its side of the handshake needs events handled too.
    QEventLoop loop;
    connect(socket.get(), &QWebSocket::connected, &loop, &QEventLoop::quit);
    connect(socket.get(), &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    // Having the loop as context object cancels the timer when attach() returns early, so it
    // cannot fire on a destroyed loop.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    socket->open(request);
    loop.exec();
    if (connected.isEmpty())
        return nullptr;
    return socket;
}

void tst_InspectorSocket::whoMayAttach_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("appOpen");
    QTest::addColumn<bool>("attached");

    const QString page = QStringLiteral("/devtools/page/1");
    QTest::newRow("a tool without origin") << QString() << QString() << page << true << true;
    QTest::newRow("our own interface") << QStringLiteral("http://127.0.0.1:%1") << QString() << page << true << true;
    QTest::newRow("by name") << QStringLiteral("http://localhost:%1") << QStringLiteral("localhost:%1") << page << true
                             << true;
    QTest::newRow("another site's page") << QStringLiteral("http://attacker.example") << QString() << page << true
                                         << false;
    // Same host as the server but port 1, so comparing host names alone would wrongly let this row
    // attach.
    QTest::newRow("our host on another port") << QStringLiteral("http://127.0.0.1:1") << QString() << page << true
                                              << false;
    QTest::newRow("another path") << QString() << QString() << QStringLiteral("/other") << true << false;
    QTest::newRow("no web app open") << QString() << QString() << page << false << false;
}

void tst_InspectorSocket::whoMayAttach()
{
    QFETCH(QString, origin);
    QFETCH(QString, host);
    QFETCH(QString, path);
    QFETCH(bool, appOpen);
    QFETCH(bool, attached);

    if (!appOpen)
        m_agent->setOpenApp(DebugApp());
    QSignalSpy attachedSpy(m_agent, &DebugAgent::browserInspectorAttached);
    // An origin without %1 comes out of arg() unchanged, which suits the rows with a fixed or
    // empty origin.
    const auto socket = attach(origin.arg(port()), host, path);
    QCOMPARE(bool(socket), attached);
    // The client's view, the server's state and the agent's signal must agree; a refused browser
    // must leave no trace in the latter two.
    QCOMPARE(m_agent->httpServer()->inspectorSocket()->isAttached(), attached);
    QCOMPARE(attachedSpy.size(), attached ? 1 : 0);
}

void tst_InspectorSocket::newestBrowserTakesThePage()
{
    HttpServer *server = m_agent->httpServer();
    server->backendConnected();
    const auto first = attach();
    QVERIFY(first);
    // The spies start after the first browser attached, so the counts below cover just the
    // takeover and what follows.
    QSignalSpy toEngine(server, &HttpServer::backendRequestReceived);
    QSignalSpy firstTold(first.get(), &QWebSocket::textMessageReceived);
    QSignalSpy firstClosed(first.get(), &QWebSocket::disconnected);
    QSignalSpy detached(m_agent, &DebugAgent::browserInspectorDetached);
    QSignalSpy attached(m_agent, &DebugAgent::browserInspectorAttached);

    // A second interface connects: it takes the page, and the first is told
    // why it has none. The page's engine client of the first goes first.
    const auto second = attach();
    QVERIFY(second);
    // Compared without waiting: the first browser's detach must already have been signalled when
    // the second's attach() returns.
    QCOMPARE(detached.size(), 1);
    QCOMPARE(attached.size(), 1);
    QTRY_COMPARE(firstClosed.size(), 1);
    QCOMPARE(int(first->closeCode()), int(InspectorSocket::ReplacedCode));
    // Exactly one message, and it must come before the close, since a closed socket could no
    // longer deliver the reason.
    QCOMPARE(firstTold.size(), 1);
    QVERIFY(firstTold.at(0).at(0).toString().contains(QStringLiteral("Another inspector took the web app")));

    // The second's messages reach the engine, and the engine's answers the
    // second; the first's going ends nothing of the second.
    QSignalSpy secondHears(second.get(), &QWebSocket::textMessageReceived);
    second->sendTextMessage(QStringLiteral("{\"id\":1,\"method\":\"Inspector.enable\"}"));
    QTRY_COMPARE(toEngine.size(), 1);
    server->backendSendResponse(QStringLiteral("{\"id\":1,\"result\":{}}"));
    QTRY_COMPARE(secondHears.size(), 1);
    QVERIFY(server->inspectorSocket()->isAttached());
    // The first socket has closed by now. Still one detach means its late disconnect was not
    // mistaken for the second browser's.
    QCOMPARE(detached.size(), 1);

    // A closed interface frees the page at once.
    second->close();
    // Two in total: one from the takeover and one from this close.
    QTRY_COMPARE(detached.size(), 2);
    QVERIFY(!server->inspectorSocket()->isAttached());
}

void tst_InspectorSocket::messagesWaitForTheEngineConnection()
{
    HttpServer *server = m_agent->httpServer();
    const auto browser = attach();
    QVERIFY(browser);
    QSignalSpy toEngine(server, &HttpServer::backendRequestReceived);
    QSignalSpy fromEngine(browser.get(), &QWebSocket::textMessageReceived);
    browser->sendTextMessage(QStringLiteral("{\"id\":1,\"method\":\"DOM.getDocument\"}"));
    browser->sendTextMessage(QStringLiteral("{\"id\":2,\"method\":\"Runtime.evaluate\"}"));
    // Absence can't be awaited with a QTRY_ macro, which would pass at once on an empty spy, so
    // the messages get a fixed time in which to arrive wrongly.
    QTest::qWait(100);
    QVERIFY(toEngine.isEmpty());

    // The back-end page announces its engine connection: the held messages
    // go, in order, and its answers reach the browser.
    server->backendConnected();
    QTRY_COMPARE(toEngine.size(), 2);
    // Finding id 2 at index 1 proves the order, as just two messages were held.
    QCOMPARE(toEngine.at(1).at(0).toString(), QStringLiteral("{\"id\":2,\"method\":\"Runtime.evaluate\"}"));
    server->backendSendResponse(QStringLiteral("{\"id\":1,\"result\":{}}"));
    QTRY_COMPARE(fromEngine.size(), 1);
    QCOMPARE(fromEngine.at(0).at(0).toString(), QStringLiteral("{\"id\":1,\"result\":{}}"));
    // Once the held messages are gone, later ones must pass straight through without another
    // backendConnected().
    browser->sendTextMessage(QStringLiteral("{\"id\":3}"));
    QTRY_COMPARE(toEngine.size(), 3);
}

void tst_InspectorSocket::pageReplacedOrAppClosed_data()
{
    QTest::addColumn<bool>("appClosed");
    QTest::addColumn<int>("code");
    QTest::newRow("new engine connection") << false << int(InspectorSocket::PageReplacedCode);
    QTest::newRow("app closed") << true << int(InspectorSocket::AppClosedCode);
}

void tst_InspectorSocket::pageReplacedOrAppClosed()
{
    QFETCH(bool, appClosed);
    QFETCH(int, code);

    HttpServer *server = m_agent->httpServer();
    server->backendConnected();
    const auto browser = attach();
    QVERIFY(browser);
    QSignalSpy toEngine(server, &HttpServer::backendRequestReceived);
    QSignalSpy told(browser.get(), &QWebSocket::textMessageReceived);
    QSignalSpy closed(browser.get(), &QWebSocket::disconnected);
    // A full round to the engine first, so that the page is in use when it goes away.
    browser->sendTextMessage(QStringLiteral("{\"id\":1,\"method\":\"Inspector.enable\"}"));
    QTRY_COMPARE(toEngine.size(), 1);

    // Either the default DebugApp stands for no open app, or a second backendConnected() replaces
    // the engine connection the browser was using.
    if (appClosed)
        m_agent->setOpenApp(DebugApp());
    else
        server->backendConnected();
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(int(browser->closeCode()), code);
    // The Inspector.detached event is the sole message: the engine was never made to answer, so
    // nothing else may arrive.
    QCOMPARE(told.size(), 1);
    QVERIFY(told.at(0).at(0).toString().startsWith(QStringLiteral("{\"method\":\"Inspector.detached\"")));
    QTRY_VERIFY(!server->inspectorSocket()->isAttached());
}

void tst_InspectorSocket::oversizedMessageEndsTheConnection()
{
    HttpServer *server = m_agent->httpServer();
    server->backendConnected();
    const auto browser = attach();
    QVERIFY(browser);
    QSignalSpy toEngine(server, &HttpServer::backendRequestReceived);
    QSignalSpy closed(browser.get(), &QWebSocket::disconnected);
    // One byte over the limit, since each 'x' is a single byte in UTF-8. The engine connection is
    // up, so an empty toEngine means the message was refused and not merely held.
    browser->sendTextMessage(QString(InspectorSocket::MaxMessageBytes + 1, QLatin1Char('x')));
    QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 10000);
    QVERIFY(toEngine.isEmpty());
    QTRY_VERIFY(!server->inspectorSocket()->isAttached());
}

void tst_InspectorSocket::heldMessagesCountAgainstTheServersBudget()
{
    // A reference to the server's own budget, so the assignment replaces the limit in place. It
    // comes before attach() so that the browser's messages meet the small limit.
    BufferBudget &budget = m_agent->httpServer()->limits().budget;
    budget = BufferBudget(4 * 1024 * 1024);
    auto browser = attach(QStringLiteral("http://127.0.0.1:%1").arg(port()));
    QVERIFY(browser);
    // No engine connection takes them: they are held, and counted.
    QSignalSpy closed(browser.get(), &QWebSocket::disconnected);
    // 524288 characters are 512 KiB on the wire but 1 MiB as 16-bit QChars. Five make 2.5 MiB or 5
    // MiB, so they pass the 4 MiB budget when counted by their size in memory.
    const QString message(512 * 1024, QLatin1Char('m'));
    for (int i = 0; i < 5; ++i)
        browser->sendTextMessage(message);
    QVERIFY(closed.wait(20000));
    // Dropping the browser must give back all it held, or the shared budget would shrink with each
    // such connection.
    QTRY_COMPARE(budget.used(), 0);
    QVERIFY(!m_agent->httpServer()->inspectorSocket()->isAttached());
}

void tst_InspectorSocket::messagesTheEngineWorksOnCountAgainstTheBudget()
{
    HttpServer *server = m_agent->httpServer();
    BufferBudget &budget = server->limits().budget;
    server->backendConnected();
    auto browser = attach(QStringLiteral("http://127.0.0.1:%1").arg(port()));
    QVERIFY(browser);
    QSignalSpy toEngine(server, &HttpServer::backendRequestReceived);
    QSignalSpy closed(browser.get(), &QWebSocket::disconnected);
    const auto request = [](int id) {
        // The 100 characters taken off leave room for the JSON around the expression: that is 65
        // characters with a three-digit id, so a request stays just under half of MaxMessageBytes.
        return QStringLiteral("{\"id\":%1,\"method\":\"Runtime.evaluate\",\"params\":{\"expression\":\"%2\"}}")
            .arg(id)
            .arg(QString(InspectorSocket::MaxMessageBytes / 2 - 100, QLatin1Char('1')));
    };

    // Requests the engine has answered weigh nothing.
    for (int id = 1; id <= 40; ++id) {
        browser->sendTextMessage(request(id));
        QTRY_COMPARE(toEngine.size(), id);
        // The id comes last, behind nested objects, so matching an answer to its request can't
        // depend on the id leading the text.
        server->backendSendResponse(QStringLiteral("{\"result\":{\"result\":{\"type\":\"number\"}},\"id\":%1}").arg(id));
    }
    QTRY_COMPARE(budget.used(), 0);
    QCOMPARE(closed.size(), 0);

    // The engine works on them: each counts until its answer goes, and a
    // browser that would pass the budget is detached before its request
    // reaches the engine.
    toEngine.clear();
    // How many unanswered requests the budget holds at two bytes a character. With a limit of 4
    // MiB and a maximum of 1 MiB, for example, 4 MiB / (512 Ki * 2) gives 4. The qint64 casts keep
    // the product from overflowing int.
    const int fit = int(budget.limit() / (qint64(InspectorSocket::MaxMessageBytes / 2) * qint64(sizeof(QChar))));
    // Ids start at 100 to stay clear of the answered 1 to 40, and up to four requests more than
    // fit are sent to force the detach.
    for (int id = 100; id < 100 + fit + 4 && closed.isEmpty(); ++id) {
        browser->sendTextMessage(request(id));
        // Flushing and running events for each request lets the server count it, and lets the loop
        // notice a close and stop.
        browser->flush();
        QTest::qWait(10);
    }
    // wait() reports just a signal emitted while it waits; the second operand covers a close the
    // loop already saw.
    QVERIFY(closed.wait(20000) || !closed.isEmpty());
    // toEngine was cleared before this batch, so its size is the number let through, and the
    // request that broke the budget must not be among them.
    QVERIFY2(toEngine.size() <= fit, qPrintable(QString::number(toEngine.size())));
    QTRY_COMPARE(budget.used(), 0);
    QVERIFY(!server->inspectorSocket()->isAttached());
}

// Builds a main() with QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_InspectorSocket)
#include "tst_inspectorsocket.moc"
