/*
 * Feeds fixed byte strings to the message readers and header parsers, then compares the returned
 * result, the extracted piece and, for blocks and packets, what stays in the buffer. Qt Test runs
 * a "_data" function first and then calls its partner once for each row it added. The block and
 * packet readers shorten their input in place on Complete and must leave it whole on any other
 * result, so that a caller can append bytes and try again. Every run builds its own buffers and
 * headers, so rows share no state and their order does not matter.
 */
#include "engine/debugger/HttpRequestHeader.h"
#include "engine/debugger/MessageReader.h"

#include <QtTest>

using MessageReader::Result;
// Gives Result the meta-type id that addColumn<Result>() and expected<Result>() need. The macro
// must stand at global scope, ahead of the first use of that id.
Q_DECLARE_METATYPE(MessageReader::Result)

// The value of a data column, for use inside a comparison.
template <typename T>
static T expected(const char *column)
{
    // qData() returns an untyped pointer into the current row, after checking the id passed here
    // against the column's own. T must therefore be exactly the type given to addColumn():
    // "contentLength" has to be read as qint64, not as int.
    return *static_cast<T *>(QTest::qData(column, qMetaTypeId<T>()));
}

// The pure readers of the debug servers: header blocks, request headers and
// framed packets, each with its limit.
class tst_MessageReader : public QObject
{
    Q_OBJECT

private slots:
    void takeHeaderBlock_data();
    void takeHeaderBlock();
    void takeLine_data();
    void takeLine();
    void requestHeader_data();
    void requestHeader();
    void headerFieldsKeepTheirOrderAndIgnoreCase();
    void takePacket_data();
    void takePacket();
    void packetRoundTrip();
};

void tst_MessageReader::takeHeaderBlock_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("limit");
    QTest::addColumn<Result>("result");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QByteArray>("rest");

    const int limit = MessageReader::MaxHeaderBytes;
    // The cut falls after the blank line, so the four bytes "\r\n\r\n" end the block and only
    // "body" stays for whoever reads the body next.
    QTest::newRow("complete, body left behind")
        << QByteArray("GET / HTTP/1.0\r\nA: b\r\n\r\nbody") << limit << Result::Complete
        << QByteArray("GET / HTTP/1.0\r\nA: b\r\n\r\n") << QByteArray("body");
    QTest::newRow("no blank line yet") << QByteArray("GET / HTTP/1.0\r\nA: b\r\n") << limit << Result::Incomplete
                                       << QByteArray() << QByteArray("GET / HTTP/1.0\r\nA: b\r\n");
    QTest::newRow("a lone line feed does not end the block")
        << QByteArray("GET / HTTP/1.0\n\nmore") << limit << Result::Incomplete << QByteArray()
        << QByteArray("GET / HTTP/1.0\n\nmore");
    // Three of the four end bytes have arrived. Nothing may be consumed yet, or the "\n" that
    // comes next could no longer complete the blank line.
    QTest::newRow("blank line split in two pieces waits") << QByteArray("A: b\r\n\r") << limit
                                                          << Result::Incomplete << QByteArray()
                                                          << QByteArray("A: b\r\n\r");
    // The end of the block is present here, yet its length exceeds 16, so the limit wins over a
    // complete block.
    QTest::newRow("block over the limit") << QByteArray("A: bbbbbbbbbbbbbbbbbbbbbbbbbbbb\r\n\r\n") << 16
                                          << Result::TooLarge << QByteArray()
                                          << QByteArray("A: bbbbbbbbbbbbbbbbbbbbbbbbbbbb\r\n\r\n");
    // With 40 bytes, a limit of 16 and no end in sight the answer is TooLarge, not Incomplete; a
    // caller that waits on Incomplete would otherwise collect such a line forever.
    QTest::newRow("endless line without line feed") << QByteArray(40, 'x') << 16 << Result::TooLarge
                                                    << QByteArray() << QByteArray(40, 'x');
}

void tst_MessageReader::takeHeaderBlock()
{
    QFETCH(QByteArray, input);
    QFETCH(int, limit);
    QByteArray block;
    // QFETCH made input a local copy, so the reader may cut it. The call has to come before the
    // two comparisons below, which look at what it moved and what it left.
    QCOMPARE(MessageReader::takeHeaderBlock(input, block, limit), expected<Result>("result"));
    QCOMPARE(block, expected<QByteArray>("block"));
    QCOMPARE(input, expected<QByteArray>("rest"));
}

