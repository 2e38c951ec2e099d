/*
 * Drives one publisher object from JavaScript and checks which page functions are called, in what
 * order and with what data. The publisher and the provider behind it live for the whole run, while
 * each test gets a fresh page, so init() attaches the publisher to the new frame and cleanup()
 * detaches it before the page is deleted. Page functions write what they receive to a global array
 * that calls() reads back. Listeners in C++ are stood in for by connections to the provider's
 * triggered signal, and these must be undone within the test that made them.
 */
#include "runtime/PublishAndSubscribe.h"
#include "runtime/PublishAndSubscribeProvider.h"

#include "core/Constants.h"
#include "core/StorageManager.h"

#include <QSignalSpy>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

// The topic bus driven from page script: pages subscribe by naming a global
// function and publish with trigger().
class tst_PublishAndSubscribe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void deliversMapsToSubscribedFunctions();
    void repeatedSubscriptionIsRefused();
    void oneFunctionOnTwoTopics();
    void unSubscribeRemovesOnlyThatSubscription();
    void callbacksMayChangeSubscriptions();
    void callbackMayPublishAgain();
    void missingCallbackDoesNotStopOthers();
    void pluginEventsGoToTheirTopic_data();
    void pluginEventsGoToTheirTopic();
    void windowsHearAfterPagesAndWithoutFrames();
    void newFrameDropsSubscriptions();

private:
    QVariant js(const QString &script);
    QStringList calls();

    // Owned here; created by init() and deleted by cleanup(), so it is null between tests.
    QWebPage *m_page = nullptr;
    // Shared by the tests; its subscriptions are emptied by the setFrame() call in init().
    PublishAndSubscribe *m_publisher = nullptr;
};

void tst_PublishAndSubscribe::initTestCase()
{
    // The plug-in port of this process listens on a port the system picks.
    QVERIFY(StorageManager::instance());
    QVERIFY(StorageManager::instance()->set(QString(gSettingsGroup), QStringLiteral("brinpluginport"),
                                            QStringLiteral("0")));
    m_publisher = PublishAndSubscribeProvider::instance()->createPublisher();
}

void tst_PublishAndSubscribe::init()
{
    // The callbacks must be globals of the page, since subscriptions name them by string. Calling
    // record('first') returns a function that adds "first:" and the map as JSON to the array, so
    // one string shows both who was called and with what.
    m_page = new QWebPage;
    m_page->mainFrame()->setHtml(QStringLiteral(
        "<html><body><script>"
        "var calls = [];"
        "function record(tag) { return function (map) { calls.push(tag + ':' + JSON.stringify(map)); }; }"
        "var first = record('first'), second = record('second'), third = record('third');"
        "</script></body></html>"));
    m_publisher->setFrame(m_page->mainFrame());
    // The object is added after setHtml() because loading a document clears the window objects
    // added before it.
    m_page->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("PublishAndSubscribe"), m_publisher);
}

void tst_PublishAndSubscribe::cleanup()
{
    // Comes before the delete so that the longer-lived publisher does not keep the frame of a
    // deleted page.
    m_publisher->setFrame(nullptr);
    delete m_page;
    m_page = nullptr;
}

// Returns the value of the script's last expression, which is how the tests read the result of
// subscribe().
QVariant tst_PublishAndSubscribe::js(const QString &script)
{
    return m_page->mainFrame()->evaluateJavaScript(script);
}

QStringList tst_PublishAndSubscribe::calls()
{
    return js(QStringLiteral("calls")).toStringList();
}

void tst_PublishAndSubscribe::deliversMapsToSubscribedFunctions()
{
    QVERIFY(js(QStringLiteral("PublishAndSubscribe.subscribe('com.orvel.SAPI.events', 'first')")).toBool());
    // The second topic differs from the subscribed one just in the case of one letter, and must
    // reach nobody: topics are compared exactly.
    js(QStringLiteral("PublishAndSubscribe.trigger('com.orvel.SAPI.events', "
                      "{id: 'location-changed', data: {Latitude: '12.9', Longitude: '77.5'}});"
                      "PublishAndSubscribe.trigger('com.orvel.SAPI.Events', {id: 'other case'});"));
    // The script wrote id before data, but the object passes through a map sorted by key, so data
    // comes first in the JSON.
    QCOMPARE(calls(), QStringList{QStringLiteral(
                          "first:{\"data\":{\"Latitude\":\"12.9\",\"Longitude\":\"77.5\"},\"id\":\"location-changed\"}")});
    // Still the first message: the later one, which had no subscriber here, did not replace the
    // stored data.
    QCOMPARE(m_publisher->getData().toMap().value(QStringLiteral("id")).toString(), QStringLiteral("location-changed"));
}

void tst_PublishAndSubscribe::repeatedSubscriptionIsRefused()
{
    QVERIFY(js(QStringLiteral("PublishAndSubscribe.subscribe('topic', 'first')")).toBool());
    // The refusal is told by the return value false, and the single call below shows that no
    // second entry was made.
    QVERIFY(!js(QStringLiteral("PublishAndSubscribe.subscribe('topic', 'first')")).toBool());
    js(QStringLiteral("PublishAndSubscribe.trigger('topic', {n: 1});"));
    QCOMPARE(calls(), QStringList{QStringLiteral("first:{\"n\":1}")});
}

