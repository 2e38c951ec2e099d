/*
 * Feeds byte chunks to a message reader and compares what comes out, in order, with an expected
 * list. Each data row pairs chunks with results, and readAll turns the chunks into one list that a
 * single comparison can check. Messages and dropped lines share that list, so their relative order
 * is checked too.
 */
#include "workbench/IdeMessageReader.h"

#include <QtTest>

using Status = IdeMessageReader::Status;

namespace {

// What the reader gives for these chunks, in order: each message as itself,
// each dropped over-long line as "<too long>".
QStringList readAll(const QList<QByteArray> &chunks)
{
    // One reader serves all chunks of a row, since an unfinished line must survive from one append
    // to the next.
    IdeMessageReader reader;
    QStringList results;
    for (const QByteArray &chunk : chunks) {
        reader.append(chunk);
        QByteArray message;
        // A chunk can complete several messages or none, so the reader is drained until NeedMore
        // before the next append.
        for (Status status = reader.next(message); status != Status::NeedMore; status = reader.next(message))
            results << (status == Status::Message ? QString::fromUtf8(message) : QStringLiteral("<too long>"));
    }
    return results;
}

} // namespace

class tst_IdeMessageReader : public QObject
{
    Q_OBJECT

private slots:
    void splitsIntoMessages_data();
    void splitsIntoMessages();
};

void tst_IdeMessageReader::splitsIntoMessages_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("expected");

    const int max = IdeMessageReader::MaxMessageSize;
    const QByteArray longest(max, 'a');
    const QByteArray tooLong(max + 1, 'b');

    QTest::newRow("one line") << QList<QByteArray>{"{\"a\":1}\n"} << QStringList{"{\"a\":1}"};
    QTest::newRow("no line end yet") << QList<QByteArray>{"{\"a\":1}"} << QStringList{};
    QTest::newRow("line end arrives later") << QList<QByteArray>{"{\"a\":", "1}", "\n"} << QStringList{"{\"a\":1}"};
    QTest::newRow("two texts together") << QList<QByteArray>{"{\"a\":1}\n{\"b\":2}\n"}
                                        << QStringList{"{\"a\":1}", "{\"b\":2}"};
    QTest::newRow("crlf line end") << QList<QByteArray>{"{\"a\":1}\r\n"} << QStringList{"{\"a\":1}"};
    // An empty line, a lone CR and two spaces give no result, not even an empty string.
    QTest::newRow("blank lines skipped") << QList<QByteArray>{"\n\r\n  \n{}\n"} << QStringList{"{}"};
    // The two bytes of é arrive apart; decoding each chunk separately would garble it.
    QTest::newRow("utf-8 split inside a character")
        << QList<QByteArray>{QByteArray("\"\xc3"), QByteArray("\xa9\"\n")} << QStringList{QString::fromUtf8("\"\xc3\xa9\"")};
    // The line end does not count towards the limit.
    QTest::newRow("longest message") << QList<QByteArray>{longest + '\n'} << QStringList{QString::fromLatin1(longest)};
    QTest::newRow("too long, next message kept") << QList<QByteArray>{tooLong + "\n{}\n"}
                                                 << QStringList{"<too long>", "{}"};
    // "tail" still belongs to the dropped line, so it must not appear as a message.
    QTest::newRow("too long without line end, reported once")
        << QList<QByteArray>{tooLong, tooLong, "tail\n{}\n"} << QStringList{"<too long>", "{}"};
    // The first chunk just fits; the second exceeds the limit.
    QTest::newRow("too long over many chunks, then two messages")
        << QList<QByteArray>{QByteArray(max, 'c'), QByteArray(max, 'c'), "c\n{\"x\":1}\n", "{\"y\":2}\n"}
        << QStringList{"<too long>", "{\"x\":1}", "{\"y\":2}"};
}

void tst_IdeMessageReader::splitsIntoMessages()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, expected);
    QCOMPARE(readAll(chunks), expected);
}

QTEST_APPLESS_MAIN(tst_IdeMessageReader)
#include "tst_idemessagereader.moc"