void tst_MessageReader::takeLine_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<Result>("result");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("line with CR LF") << QByteArray("hello\r\nTool: x") << Result::Complete
                                     << QByteArray("hello\r\n");
    // Unlike a header block, a single line may end in a bare line feed. The line end is handed
    // over as part of the line.
    QTest::newRow("bare line feed") << QByteArray("x\n") << Result::Complete << QByteArray("x\n");
    QTest::newRow("no line end yet") << QByteArray("hello") << Result::Incomplete << QByteArray();
    // One byte more than MaxHeaderBytes and no line feed. The test passes no limit to takeLine(),
    // so this row depends on the one that applies by default.
    QTest::newRow("line over the limit") << QByteArray(MessageReader::MaxHeaderBytes + 1, 'x')
                                         << Result::TooLarge << QByteArray();
}

void tst_MessageReader::takeLine()
{
    QFETCH(QByteArray, input);
    QByteArray line;
    QCOMPARE(MessageReader::takeLine(input, line), expected<Result>("result"));
    QCOMPARE(line, expected<QByteArray>("line"));
}

void tst_MessageReader::requestHeader_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<qint64>("contentLength");

    QTest::newRow("post with type and length")
        << QByteArray("POST /toHttpFrontend/ HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n\r\n")
        << true << QByteArray("POST") << QByteArray("/toHttpFrontend/") << QByteArray("text/plain") << qint64(12);
    // Covers two freedoms at once: the odd capitals in the name, and no space between the colon
    // and the value. The absent Content-Type reads as an empty value.
    QTest::newRow("field names ignore case") << QByteArray("GET /a HTTP/1.0\r\ncontent-LENGTH:3\r\n\r\n") << true
                                             << QByteArray("GET") << QByteArray("/a") << QByteArray() << qint64(3);
    // The target of a request line need not begin with a slash; "chrome" comes back from path()
    // unchanged. Without a Content-Length field the length is 0, not an error.
    QTest::newRow("connect to a channel") << QByteArray("CONNECT chrome HTTP/1.0\r\n\r\n") << true
                                          << QByteArray("CONNECT") << QByteArray("chrome") << QByteArray()
                                          << qint64(0);
    // A line that starts with a space continues the value before it: "a;" and " b=c" join to "a;
    // b=c", with the line break gone and one space kept.
    QTest::newRow("folded value") << QByteArray("GET / HTTP/1.0\r\nContent-Type: a;\r\n b=c\r\n\r\n") << true
                                  << QByteArray("GET") << QByteArray("/") << QByteArray("a; b=c") << qint64(0);
    QTest::newRow("version not HTTP/d.d") << QByteArray("GET / HTTP/10\r\n\r\n") << false << QByteArray()
                                          << QByteArray() << QByteArray() << qint64(0);
    QTest::newRow("request line without version") << QByteArray("GET /\r\n\r\n") << false << QByteArray()
                                                  << QByteArray() << QByteArray() << qint64(0);
    QTest::newRow("field without colon") << QByteArray("GET / HTTP/1.0\r\nnonsense\r\n\r\n") << false
                                         << QByteArray() << QByteArray() << QByteArray() << qint64(0);
    // A bad length fails the whole header instead of reading as 0, which would leave the body's
    // bytes to be taken for the next message.
    QTest::newRow("negative length") << QByteArray("GET / HTTP/1.0\r\nContent-Length: -5\r\n\r\n") << false
                                     << QByteArray() << QByteArray() << QByteArray() << qint64(0);
    QTest::newRow("length that is no number") << QByteArray("GET / HTTP/1.0\r\nContent-Length: 1e9\r\n\r\n")
                                              << false << QByteArray() << QByteArray() << QByteArray()
                                              << qint64(0);
}

void tst_MessageReader::requestHeader()
{
    QFETCH(QByteArray, block);
    HttpRequestHeader header;
    QCOMPARE(header.parse(block), expected<bool>("valid"));
    // Rows with an invalid block stop here, so their empty method, path and type are placeholders
    // that are not compared. The getters below read the outcome of this second parse, which also
    // shows that one header object can parse again.
    if (!header.parse(block))
        return;
    QCOMPARE(header.method(), expected<QByteArray>("method"));
    QCOMPARE(header.path(), expected<QByteArray>("path"));
    QCOMPARE(header.contentType(), expected<QByteArray>("contentType"));
    QCOMPARE(header.contentLength(), expected<qint64>("contentLength"));
}

