/*
 * Checks the text helpers for hexadecimal strings, backslash escapes and over-long words. Qt Test
 * calls a slot ending in _data first to fill a table, then runs the slot of the same name once for
 * each row, and QFETCH picks the columns out by name. The slots share no state, so a row can be
 * added or moved without touching the others.
 */
#include "core/TextHelpers.h"

#include <QtTest>

class tst_TextHelpers : public QObject
{
    Q_OBJECT

private slots:
    void hexStrings_data();
    void hexStrings();
    void unescape_data();
    void unescape();
    void breakLongWord_data();
    void breakLongWord();
};

void tst_TextHelpers::hexStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hex");
    // Empty text counts as hexadecimal, so a caller that needs at least one digit has to check for
    // that itself.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("digits and both cases") << "09afAF" << true;
    QTest::newRow("letter past f") << "0g" << false;
    QTest::newRow("blank") << "0 1" << false;
    QTest::newRow("sign") << "-1" << false;
}

void tst_TextHelpers::hexStrings()
{
    QFETCH(QString, text);
    QFETCH(bool, hex);
    QCOMPARE(isHexString(text), hex);
    if (text.size() == 1)
        QCOMPARE(isHexDigit(text.at(0)), hex);
}

void tst_TextHelpers::unescape_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << QByteArray("abc") << "abc" << true;
    QTest::newRow("empty") << QByteArray() << "" << true;
    QTest::newRow("unicode escape") << QByteArray("a\\u00e9b") << QString::fromUtf8("a\u00e9b") << true;
    QTest::newRow("unicode escape, upper case hex") << QByteArray("\\u20AC") << QString::fromUtf8("\u20ac") << true;
    QTest::newRow("utf-8 bytes before an escape") << QByteArray("\xc3\xa9\\u0041") << QString::fromUtf8("\u00e9A")
                                                  << true;
    QTest::newRow("too short") << QByteArray("\\u00") << "" << false;
    // The x before the bad escape is valid, yet the expected text is empty: a failure hands back
    // no partial result.
    QTest::newRow("not hex") << QByteArray("x\\u00zz") << "" << false;
    QTest::newRow("other escape stands for itself") << QByteArray("\\x\\\"\\/") << "x\"/" << true;
    QTest::newRow("control escapes") << QByteArray("\\\\\\b\\f\\n\\r\\t") << "\\\b\f\n\r\t" << true;
    QTest::newRow("trailing backslash dropped") << QByteArray("ab\\") << "ab" << true;
}

void tst_TextHelpers::unescape()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    // Starts as the opposite of the expected flag, so a call that left it unset would fail the
    // comparison below.
    bool decoded = !ok;
    QCOMPARE(unescapeText(input, &decoded), text);
    QCOMPARE(decoded, ok);
}

void tst_TextHelpers::breakLongWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("broken");
    const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
    const QString twentyTwo = thirty.left(22);
    QTest::newRow("thirty characters") << thirty << thirty.left(20) + QLatin1Char(' ') + thirty.mid(20);
    // Text is split after 20 characters, but only if at least three would follow: 22 would leave
    // two and stays whole, 23 leaves uvw and is split.
    QTest::newRow("twenty-two characters") << twentyTwo << twentyTwo;
    QTest::newRow("twenty-three characters") << thirty.left(23) << thirty.left(20) + QStringLiteral(" uvw");
    QTest::newRow("only the longest word, every occurrence")
        << QStringLiteral("see ") + thirty + QStringLiteral("  and ") + thirty + QStringLiteral("\nplus ") + thirty.left(25)
        << QStringLiteral("see abcdefghijklmnopqrst uvwxyz0123  and abcdefghijklmnopqrst uvwxyz0123\nplus ")
               + thirty.left(25);
    QTest::newRow("first of equal length wins")
        << thirty + QLatin1Char(' ') + thirty.toUpper()
        << thirty.left(20) + QLatin1Char(' ') + thirty.mid(20) + QLatin1Char(' ') + thirty.toUpper();
    QTest::newRow("short words") << "a short message" << "a short message";
    QTest::newRow("empty") << "" << "";
}

void tst_TextHelpers::breakLongWord()
{
    QFETCH(QString, text);
    QFETCH(QString, broken);
    // The slot hides the helper of the same name, so the leading colons are needed to reach the
    // global function.
    QCOMPARE(::breakLongWord(text), broken);
}

QTEST_GUILESS_MAIN(tst_TextHelpers)
#include "tst_texthelpers.moc"
