/*
 * Pins down the text form of StartupParameters, a JSON array of fourteen values in a fixed order,
 * and the command line that fills such a record. serializeStartupParameters and
 * parseStartupParameters must undo each other for the values in the text, while the debug ports
 * stay at the receiver's own defaults. Input that is refused, be it text or arguments, must leave
 * the record as it was, so the tests compare whole records by their serialized text.
 */
#include "core/StartupParameters.h"

#include <QtTest>

class tst_StartupParameters : public QObject
{
    Q_OBJECT

private slots:
    void serialize_data();
    void serialize();
    void roundTrip_data();
    void roundTrip();
    void anyNonZeroIsTrue();
    void unreadableTextLeavesRecord_data();
    void unreadableTextLeavesRecord();
    void commandLine();
    void badCommandLineLeavesRecord();
};

void tst_StartupParameters::serialize_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");

    QTest::newRow("defaults") << QStringList() << QStringLiteral("[0,\"\",-1,0,-1,-1,-1,-1,-1,0,0,\"\",0,-1]");
    QTest::newRow("folder app with -debug")
        << QStringList{"kordane", "-f", "/apps/demo/config.xml", "-debug"}
        << QStringLiteral("[1,\"/apps/demo/config.xml\",-1,0,-1,-1,-1,-1,-1,0,0,\"\",1,-1]");
    // "-url" changes two places: the eleventh value, cloudPreview, becomes 1 and the twelfth holds
    // the address. "-port" fills the last value.
    QTest::newRow("cloud preview with IDE port")
        << QStringList{"kordane", "-f", "/apps/demo/config.xml", "-url", "http://example.test/a", "-port", "7000"}
        << QStringLiteral("[1,\"/apps/demo/config.xml\",-1,0,-1,-1,-1,-1,-1,0,1,\"http://example.test/a\",0,7000]");
    // The comma needs no escape inside a JSON string, but the quotes and the line break do, so the
    // path still counts as one value.
    QTest::newRow("comma, quote and line break in the path")
        << QStringList{"kordane", "-f", "/a,b/\"q\"\n/config.xml"}
        << QStringLiteral("[1,\"/a,b/\\\"q\\\"\\n/config.xml\",-1,0,-1,-1,-1,-1,-1,0,0,\"\",0,-1]");
}

void tst_StartupParameters::serialize()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);

    StartupParameters parameters;
    // The "defaults" row has no arguments at all, not even a program name, and serializes an
    // untouched record.
    if (!arguments.isEmpty()) {
        QString error;
        QVERIFY(applyCommandLine(arguments, parameters, error));
    }
    QCOMPARE(serializeStartupParameters(parameters), text);
    // The debug ports never travel.
    QCOMPARE(parameters.httpPort, 6847);
    QCOMPARE(parameters.chromePort, 9222);
}

void tst_StartupParameters::roundTrip_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");

    QTest::newRow("plain") << QStringLiteral("/home/app/config.xml") << QStringLiteral("http://example.test/?a=1");
    QTest::newRow("commas") << QStringLiteral("/a,b,,c/config.xml") << QStringLiteral("http://example.test/?a=1,2");
    QTest::newRow("line breaks and tabs") << QStringLiteral("/a\nb\r\n\tc/config.xml")
                                          << QStringLiteral("http://example.test/\n");
    QTest::newRow("quotes and backslashes") << QStringLiteral("/a\"b\\c/config.xml") << QStringLiteral("\"]");
    QTest::newRow("any Unicode") << QStringLiteral("/home/ünï/日本/\U0001F600/config.xml")
                                 << QStringLiteral("http://例え.テスト/\u00e9");
    QTest::newRow("record-like path") << QStringLiteral("[0,\"\",-1]") << QString();
}

void tst_StartupParameters::roundTrip()
{
    QFETCH(QString, path);
    QFETCH(QString, url);

    StartupParameters sent;
    sent.fromCommandLine = true;
    sent.webAppPath = path;
    // The numbers differ from one another and from the defaults, so a value that is dropped or
    // read into the wrong field changes the second serialization.
    sent.reserved1 = 1;
    sent.reserved2 = 2;
    sent.reserved3 = 3;
    sent.reserved4 = 4;
    sent.reserved5 = 5;
    sent.reserved6 = true;
    sent.reserved7 = -7;
    sent.refresh = true;
    sent.cloudPreview = true;
    sent.url = url;
    sent.debug = true;
    sent.idePort = 4567;
    // This port is not in the text. The receiver must still show its default 6847 below, not this
    // 1.
    sent.httpPort = 1;

    StartupParameters received;
    QVERIFY(parseStartupParameters(serializeStartupParameters(sent), received));
    QCOMPARE(serializeStartupParameters(received), serializeStartupParameters(sent));
    QCOMPARE(received.reserved6, true);
    QCOMPARE(received.reserved7, -7);
    QCOMPARE(received.httpPort, 6847);
    QCOMPARE(received.webAppPath, path);
    QCOMPARE(received.url, url);
    // Even the row with line breaks in both strings must give a text without a raw line feed, so a
    // record always fits on one line.
    QVERIFY(!serializeStartupParameters(sent).contains(QLatin1Char('\n')));
}

