/*
 * Checks the texts sent to the IDE and the handling of its requests without sockets or threads.
 * JSON is parsed to a map, an item reads its fields from the map, and a controller gets the item
 * by a direct call of its slot. What the controller does then shows in two places: the list of
 * calls kept by the fake panel, in order, and the paths it posts through signalPostMessage. The
 * last test goes the other way, from a signal of the panel to such a post.
 */
#include "tests/workbench/FakeIdePanel.h"
#include "core/JsonParser.h"
#include "workbench/IdeChannelTexts.h"
#include "workbench/ResMonitorController.h"
#include "workbench/ResMonitorMessageItem.h"
#include "workbench/SimCoreMessageController.h"
#include "workbench/SimCoreMessageItem.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Stops the whole program on bad JSON, since that is a mistake in a test row and not a result to
// report; QVERIFY could not be used here, as it returns without a value. JSON that is valid but no
// object gives an empty map.
QVariantMap parsed(const QString &json)
{
    bool success = false;
    const QVariantMap map = JsonParser::parse(json, success).toMap();
    if (!success)
        qFatal("bad test JSON: %s", qPrintable(json));
    return map;
}

} // namespace

class tst_IdeChannelMessages : public QObject
{
    Q_OBJECT

private slots:
    void connectionTexts();
    void webAppTextsAreValidJson_data();
    void webAppTextsAreValidJson();
    void simCoreItemReadsFields_data();
    void simCoreItemReadsFields();
    void simCoreControllerActs_data();
    void simCoreControllerActs();
    void localPreviewOfFileUrl();
    void resMonitorControllerActs_data();
    void resMonitorControllerActs();
    void panelRequestReachesHandlerSignal();
};

void tst_IdeChannelMessages::connectionTexts()
{
    // Compared byte for byte, so the order of the keys (method, params, type) and the lack of
    // spaces count. The text ends with the closing brace; no line end is part of it.
    QCOMPARE(IdeChannelTexts::connected(),
             QByteArray(R"({"method":"Connected","params":{"message":"Simulator Connected"},"type":"Connection"})"));
    QCOMPARE(IdeChannelTexts::disconnected(),
             QByteArray(R"({"method":"Disconnected","params":{"message":"Simulator Closed"},"type":"Connection"})"));
}

void tst_IdeChannelMessages::webAppTextsAreValidJson_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("localPreview");
    QTest::addColumn<QByteArray>("getUpdatedFiles");

    QTest::newRow("plain path") << QStringLiteral("/home/u/app/config.xml")
                                << QByteArray(R"({"method":"LocalPreview","params":{"webapp":"/home/u/app/config.xml"},"type":"Response"})")
                                << QByteArray(R"({"method":"GetUpdatedFiles","params":{"webapp":"/home/u/app/config.xml"},"type":"ResourceMonitor"})");
    // The path is C:\a "b"\config.xml. In the raw strings the backslashes are part of the JSON
    // itself: each backslash of the path is doubled and each quote gets one in front.
    QTest::newRow("quote and backslash escaped")
        << QStringLiteral("C:\\a \"b\"\\config.xml")
        << QByteArray(R"({"method":"LocalPreview","params":{"webapp":"C:\\a \"b\"\\config.xml"},"type":"Response"})")
        << QByteArray(R"({"method":"GetUpdatedFiles","params":{"webapp":"C:\\a \"b\"\\config.xml"},"type":"ResourceMonitor"})");
    // Ordinary strings, because a raw one would keep \xc3\xa9 as eight characters instead of the
    // two bytes of one letter. Such an escape takes in all hex digits that follow, so the letter
    // after it must not be one; t and / are not.
    QTest::newRow("non-ascii as utf-8") << QString::fromUtf8("/tmp/\xc3\xa9t\xc3\xa9/config.xml")
                                        << QByteArray("{\"method\":\"LocalPreview\",\"params\":{\"webapp\":\"/tmp/\xc3\xa9t\xc3\xa9/config.xml\"},\"type\":\"Response\"}")
                                        << QByteArray("{\"method\":\"GetUpdatedFiles\",\"params\":{\"webapp\":\"/tmp/\xc3\xa9t\xc3\xa9/config.xml\"},\"type\":\"ResourceMonitor\"}");
}

