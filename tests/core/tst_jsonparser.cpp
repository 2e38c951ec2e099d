/*
 * Pins down what JsonParser accepts, which is more than strict JSON, and which QVariant type each
 * value gets. The rows of parse_data() go through parse(), which compares the success flag, the
 * type and the value. The other tests cover null text, the limit on nesting and calls from several
 * threads at once.
 */
#include "core/JsonParser.h"

#include <QtConcurrent>
#include <QtTest>

#include <functional>

class tst_JsonParser : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void nullTextSucceedsEmpty();
    void nestingDepth_data();
    void nestingDepth();
    void runsOnThreadPool();
};

void tst_JsonParser::parse_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("expected");

    const QVariantMap one{{QStringLiteral("a"), 1ull}};
    QTest::newRow("empty text fails") << "" << false << QVariant();
    QTest::newRow("only whitespace fails") << " \t\r\n" << false << QVariant();
    QTest::newRow("trailing comma in object") << "{\"a\":1,}" << true << QVariant(one);
    // Commas are skipped wherever they stand between members, so they are neither required nor
    // counted.
    QTest::newRow("leading and doubled commas") << "{,,\"a\":1,,}" << true << QVariant(one);
    QTest::newRow("members without commas")
        << "{\"a\":1 \"b\":true}" << true
        << QVariant(QVariantMap{{QStringLiteral("a"), 1ull}, {QStringLiteral("b"), true}});
    QTest::newRow("duplicate key keeps the later value")
        << "{\"a\":1,\"a\":\"x\"}" << true << QVariant(QVariantMap{{QStringLiteral("a"), QStringLiteral("x")}});
    // A failure inside an object returns an empty map, not an invalid value, and the member
    // already read is lost. Arrays do the same with an empty list.
    QTest::newRow("missing closing brace") << "{\"a\":1" << false << QVariant(QVariantMap());
    QTest::newRow("unquoted member name") << "{a:1}" << false << QVariant(QVariantMap());
    QTest::newRow("missing colon") << "{\"a\" 1}" << false << QVariant(QVariantMap());
    // Parsing ends with the first complete value; whatever follows is not looked at.
    QTest::newRow("value then more text") << "[1] garbage {" << true << QVariant(QVariantList{1ull});
    QTest::newRow("array with stray commas")
        << "[,1,,null,false,]" << true << QVariant(QVariantList{1ull, QVariant(), false});
    QTest::newRow("missing closing bracket") << "[1,2" << false << QVariant(QVariantList());
    QTest::newRow("nested")
        << "{\"l\":[{\"m\":\"n\"}]}" << true
        << QVariant(QVariantMap{{QStringLiteral("l"), QVariantList{QVariantMap{{QStringLiteral("m"), QStringLiteral("n")}}}}});
    // The spelling decides the type: a point or an exponent gives a double, a leading minus a
    // signed 64-bit integer, and plain digits an unsigned one. So "1e3" is the double 1000.
    QTest::newRow("unsigned integer") << "12" << true << QVariant(12ull);
    QTest::newRow("signed integer") << "-12" << true << QVariant(-12ll);
    QTest::newRow("double") << "1.5" << true << QVariant(1.5);
    QTest::newRow("double with exponent") << "1.5e3" << true << QVariant(1500.0);
    QTest::newRow("exponent without point") << "1e3" << true << QVariant(1000.0);
    // "1-2" is taken as one run of number characters. It does not convert, which yields 0 and
    // still counts as success.
    QTest::newRow("unconvertible run gives zero") << "1-2" << true << QVariant(0ull);
    QTest::newRow("leading plus is no number") << "+1" << false << QVariant();
    QTest::newRow("true") << " true" << true << QVariant(true);
    QTest::newRow("capital True fails") << "True" << false << QVariant();
    QTest::newRow("truncated word fails") << "tru" << false << QVariant();
    QTest::newRow("null") << "null" << true << QVariant();
    QTest::newRow("escapes")
        << "\"q\\\" b\\\\ s\\/ \\b\\f\\n\\r\\t\"" << true
        << QVariant(QStringLiteral("q\" b\\ s/ \b\f\n\r\t"));
    // Both the backslash and the "x" disappear, and the "b" after them stays.
    QTest::newRow("unknown escape is dropped") << "\"a\\xb\"" << true << QVariant(QStringLiteral("ab"));
    QTest::newRow("unicode escape") << "\"\\u0041\"" << true << QVariant(QStringLiteral("A"));
    // Four characters are consumed whether or not they are hex digits. The result is a string of
    // length one holding U+0000, not an empty string.
    QTest::newRow("bad hex gives character zero") << "\"\\uzzzz\"" << true << QVariant(QString(QChar(0)));
    QTest::newRow("short unicode escape fails") << "\"\\u41\"" << false << QVariant();
    // Each escape becomes one UTF-16 unit. The two units side by side form the single character
    // U+1F600, which is what the UTF-8 bytes decode to.
    QTest::newRow("surrogate halves kept")
        << "\"\\ud83d\\ude00\"" << true << QVariant(QString::fromUtf8("\xF0\x9F\x98\x80"));
    QTest::newRow("line break inside string") << "\"a\nb\"" << true << QVariant(QStringLiteral("a\nb"));
    QTest::newRow("unterminated string") << "\"abc" << false << QVariant();
    QTest::newRow("backslash at end") << "\"abc\\" << false << QVariant();
}

