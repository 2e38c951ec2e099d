/*
 * Checks the conversion of UTF-8 to UTF-16, the shortening of UTF-8 to a byte limit, and the
 * splitting of a path into folder and file name. Each check is a table of rows and one short
 * function that runs a row through the Cobblet call and compares the result. The conversion rows
 * fix two rules: the modified UTF-8 forms are accepted, and other malformed input gives one
 * replacement character for each bad byte.
 */
#include "installer/TextConversion.h"

#include <QTest>

class tst_TextConversion : public QObject
{
    Q_OBJECT

private slots:
    void utf8ToUtf16_data();
    void utf8ToUtf16();
    void truncateUtf8_data();
    void truncateUtf8();
    void pathParts_data();
    void pathParts();
};

void tst_TextConversion::utf8ToUtf16_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("COM7") << QStringLiteral("COM7");
    QTest::newRow("two and three bytes") << QByteArray("\xc3\xa9\xe2\x82\xac") << QStringLiteral(u"\u00e9\u20ac");
    QTest::newRow("four bytes become a surrogate pair")
        << QByteArray("\xf0\x9f\x98\x80") << QStringLiteral(u"\U0001F600");
    // Each half of the pair is encoded as three bytes of its own: ED A0 BD is D83D and ED B8 80 is
    // DE00, which together make U+1F600.
    QTest::newRow("modified: encoded surrogates") << QByteArray("\xed\xa0\xbd\xed\xb8\x80")
                                                  << QStringLiteral(u"\U0001F600");
    // The literal is split because "\x80b" would be read as one longer hexadecimal escape. The
    // expected text needs its length of 3, or it would end at the NUL.
    QTest::newRow("modified: NUL as two bytes") << QByteArray("a\xc0\x80" "b") << QString::fromUtf16(u"a\0b", 3);
    // C1 81 would decode to 0x41, the letter A, which has a one-byte form; the longer form must
    // not pass as that letter.
    QTest::newRow("overlong form replaced") << QByteArray("\xc1\x81") << QStringLiteral(u"\ufffd\ufffd");
    QTest::newRow("stray continuation replaced") << QByteArray("a\x80z") << QStringLiteral(u"a\ufffdz");
    QTest::newRow("cut sequence replaced") << QByteArray("a\xe2\x82") << QStringLiteral(u"a\ufffd\ufffd");
    // F4 90 80 80 would decode to 0x110000, one past the last code point 0x10FFFF.
    QTest::newRow("beyond the last code point replaced") << QByteArray("\xf4\x90\x80\x80")
                                                         << QStringLiteral(u"\ufffd\ufffd\ufffd\ufffd");
}

void tst_TextConversion::utf8ToUtf16()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const std::u16string converted = Cobblet::utf8ToUtf16(bytes.toStdString());
    // Passing the size keeps an embedded NUL and what follows it in the comparison.
    QCOMPARE(QString::fromUtf16(converted.data(), int(converted.size())), text);
}

void tst_TextConversion::truncateUtf8_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("fits") << QByteArray("abc") << 3 << QByteArray("abc");
    QTest::newRow("ASCII cut") << QByteArray("abcd") << 3 << QByteArray("abc");
    QTest::newRow("cut inside a two-byte character") << QByteArray("ab\xc3\xa9") << 3 << QByteArray("ab");
    // The text is six bytes long and the character fills the second to the fifth. A limit of 4
    // falls inside it, so the cut moves back to 1 byte.
    QTest::newRow("cut inside a four-byte character")
        << QByteArray("a\xf0\x9f\x98\x80z") << 4 << QByteArray("a");
    QTest::newRow("cut after a whole character") << QByteArray("a\xc3\xa9z") << 3 << QByteArray("a\xc3\xa9");
}

void tst_TextConversion::truncateUtf8()
{
    QFETCH(QByteArray, text);
    QFETCH(int, maxBytes);
    QFETCH(QByteArray, head);
    QCOMPARE(QByteArray::fromStdString(Cobblet::truncateUtf8(text.toStdString(), std::size_t(maxBytes))), head);
}

void tst_TextConversion::pathParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folder");
    QTest::newRow("full path") << "/home/dev/game.jar" << "game.jar" << "/home/dev";
    // The root keeps its separator, unlike other folders, since an empty text stands for a path
    // with no folder.
    QTest::newRow("root folder") << "/game.jar" << "game.jar" << "/";
    QTest::newRow("no folder") << "game.jar" << "game.jar" << "";
    QTest::newRow("ends in a separator") << "/home/dev/" << "" << "/home/dev";
}

void tst_TextConversion::pathParts()
{
    QFETCH(QString, path);
    QFETCH(QString, fileName);
    QFETCH(QString, folder);
    const std::u16string wide(reinterpret_cast<const char16_t *>(path.utf16()), std::size_t(path.size()));
    QCOMPARE(QString::fromStdU16String(Cobblet::fileNamePart(wide)), fileName);
    QCOMPARE(QString::fromStdU16String(Cobblet::withoutFileName(wide)), folder);
}

QTEST_APPLESS_MAIN(tst_TextConversion)
#include "tst_textconversion.moc"