void tst_StartupParameters::anyNonZeroIsTrue()
{
    StartupParameters received;
    // The values 5, -2 and 7 stand in the places of fromCommandLine, reserved6 and debug. A parser
    // that tested for 1, or for more than 0, would fail here.
    QVERIFY(parseStartupParameters(QStringLiteral("[5,\"\",-1,-2,-1,-1,-1,-1,-1,0,0,\"\",7,-1]"), received));
    QVERIFY(received.fromCommandLine && received.reserved6 && received.debug);
    QVERIFY(!received.refresh);
}

void tst_StartupParameters::unreadableTextLeavesRecord_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("comma-separated values") << QStringLiteral("0,,-1,0,-1,-1,-1,-1,-1,0,0,,0,-1");
    // The count must be exact: this row lacks the last value, idePort, and the next one has a
    // value too many.
    QTest::newRow("thirteen values") << QStringLiteral("[0,\"\",-1,0,-1,-1,-1,-1,-1,0,0,\"\",0]");
    QTest::newRow("fifteen values") << QStringLiteral("[0,\"\",-1,0,-1,-1,-1,-1,-1,0,0,\"\",0,-1,1]");
    QTest::newRow("an object") << QStringLiteral("{\"path\":\"/a/config.xml\"}");
    QTest::newRow("path that is a number") << QStringLiteral("[0,7,-1,0,-1,-1,-1,-1,-1,0,0,\"\",0,-1]");
    QTest::newRow("port that is a text") << QStringLiteral("[0,\"\",-1,0,-1,-1,-1,-1,-1,0,0,\"\",0,\"7\"]");
    // Flags travel as numbers, so a JSON true is refused although it would have an obvious
    // meaning.
    QTest::newRow("flag that is true") << QStringLiteral("[true,\"\",-1,0,-1,-1,-1,-1,-1,0,0,\"\",0,-1]");
    QTest::newRow("fraction") << QStringLiteral("[0,\"\",-1.5,0,-1,-1,-1,-1,-1,0,0,\"\",0,-1]");
    // 99999999999 is above 2147483647, the most a 32-bit int holds, and must be refused rather
    // than cut down to fit.
    QTest::newRow("number out of range") << QStringLiteral("[0,\"\",-1,0,-1,-1,-1,-1,-1,0,0,\"\",0,99999999999]");
    QTest::newRow("cut short") << QStringLiteral("[0,\"/a/config.xml\",-1,0");
}

void tst_StartupParameters::unreadableTextLeavesRecord()
{
    QFETCH(QString, text);

    StartupParameters parameters;
    // Neither value is a default, so both a reset record and a half-filled one would differ from
    // the text saved in "before".
    parameters.webAppPath = QStringLiteral("/kept/config.xml");
    parameters.idePort = 1234;
    const QString before = serializeStartupParameters(parameters);
    QVERIFY(!parseStartupParameters(text, parameters));
    QCOMPARE(serializeStartupParameters(parameters), before);
}

void tst_StartupParameters::commandLine()
{
    StartupParameters parameters;
    // Set beforehand to show that applying a command line clears refresh.
    parameters.refresh = true;
    QString error;
    QVERIFY(applyCommandLine({"kordane", "-f", "/a/config.xml", "-url", "https://example.test/", "-debug", "-port", "9"},
                             parameters, error));
    QVERIFY(error.isEmpty());
    QVERIFY(parameters.fromCommandLine);
    QVERIFY(!parameters.refresh);
    QVERIFY(parameters.cloudPreview);
    QCOMPARE(parameters.webAppPath, QStringLiteral("/a/config.xml"));
    QCOMPARE(parameters.url, QStringLiteral("https://example.test/"));
    QVERIFY(parameters.debug);
    QCOMPARE(parameters.idePort, 9);
}

void tst_StartupParameters::badCommandLineLeavesRecord()
{
    StartupParameters parameters;
    QString error;
    // "-f" is valid and comes before the unknown "-x". The record must still keep its defaults, so
    // no option may take effect until all of them have been accepted.
    QVERIFY(!applyCommandLine({"kordane", "-f", "/a/config.xml", "-x"}, parameters, error));
    QCOMPARE(error, QStringLiteral("Invalid Args: Options are not valid"));
    QCOMPARE(serializeStartupParameters(parameters), QStringLiteral("[0,\"\",-1,0,-1,-1,-1,-1,-1,0,0,\"\",0,-1]"));
}

QTEST_GUILESS_MAIN(tst_StartupParameters)
#include "tst_startupparameters.moc"
