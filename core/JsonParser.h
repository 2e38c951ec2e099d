#ifndef JSONPARSER_H
#define JSONPARSER_H

#include <QString>
#include <QVariant>

// Lenient JSON reader for the texts an IDE sends: objects become QVariantMap,
// arrays QVariantList, numbers double, qlonglong or qulonglong. It skips stray
// commas, does not insist on commas between members and ignores whatever
// follows the first complete value. It keeps no state of its own, so it can
// run on any thread.
class JsonParser
{
public:
    // Deeper nesting fails: the text comes from a peer and must not exhaust
    // the stack.
    static constexpr int MaxDepth = 512;

    // Sets success to false when the text is no value; a null text gives an
    // invalid QVariant with success true.
    static QVariant parse(const QString &json, bool &success);

private:
    enum Token {
        TokenNone,
        TokenEnd,
        TokenObjectStart,
        TokenObjectEnd,
        TokenArrayStart,
        TokenArrayEnd,
        TokenColon,
        TokenComma,
        TokenString,
        TokenNumber,
        TokenTrue,
        TokenFalse,
        TokenNull
    };

    static QVariant parseValue(const QString &json, int &index, bool &success, int depth);
    static QVariantMap parseObject(const QString &json, int &index, bool &success, int depth);
    static QVariantList parseArray(const QString &json, int &index, bool &success, int depth);
    static QVariant parseString(const QString &json, int &index, bool &success);
    static QVariant parseNumber(const QString &json, int &index);
    static Token lookAhead(const QString &json, int index);
    static Token nextToken(const QString &json, int &index);
    static void eatWhitespace(const QString &json, int &index);
    static int lastIndexOfNumber(const QString &json, int index);
};

#endif // JSONPARSER_H
