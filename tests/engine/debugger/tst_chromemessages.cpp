/*
 * Checks the functions that build and recognise Chrome debugger protocol messages, using plain
 * byte arrays in place of a socket. The builders (frames, replies, the detach message) are
 * compared byte for byte with literal text, so a changed blank or line end fails a test. The
 * recognisers (command, launch URL, break event) are fed sample bodies, including near misses that
 * must not match. Table-driven tests come in pairs: a slot ending in _data fills the rows, and Qt
 * Test then calls its partner once per row. The tests share no state, so each can run alone.
 */
#include "engine/debugger/ChromeMessages.h"

#include <QtTest>

using ChromeMessages::Command;
// Registers the enum with Qt's meta-type system, so that it can travel as a test data column. The
// macro has to stand at global scope, ahead of the first addColumn<Command>().
Q_DECLARE_METATYPE(ChromeMessages::Command)

// The Chrome-protocol texts, built and recognised without a connection.
class tst_ChromeMessages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds its tests through the private slots. A _data slot is tied to its test by name
    // alone, so renaming one means renaming both.
    void frameCountsTheClosingLineEnd();
    void frameWithContentType();
    void classify_data();
    void classify();
    void launchUrl_data();
    void launchUrl();
    void replies_data();
    void replies();
    void detachMessageIs78Bytes();
    void breakEvent_data();
    void breakEvent();
};

void tst_ChromeMessages::frameCountsTheClosingLineEnd()
{
    // The length covers the body plus the CR LF that ends it: 2 bytes of "{}" + 2 = 4. An empty
    // destination still gets its header line, with the blank after the colon.
    QCOMPARE(ChromeMessages::frame("DevToolsService", "", "{}"),
             QByteArray("Tool: DevToolsService\r\nDestination: \r\nContent-Length: 4\r\n\r\n{}\r\n"));
}

void tst_ChromeMessages::frameWithContentType()
{
    // The optional content type goes after the length, with its header name in lower case. The
    // length is again body plus line end: 1 + 2 = 3.
    QCOMPARE(ChromeMessages::frame("V8Debugger", "2", "x", "application/json"),
             QByteArray("Tool: V8Debugger\r\nDestination: 2\r\nContent-Length: 3\r\n"
                        "content-type: application/json\r\n\r\nx\r\n"));
}

void tst_ChromeMessages::classify_data()
{
    // Each row below must stream its values in this column order and with exactly these types.
    QTest::addColumn<QByteArray>("tool");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Command>("command");

    QTest::newRow("version") << QByteArray("DevToolsService") << QByteArray("{\"command\":\"version\"}")
                             << Command::Version;
    QTest::newRow("the JSON command decides, not a word elsewhere")
        << QByteArray("DevToolsService") << QByteArray("{\"command\":\"list_tabs\",\"x\":\"version\"}")
        << Command::ListTabs;
    QTest::newRow("list_tabs") << QByteArray("DevToolsService") << QByteArray("{\"command\":\"list_tabs\"}")
                               << Command::ListTabs;
    QTest::newRow("launch_tab") << QByteArray("DevToolsService") << QByteArray("{\"command\":\"launch_tab\"}")
                                << Command::LaunchTab;
    QTest::newRow("close_tab") << QByteArray("DevToolsService") << QByteArray("{\"command\":\"close_tab\"}")
                               << Command::CloseTab;
    // Command words are matched case-sensitively, so "VERSION" is passed through.
    QTest::newRow("case matters") << QByteArray("DevToolsService") << QByteArray("{\"command\":\"VERSION\"}")
                                  << Command::PassThrough;
    QTest::newRow("attach") << QByteArray("V8Debugger") << QByteArray("{\"command\":\"attach\"}")
                            << Command::Attach;
    QTest::newRow("detach") << QByteArray("V8Debugger") << QByteArray("{\"command\":\"detach\"}")
                            << Command::Detach;
    // The nested "attach" is only an argument; the outer command is debugger_command, so the
    // result must not be Attach.
    QTest::newRow("expression naming attach")
        << QByteArray("V8Debugger")
        << QByteArray("{\"command\":\"debugger_command\",\"data\":{\"arguments\":{\"expression\":\"attach\"}}}")
        << Command::PassThrough;
    QTest::newRow("command word outside JSON") << QByteArray("DevToolsService") << QByteArray("version")
                                               << Command::PassThrough;
    QTest::newRow("debugger command") << QByteArray("V8Debugger")
                                      << QByteArray("{\"command\":\"debugger_command\"}") << Command::PassThrough;
    QTest::newRow("empty body") << QByteArray("DevToolsService") << QByteArray() << Command::PassThrough;
    QTest::newRow("other tool with a command word") << QByteArray("Other") << QByteArray("version attach")
                                                    << Command::PassThrough;
}

void tst_ChromeMessages::classify()
{
    // QFETCH looks a column up by the variable's name, and its type must match the one given to
    // addColumn.
    QFETCH(QByteArray, tool);
    QFETCH(QByteArray, body);
    QFETCH(Command, command);
    QCOMPARE(ChromeMessages::classify(tool, body), command);
}

