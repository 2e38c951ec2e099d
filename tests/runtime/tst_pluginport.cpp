/*
 * Runs the whole path from a shell process to page script in one test. The provider's server
 * listens on a TCP port in this process, the shell writes one line of text to it, and the parsed
 * map travels through the provider and a publisher into a JavaScript function that records it. The
 * port setting is written before the provider is first asked for, and the page subscribes before
 * the text is sent. The test is skipped when the port cannot be had.
 */
#include "runtime/PluginServer.h"
#include "runtime/PublishAndSubscribe.h"
#include "runtime/PublishAndSubscribeProvider.h"

#include "core/Constants.h"
#include "core/StorageManager.h"
#include "tests/common/OutsideProcess.h"

#include <QProcess>
#include <QStandardPaths>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

// End to end, as a tool outside the simulator uses it: text sent with nc to
// the plug-in port's default port reaches a subscribed page's callback.
class tst_PluginPort : public QObject
{
    Q_OBJECT

private slots:
    void textFromAShellReachesThePage();
};

void tst_PluginPort::textFromAShellReachesThePage()
{
    const QString nc = QStandardPaths::findExecutable(QStringLiteral("nc"));
    QVERIFY2(!nc.isEmpty(), "nc is needed (Debian package netcat-openbsd)");
    QVERIFY(StorageManager::instance());
    StorageManager::instance()->set(QString(gSettingsGroup), QStringLiteral("brinpluginport"), QStringLiteral(""));
    QVERIFY(StorageManager::instance()->get(QString(gSettingsGroup), QStringLiteral("brinpluginport")).toString().isEmpty());

    PublishAndSubscribeProvider *provider = PublishAndSubscribeProvider::instance();
    if (!provider->pluginServer()->isListening())
        QSKIP("port 9221 of 127.0.0.1 is in use by another program");
    QCOMPARE(provider->pluginServer()->serverPort(), quint16(9221));

    QWebPage page;
    page.mainFrame()->setHtml(QStringLiteral(
        "<html><body><script>"
        "var vibrations = [];"
        "function onVibration(map) { vibrations.push(map.id + ' ' + map.duration); }"
        "</script></body></html>"));
    PublishAndSubscribe *publisher = provider->createPublisher();
    publisher->setFrame(page.mainFrame());
    page.mainFrame()->addToJavaScriptWindowObject(QStringLiteral("PublishAndSubscribe"), publisher);
    QVERIFY(page.mainFrame()
                ->evaluateJavaScript(
                    QStringLiteral("PublishAndSubscribe.subscribe('com.orvel.SAPI.events.vibration', 'onVibration')"))
                .toBool());

    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("printf 'id:Vibration,duration:500' | nc 127.0.0.1 9221")});
    QVERIFY(shell.waitForStarted());
    // The server lives in this process, so it can accept and read only while the event loop runs,
    // which the polling here does. The map with id Vibration and duration 500 becomes the string
    // "Vibration 500" in the page.
    QTRY_COMPARE_WITH_TIMEOUT(page.mainFrame()->evaluateJavaScript(QStringLiteral("vibrations")).toStringList(),
                              QStringList{QStringLiteral("Vibration 500")}, kOutsideProcessWaitMs);

    // nc waits for the port to hang up, which it never does.
    shell.kill();
    shell.waitForFinished();
    // The page is a local and dies when this function returns, so the publisher lets go of its
    // frame first.
    publisher->setFrame(nullptr);
}

QTEST_MAIN(tst_PluginPort)
#include "tst_pluginport.moc"