void tst_MessageReader::headerFieldsKeepTheirOrderAndIgnoreCase()
{
    HttpHeader header;
    QVERIFY(header.parse("Tool: DevToolsService\r\nDestination:\r\nContent-Length: 4\r\n\r\n"));
    QCOMPARE(header.value("tool"), QByteArray("DevToolsService"));
    // value() gives an empty array for "Destination:", so hasKey() is what shows that the field is
    // there.
    QVERIFY(header.hasKey("DESTINATION"));
    QCOMPARE(header.value("Destination"), QByteArray());
    header.setContentType("text/plain");
    // Replaces the value in the existing field. The output below keeps the first spelling "Tool"
    // and its first place, while the new content type is added at the end.
    header.setValue("TOOL", "V8Debugger");
    // The text ends after the last field without a blank line, so whoever sends it must add the
    // final "\r\n".
    QCOMPARE(header.toByteArray(),
             QByteArray("Tool: V8Debugger\r\nDestination: \r\nContent-Length: 4\r\ncontent-type: text/plain\r\n"));
}

void tst_MessageReader::takePacket_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<Result>("result");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("rest");

    // Explicit lengths are needed because the literals contain zero bytes, where a plain
    // conversion would stop. Here 13 is 4 bytes of magic, 4 of size, 3 of payload and 2 of the
    // next packet.
    QTest::newRow("whole packet and the start of the next")
        << QByteArray("QMSG\0\0\0\3abcQM", 13) << Result::Complete << QByteArray("abc") << QByteArray("QM");
    QTest::newRow("empty payload") << QByteArray("QMSG\0\0\0\0", 8) << Result::Complete << QByteArray()
                                   << QByteArray();
    QTest::newRow("prefix not complete") << QByteArray("QMSG\0\0", 6) << Result::Incomplete << QByteArray()
                                         << QByteArray("QMSG\0\0", 6);
    QTest::newRow("payload not complete") << QByteArray("QMSG\0\0\0\5ab", 10) << Result::Incomplete
                                          << QByteArray() << QByteArray("QMSG\0\0\0\5ab", 10);
    // The size bytes 0, 0, 1, 0 mean 256. Read in the opposite order they would mean 65536, and
    // the row would end as Incomplete.
    QTest::newRow("size is big-endian") << QByteArray("QMSG\0\0\1\0", 8) + QByteArray(256, 'p')
                                        << Result::Complete << QByteArray(256, 'p') << QByteArray();
    QTest::newRow("bad magic") << QByteArray("XMSG\0\0\0\1a", 9) << Result::BadMagic << QByteArray()
                               << QByteArray("XMSG\0\0\0\1a", 9);
    // Only the 8 prefix bytes are given, so the size must be refused as soon as it is known,
    // without waiting for 2147483647 bytes of payload.
    QTest::newRow("size over the limit") << QByteArray("QMSG\x7f\xff\xff\xff", 8) << Result::TooLarge
                                         << QByteArray() << QByteArray("QMSG\x7f\xff\xff\xff", 8);
    // 0xfffffffa is 4294967290 unsigned but -6 as a signed 32-bit number. Adding the 8 prefix
    // bytes to -6 gives 2, which a signed length check would take for a packet already complete.
    QTest::newRow("size that overflows a signed count") << QByteArray("QMSG\xff\xff\xff\xfa", 8)
                                                        << Result::TooLarge << QByteArray()
                                                        << QByteArray("QMSG\xff\xff\xff\xfa", 8);
}

void tst_MessageReader::takePacket()
{
    QFETCH(QByteArray, input);
    QByteArray payload;
    QCOMPARE(MessageReader::takePacket(input, payload), expected<Result>("result"));
    QCOMPARE(payload, expected<QByteArray>("payload"));
    QCOMPARE(input, expected<QByteArray>("rest"));
}

void tst_MessageReader::packetRoundTrip()
{
    const QByteArray payload(70000, 'z');
    QByteArray bytes = MessageReader::packet(payload);
    // 70000 is 0x11170, hence the size bytes 0, 1, 0x11 and 0x70. Comparing them directly matters,
    // since a writer and reader that shared the same wrong byte order would still pass the round
    // trip.
    QCOMPARE(bytes.left(8), QByteArray("QMSG\0\1\x11\x70", 8));
    QByteArray taken;
    QCOMPARE(MessageReader::takePacket(bytes, taken), Result::Complete);
    QCOMPARE(taken, payload);
    QVERIFY(bytes.isEmpty());
}

// Runs the tests under a QCoreApplication, with no display needed. The moc output is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_MessageReader)
#include "tst_messagereader.moc"