void tst_IdeChannelMessages::webAppTextsAreValidJson()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, localPreview);
    QFETCH(QByteArray, getUpdatedFiles);

    QCOMPARE(IdeChannelTexts::localPreviewResponse(path), localPreview);
    QCOMPARE(IdeChannelTexts::getUpdatedFilesRequest(path), getUpdatedFiles);
    // Reading the text back must give the path as it was before escaping. The bytes were already
    // found equal to what localPreviewResponse made, so this holds for its result too.
    const QJsonObject read = QJsonDocument::fromJson(localPreview).object();
    QCOMPARE(read.value(QStringLiteral("params")).toObject().value(QStringLiteral("webapp")).toString(), path);
}

void tst_IdeChannelMessages::simCoreItemReadsFields_data()
{
    QTest::addColumn<QString>("json");
    // QTEST fetches a column as the type of the value it is compared with, and a row's values must
    // have the column's type exactly. The enum values are therefore cast to int in the rows.
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("configPath");
    QTest::addColumn<QString>("serverUrl");
    QTest::addColumn<bool>("debug");

    QTest::newRow("local preview, debug 1")
        << R"({"type":"SimCoreMessage","id":7,"method":"LocalPreviewWebApp","params":{"config":"/a/config.xml","debug":"1"}})"
        << int(SimCoreMessageItem::LocalPreviewWebApp) << "/a/config.xml" << "" << true;
    QTest::newRow("method in any case") << R"({"method":"localpreviewwebapp","params":{"config":"/a"}})"
                                        << int(SimCoreMessageItem::LocalPreviewWebApp) << "/a" << "" << false;
    // A method that is not known is no error: the item falls back to local preview and still reads
    // its config.
    QTest::newRow("unknown method is local preview") << R"({"method":"preview","params":{"config":"/a"}})"
                                                     << int(SimCoreMessageItem::LocalPreviewWebApp) << "/a" << "" << false;
    QTest::newRow("debug true is not 1") << R"({"method":"LocalPreviewWebApp","params":{"config":"/a","debug":"true"}})"
                                         << int(SimCoreMessageItem::LocalPreviewWebApp) << "/a" << "" << false;
    QTest::newRow("cloud preview") << R"({"method":"CloudPreviewWebApp","params":{"config":"/a","url":"http://127.0.0.1/w"}})"
                                   << int(SimCoreMessageItem::CloudPreviewWebApp) << "/a" << "http://127.0.0.1/w" << false;
    // Without params the other fields come out empty and debug false, and the item is still a
    // usable reload request.
    QTest::newRow("reload, no params") << R"({"method":"Reload"})" << int(SimCoreMessageItem::Reload) << "" << "" << false;
    QTest::newRow("file url made local") << R"({"params":{"config":"FILE:///tmp/my%20app/config.xml"}})"
                                         << int(SimCoreMessageItem::LocalPreviewWebApp) << "/tmp/my app/config.xml" << ""
                                         << false;
}

void tst_IdeChannelMessages::simCoreItemReadsFields()
{
    QFETCH(QString, json);
    SimCoreMessageItem item;
    item.populateData(parsed(json));
    QTEST(item.method(), "method");
    QTEST(item.configPath(), "configPath");
    QTEST(item.serverUrl(), "serverUrl");
    QTEST(item.debug(), "debug");
    // Not a column, since the type is the same whatever the row's method.
    QCOMPARE(item.messageType(), int(IMessageItem::SimCore));
}