void tst_JsonParser::parse()
{
    QFETCH(QString, json);
    QFETCH(bool, ok);
    QFETCH(QVariant, expected);
    // Starts as the opposite of the expected result, so the test fails if the parser never sets
    // it.
    bool success = !ok;
    const QVariant result = JsonParser::parse(json, success);
    QCOMPARE(success, ok);
    // Comparing QVariants may convert between number types, so 12 as int would equal 12ull. The
    // type is therefore checked separately, for the outermost value.
    QCOMPARE(result.userType(), expected.userType());
    QCOMPARE(result, expected);
}

// Null and empty text differ: QString() succeeds with an invalid QVariant, while "" fails in the
// table above. Callers that turn one into the other change the result.
void tst_JsonParser::nullTextSucceedsEmpty()
{
    bool success = false;
    QVERIFY(!JsonParser::parse(QString(), success).isValid());
    QVERIFY(success);
}

void tst_JsonParser::nestingDepth_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("ok");
    QTest::newRow("arrays at the limit") << "[" << "]" << int(JsonParser::MaxDepth) << true;
    QTest::newRow("arrays past the limit") << "[" << "]" << int(JsonParser::MaxDepth) + 1 << false;
    QTest::newRow("objects at the limit") << "{\"k\":" << "}" << int(JsonParser::MaxDepth) << true;
    QTest::newRow("objects past the limit") << "{\"k\":" << "}" << int(JsonParser::MaxDepth) + 1 << false;
    // A million brackets that are never closed have to end in an ordinary failure, not in an
    // exhausted stack.
    QTest::newRow("a hostile peer") << "[" << "" << 1000000 << false;
}

void tst_JsonParser::nestingDepth()
{
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(int, depth);
    QFETCH(bool, ok);
    // Wraps the number 1 in the given depth: "[" and "]" with depth 2 give [[1]].
    const QString json = open.repeated(depth) + QStringLiteral("1") + close.repeated(depth);
    bool success = !ok;
    JsonParser::parse(json, success);
    QCOMPARE(success, ok);
}

void tst_JsonParser::runsOnThreadPool()
{
    const QStringList texts = {QStringLiteral("{\"a\":[1,2,3]}"), QStringLiteral("[\"x\",{}]"),
                               QStringLiteral("{\"b\":\"\\u00e9\"}"), QStringLiteral("[1,")};
    const std::function<bool(const QString &)> parses = [](const QString &json) {
        // Each call has its own flag, so the threads share nothing through this function.
        bool success = false;
        JsonParser::parse(json, success);
        return success;
    };
    const QList<bool> results = QtConcurrent::blockingMapped<QList<bool>>(texts, parses);
    // blockingMapped() keeps the order of its input, so the single false belongs to the unclosed
    // "[1,".
    QCOMPARE(results, (QList<bool>{true, true, true, false}));
}

QTEST_GUILESS_MAIN(tst_JsonParser)
#include "tst_jsonparser.moc"