void tst_PublishAndSubscribe::oneFunctionOnTwoTopics()
{
    // The refusal of repeats goes by topic and function together, so the same function may stand
    // under two topics and is called once for each.
    js(QStringLiteral("PublishAndSubscribe.subscribe('a', 'first'); PublishAndSubscribe.subscribe('b', 'first');"
                      "PublishAndSubscribe.trigger('a', {t: 'a'}); PublishAndSubscribe.trigger('b', {t: 'b'});"));
    QCOMPARE(calls(), (QStringList{QStringLiteral("first:{\"t\":\"a\"}"), QStringLiteral("first:{\"t\":\"b\"}")}));
}

void tst_PublishAndSubscribe::unSubscribeRemovesOnlyThatSubscription()
{
    // Removing a name that was never subscribed has to leave the topic's other entry, second, in
    // place.
    js(QStringLiteral("PublishAndSubscribe.subscribe('a', 'first'); PublishAndSubscribe.subscribe('a', 'second');"
                      "PublishAndSubscribe.unSubscribe('a', 'first'); PublishAndSubscribe.unSubscribe('a', 'nobody');"
                      "PublishAndSubscribe.trigger('a', {});"));
    QCOMPARE(calls(), QStringList{QStringLiteral("second:{}")});
}

void tst_PublishAndSubscribe::callbacksMayChangeSubscriptions()
{
    // The first callback removes itself and the second, and adds the third:
    // the second is not called any more, the third only from the next message on.
    js(QStringLiteral("function changer(map) {"
                      "  calls.push('changer');"
                      "  PublishAndSubscribe.unSubscribe('a', 'changer');"
                      "  PublishAndSubscribe.unSubscribe('a', 'second');"
                      "  PublishAndSubscribe.subscribe('a', 'third');"
                      "}"
                      "PublishAndSubscribe.subscribe('a', 'changer');"
                      "PublishAndSubscribe.subscribe('a', 'second');"
                      "PublishAndSubscribe.trigger('a', {n: 1});"
                      "PublishAndSubscribe.trigger('a', {n: 2});"));
    QCOMPARE(calls(), (QStringList{QStringLiteral("changer"), QStringLiteral("third:{\"n\":2}")}));

    // Dropping every subscription from inside a callback ends the delivery.
    js(QStringLiteral("calls = [];"
                      "PublishAndSubscribe.subscribe('b', 'first');"
                      "PublishAndSubscribe.subscribe('b', 'second');"
                      "PublishAndSubscribe.subscribe('b', 'third');"));
    // Clears the subscriptions from C++ while a delivery is still under way. The connection must
    // be cut again below, because its receiver, the test object, lives on and would go on emptying
    // the subscriptions in later tests.
    connect(PublishAndSubscribeProvider::instance(), &PublishAndSubscribeProvider::triggered, this,
            [this](const QString &, const QVariant &) { m_publisher->clearSubscribers(); });
    // The old entries are removed first so that dropAll is first in line for topic b. While it
    // runs it publishes on c, which has no subscriber; the provider's signal for c then clears the
    // list, and second, still waiting for the message on b, must not be called.
    js(QStringLiteral("function dropAll(map) { calls.push('dropAll'); PublishAndSubscribe.trigger('c', {}); }"
                      "PublishAndSubscribe.unSubscribe('b', 'first');"
                      "PublishAndSubscribe.unSubscribe('b', 'second');"
                      "PublishAndSubscribe.unSubscribe('b', 'third');"
                      "PublishAndSubscribe.subscribe('b', 'dropAll');"
                      "PublishAndSubscribe.subscribe('b', 'second');"
                      "PublishAndSubscribe.trigger('b', {});"));
    disconnect(PublishAndSubscribeProvider::instance(), &PublishAndSubscribeProvider::triggered, this, nullptr);
    QCOMPARE(calls(), QStringList{QStringLiteral("dropAll")});
}

void tst_PublishAndSubscribe::callbackMayPublishAgain()
{
    // The order of subscribing on topic a matters: relay must come before second, so that the
    // nested message on b runs in the middle of the outer delivery.
    js(QStringLiteral("function relay(map) { calls.push('relay'); PublishAndSubscribe.trigger('b', {from: 'relay'}); }"
                      "PublishAndSubscribe.subscribe('a', 'relay');"
                      "PublishAndSubscribe.subscribe('b', 'first');"
                      "PublishAndSubscribe.subscribe('a', 'second');"
                      "PublishAndSubscribe.trigger('a', {from: 'page'});"));
    // The nested message is delivered at once; the second subscriber of the
    // outer message still gets the outer value.
    QCOMPARE(calls(), (QStringList{QStringLiteral("relay"), QStringLiteral("first:{\"from\":\"relay\"}"),
                                   QStringLiteral("second:{\"from\":\"page\"}")}));
}