void tst_IdeChannelMessages::simCoreControllerActs_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("posted");

    // The order counts: the panel is told of the opening before the web app opens, the inspector
    // follows the web app, and raising the panel comes last.
    QTest::newRow("local preview with inspector")
        << R"({"method":"LocalPreviewWebApp","params":{"config":"/a/config.xml","debug":"1"}})"
        << QStringList{"opening:1", "open:/a/config.xml", "inspector", "front"} << QStringList{"/a/config.xml"};
    QTest::newRow("local preview without inspector")
        << R"({"method":"LocalPreviewWebApp","params":{"config":"/a/config.xml","debug":"true"}})"
        << QStringList{"opening:1", "open:/a/config.xml", "front"} << QStringList{"/a/config.xml"};
    // The inspector is asked for but there is nothing to inspect, so debug has no effect, and no
    // path is posted.
    QTest::newRow("local preview without config only raises the panel")
        << R"({"method":"LocalPreviewWebApp","params":{"debug":"1"}})" << QStringList{"front"} << QStringList{};
    // Opens the same config as a local preview would, but without "opening:1" before it and
    // without a post, so the IDE gets no answer.
    QTest::newRow("cloud preview without url opens config, no response")
        << R"({"method":"CloudPreviewWebApp","params":{"config":"/a/config.xml"}})"
        << QStringList{"open:/a/config.xml", "front"} << QStringList{};
    QTest::newRow("cloud preview with url")
        << R"({"method":"CloudPreviewWebApp","params":{"config":"/a/config.xml","url":"http://127.0.0.1/w"}})"
        << QStringList{"openUrl:/a/config.xml|http://127.0.0.1/w", "front"} << QStringList{};
    // The method is in lower case here and has no params; it must not fall back to local preview,
    // which would leave "front" alone in the list.
    QTest::newRow("reload") << R"({"method":"reload"})" << QStringList{"refresh", "front"} << QStringList{};
}

void tst_IdeChannelMessages::simCoreControllerActs()
{
    QFETCH(QString, json);
    FakeIdePanel panel;
    SimCoreMessageController controller(&panel);
    QSignalSpy posts(&controller, &SimCoreMessageController::signalPostMessage);
    auto *item = new SimCoreMessageItem;
    item->populateData(parsed(json));

    // The controller has done all its work when the slot returns, so the lists are compared at
    // once, without waiting for events. The spy has to exist before this call to see the posts.
    controller.slotOnMessageReceived(item);

    QTEST(panel.calls, "calls");
    // Lists the posted paths in order. Where a row expects an empty list, a single post fails it.
    QStringList posted;
    for (const QList<QVariant> &post : posts)
        posted << post.at(0).toString();
    QTEST(posted, "posted");
}

void tst_IdeChannelMessages::localPreviewOfFileUrl()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("web app/config.xml"));
    FakeIdePanel panel;
    SimCoreMessageController controller(&panel);
    QSignalSpy posts(&controller, &SimCoreMessageController::signalPostMessage);
    auto *item = new SimCoreMessageItem;
    // The folder name has a space, so the URL holds "web%20app". toEncoded gives a byte array, so
    // the item gets config as bytes here, not as the string that parsed JSON would give. The file
    // itself is never made; the path is all that matters.
    QVariantMap params{{QStringLiteral("config"), QUrl::fromLocalFile(config).toEncoded()},
                       {QStringLiteral("debug"), QStringLiteral("1")}};
    item->populateData({{QStringLiteral("method"), QStringLiteral("LocalPreviewWebApp")},
                        {QStringLiteral("params"), params}});

    controller.slotOnMessageReceived(item);

    QCOMPARE(panel.calls, (QStringList{"opening:1", "open:" + config, "inspector", "front"}));
    QCOMPARE(posts.count(), 1);
    QCOMPARE(IdeChannelTexts::localPreviewResponse(posts.at(0).at(0).toString()),
             IdeChannelTexts::localPreviewResponse(config));
}