void tst_ChromeMessages::launchUrl_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("url");

    // Blanks around the colon are accepted between key and value.
    QTest::newRow("quoted key") << QByteArray("{\"command\":\"launch_tab\", \"data\":{\"url\" : \"http://a/b\"}}")
                                << QStringLiteral("http://a/b");
    QTest::newRow("single-quoted key") << QByteArray("{'url':\"file:///c.html\"}")
                                       << QStringLiteral("file:///c.html");
    // The QString() rows check for "no URL" only: QString's comparison treats null and empty
    // strings as equal, so they don't tell the two apart.
    QTest::newRow("case matters") << QByteArray("{\"URL\":\"http://a\"}") << QString();
    QTest::newRow("no url") << QByteArray("{\"command\":\"launch_tab\"}") << QString();
    QTest::newRow("empty url") << QByteArray("{\"url\":\"\"}") << QString();
}

void tst_ChromeMessages::launchUrl()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, url);
    QCOMPARE(ChromeMessages::launchUrl(body), url);
}

void tst_ChromeMessages::replies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("version") << ChromeMessages::versionReply()
                             << QByteArray("{\"command\":\"version\", \"result\":0, \"data\":\"0.1\", "
                                           "\"brinprotocolversion\":\"0.1\"}");
    QTest::newRow("launch") << ChromeMessages::launchTabReply(5, QStringLiteral("http://x/"))
                            << QByteArray("{\"command\":\"launch_tab\", \"result\":0, \"data\":[5, \"http://x/\"]}");
    // Inserted as 2, then 1, to show that the reply lists tabs by id and not by order of
    // insertion.
    DebugTabMap tabs;
    tabs.insert(2, QStringLiteral("http://two/"));
    tabs.insert(1, QStringLiteral("http://one/"));
    QTest::newRow("two tabs in order of id")
        << ChromeMessages::listTabsReply(tabs)
        << QByteArray("{\"command\":\"list_tabs\", \"result\":0, \"data\":[[1, \"http://one/\"], "
                      "[2, \"http://two/\"]]}");
    QTest::newRow("no tabs") << ChromeMessages::listTabsReply(DebugTabMap())
                             << QByteArray("{\"command\":\"list_tabs\", \"result\":0, \"data\":[]}");
    // A quote or backslash in a URL must not break the JSON of the reply.
    QTest::newRow("url with quote and backslash")
        << ChromeMessages::launchTabReply(1, QStringLiteral("file:///a\"b\\c"))
        << QByteArray("{\"command\":\"launch_tab\", \"result\":0, \"data\":[1, \"file:///a\\\"b\\\\c\"]}");
}

void tst_ChromeMessages::replies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, expected);
    QCOMPARE(reply, expected);
    // The text comparison alone would also pass if reply and expected shared the same JSON
    // mistake, so the reply is parsed too. QCOMPARE returns on failure, so a text mismatch ends
    // the row before this step.
    QJsonParseError error;
    QJsonDocument::fromJson(reply, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
}

void tst_ChromeMessages::detachMessageIs78Bytes()
{
    const QByteArray message = ChromeMessages::detachMessage();
    QCOMPARE(message, QByteArray("Tool: V8Debugger\r\nDestination: 1\r\nContent-Length: 22\r\n\r\n"
                                 "{\"command\":\"detach\"}\r\n"));
    // Header lines of 18, 16 and 20 bytes, the blank line's 2 and the 22 counted by Content-Length
    // add up to 78.
    QCOMPARE(message.size(), 78);
}

void tst_ChromeMessages::breakEvent_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("isBreak");

    QTest::newRow("break") << QByteArray("{\"seq\":3,\"event\":\"break\",\"success\":true,\"body\":{\"invocationText\":0}}")
                           << true;
    // For a break, an empty body isn't enough, whereas the exception row below matches with the
    // same "{}".
    QTest::newRow("break without a member after the brace")
        << QByteArray("{\"seq\":3,\"event\":\"break\",\"success\":true,\"body\":{}}") << false;
    QTest::newRow("exception") << QByteArray("{\"seq\":3,\"event\":\"exception\",\"success\":true,\"body\":{}}")
                               << true;
    // Recognition depends on the compact spelling: the same kind of event with blanks after the
    // commas isn't taken for a break.
    QTest::newRow("with blanks") << QByteArray("{\"seq\":3, \"event\":\"break\", \"success\":true, \"body\":{\"a\":1}}")
                                 << false;
    QTest::newRow("other event") << QByteArray("{\"seq\":3,\"event\":\"afterCompile\",\"success\":true,\"body\":{\"a\":1}}")
                                 << false;
}

void tst_ChromeMessages::breakEvent()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, isBreak);
    QCOMPARE(ChromeMessages::isBreakEvent(payload), isBreak);
}

// Supplies main() with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(tst_ChromeMessages)
#include "tst_chromemessages.moc"