void tst_PublishAndSubscribe::missingCallbackDoesNotStopOthers()
{
    // The two bad entries are subscribed before the good one, so the last call happens only if
    // delivery goes on past both an unknown name and an exception.
    js(QStringLiteral("function thrower(map) { throw new Error('no'); }"
                      "PublishAndSubscribe.subscribe('a', 'doesNotExist');"
                      "PublishAndSubscribe.subscribe('a', 'thrower');"
                      "PublishAndSubscribe.subscribe('a', 'first');"
                      "PublishAndSubscribe.trigger('a', {ok: true});"));
    QCOMPARE(calls(), QStringList{QStringLiteral("first:{\"ok\":true}")});
}

// Just the exact id "Vibration" selects the vibration topic. Another case, a trailing line end or
// no id at all leads to the general topic.
void tst_PublishAndSubscribe::pluginEventsGoToTheirTopic_data()
{
    QTest::addColumn<QVariantMap>("event");
    QTest::addColumn<QString>("topic");

    QTest::newRow("vibration") << QVariantMap{{QStringLiteral("id"), QStringLiteral("Vibration")},
                                              {QStringLiteral("duration"), QStringLiteral("500")}}
                               << QStringLiteral("com.orvel.SAPI.events.vibration");
    QTest::newRow("battery") << QVariantMap{{QStringLiteral("id"), QStringLiteral("battery")},
                                            {QStringLiteral("level"), QStringLiteral("20")}}
                             << QStringLiteral("com.orvel.SAPI.events");
    // Text sent with a line end arrives in this form, because the parser keeps the line end in the
    // value.
    QTest::newRow("vibration with a line end") << QVariantMap{{QStringLiteral("id"), QStringLiteral("Vibration\n")}}
                                               << QStringLiteral("com.orvel.SAPI.events");
    QTest::newRow("lower-case vibration") << QVariantMap{{QStringLiteral("id"), QStringLiteral("vibration")}}
                                          << QStringLiteral("com.orvel.SAPI.events");
    QTest::newRow("no id") << QVariantMap{{QStringLiteral("level"), QStringLiteral("20")}}
                           << QStringLiteral("com.orvel.SAPI.events");
}

void tst_PublishAndSubscribe::pluginEventsGoToTheirTopic()
{
    QFETCH(QVariantMap, event);
    QFETCH(QString, topic);

    QSignalSpy spy(PublishAndSubscribeProvider::instance(), &PublishAndSubscribeProvider::triggered);
    // Hands the map to the provider directly, so the choice of topic is tested without a socket.
    // The map must come out unchanged next to the topic.
    PublishAndSubscribeProvider::instance()->brin01event(event);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toString(), topic);
    QCOMPARE(spy.first().at(1).toMap(), event);
}

void tst_PublishAndSubscribe::windowsHearAfterPagesAndWithoutFrames()
{
    js(QStringLiteral("PublishAndSubscribe.subscribe('a', 'first');"));
    QStringList seenByWindow;
    // Holds a reference to the local list, so it has to be disconnected before this function
    // returns.
    connect(PublishAndSubscribeProvider::instance(), &PublishAndSubscribeProvider::triggered, this,
            [this, &seenByWindow](const QString &topic, const QVariant &) {
                // Counts the page's calls at the moment of the signal: 1 means that the page
                // function has already run.
                seenByWindow << topic + QStringLiteral(" after ") + QString::number(calls().size());
            });
    js(QStringLiteral("PublishAndSubscribe.trigger('a', {});"));
    m_publisher->setFrame(nullptr);
    // The window object is still there after the frame was taken away, so the script can go on
    // calling it, but the publisher has no frame to deliver to.
    js(QStringLiteral("PublishAndSubscribe.subscribe('a', 'first');"));
    PublishAndSubscribeProvider::instance()->publish(QStringLiteral("a"), QVariantMap());
    disconnect(PublishAndSubscribeProvider::instance(), &PublishAndSubscribeProvider::triggered, this, nullptr);

    // The second entry also says 1, not 2: the message reached the C++ listener while the page,
    // without a frame, was not called again.
    QCOMPARE(seenByWindow, (QStringList{QStringLiteral("a after 1"), QStringLiteral("a after 1")}));
}

void tst_PublishAndSubscribe::newFrameDropsSubscriptions()
{
    js(QStringLiteral("PublishAndSubscribe.subscribe('a', 'first');"));
    // Even the same frame counts as a new one, so setting it again drops what was subscribed.
    m_publisher->setFrame(m_page->mainFrame());
    js(QStringLiteral("PublishAndSubscribe.trigger('a', {});"));
    QVERIFY(calls().isEmpty());
    // A repeat would be refused with false, so true proves that the old entry is gone and not
    // merely silent.
    QVERIFY(js(QStringLiteral("PublishAndSubscribe.subscribe('a', 'first')")).toBool());
}

QTEST_MAIN(tst_PublishAndSubscribe)
#include "tst_publishandsubscribe.moc"