void tst_IdeChannelMessages::resMonitorControllerActs_data()
{
    QTest::addColumn<QString>("json");
    // askReload makes the panel ask, and the two prompt columns are what the fake then answers.
    // With askReload false, remembered decides alone.
    QTest::addColumn<bool>("askReload");
    QTest::addColumn<bool>("promptAnswer");
    QTest::addColumn<bool>("promptRemembers");
    QTest::addColumn<bool>("remembered");
    QTest::addColumn<QStringList>("calls");

    // For a reload the status must match exactly, the package must not be empty and the method
    // must fit. The rows below that break one of these set remembered to true, so a reload made by
    // mistake would show as "reopen".
    const QString modified = R"({"method":"UpdatedFiles","params":{"status":"FilesModified","package":"demo"}})";
    QTest::newRow("NoChange") << R"({"method":"UpdatedFiles","params":{"status":"NoChange","package":"demo"}})"
                              << false << false << false << true << QStringList{};
    QTest::newRow("nochange is no status we know")
        << R"({"method":"UpdatedFiles","params":{"status":"nochange","package":"demo"}})" << false << false << false
        << true << QStringList{};
    QTest::newRow("invalid closes the web app") << R"({"params":{"status":"invalid"}})" << false << false << false
                                                << true << QStringList{"closeWebApp", "closeInvalid"};
    // Unlike FilesModified, this status is looked for anywhere in the text and in any case:
    // "PackageINVALIDated" closes the web app. Neither a method nor a package is needed for it.
    QTest::newRow("text containing Invalid") << R"({"params":{"status":"PackageINVALIDated"}})" << false << false
                                             << false << false << QStringList{"closeWebApp", "closeInvalid"};
    QTest::newRow("filesmodified is not FilesModified")
        << R"({"method":"UpdatedFiles","params":{"status":"filesmodified","package":"demo"}})" << false << false
        << false << true << QStringList{};
    QTest::newRow("modified, empty package")
        << R"({"method":"UpdatedFiles","params":{"status":"FilesModified","package":""}})" << false << false << false
        << true << QStringList{};
    QTest::newRow("modified, package missing") << R"({"method":"UpdatedFiles","params":{"status":"FilesModified"}})"
                                               << false << false << false << true << QStringList{};
    QTest::newRow("modified, package ignored without UpdatedFiles method")
        << R"({"method":"Other","params":{"status":"FilesModified","package":"demo"}})" << false << false << false
        << true << QStringList{};
    // From here on promptAnswer and remembered are opposites in each row, so a controller that
    // used the wrong one of them would fail. In this row the prompt would say no, but it is not
    // asked.
    QTest::newRow("modified, remembered reload") << modified << false << false << false << true
                                                 << QStringList{"reopen"};
    QTest::newRow("modified, remembered no reload") << modified << false << true << false << false << QStringList{};
    QTest::newRow("modified, prompt says reload") << modified << true << true << false << false
                                                  << QStringList{"ask", "reopen"};
    QTest::newRow("modified, prompt says no") << modified << true << false << false << true << QStringList{"ask"};
    // The answer is stored after it has been acted on, as 1 for reload. A row whose prompt does
    // not remember expects no setReloadStatus, even though the answer differs from the remembered
    // one.
    QTest::newRow("modified, prompt remembers reload") << modified << true << true << true << false
                                                       << QStringList{"ask", "reopen", "setReloadStatus:1"};
    QTest::newRow("modified, prompt remembers no") << modified << true << false << true << true
                                                   << QStringList{"ask", "setReloadStatus:0"};
}

void tst_IdeChannelMessages::resMonitorControllerActs()
{
    QFETCH(QString, json);
    FakeIdePanel panel;
    QFETCH(bool, askReload);
    QFETCH(bool, promptAnswer);
    QFETCH(bool, promptRemembers);
    QFETCH(bool, remembered);
    // The fake is set up before the slot is called, because the controller asks and acts within
    // that call.
    panel.askReload = askReload;
    panel.promptAnswer = promptAnswer;
    panel.promptRemembers = promptRemembers;
    panel.remembered = remembered;
    ResMonitorController controller(&panel);
    auto *item = new ResMonitorMessageItem;
    item->populateData(parsed(json));

    controller.slotOnMessageReceived(item);

    QTEST(panel.calls, "calls");
}

// Making the controller is enough to link the panel's signal to its own, so it must exist before
// the panel emits.
void tst_IdeChannelMessages::panelRequestReachesHandlerSignal()
{
    FakeIdePanel panel;
    ResMonitorController controller(&panel);
    QSignalSpy posts(&controller, &ResMonitorController::signalPostMessage);

    emit panel.updateWebAppContents(QStringLiteral("/a/config.xml"));

    // The post has arrived when emit returns. It carries the bare path; the JSON around it, as
    // getUpdatedFilesRequest makes it, is not part of the signal.
    QCOMPARE(posts.count(), 1);
    QCOMPARE(posts.at(0).at(0).toString(), QStringLiteral("/a/config.xml"));
}

QTEST_GUILESS_MAIN(tst_IdeChannelMessages)
#include "tst_idechannelmessages.moc"
