/*
 * Turns JSON text into QVariant values by recursive descent. parseValue() looks at the next token
 * without consuming it and hands over to the method for that kind of value, which consumes its own
 * text and leaves index just behind it. Objects and arrays call parseValue() again for their
 * members. The position and the success flag travel by reference through all these calls, and a
 * failure makes each enclosing level return an empty value at once.
 */
#include "core/JsonParser.h"

namespace {

// Used to find where a number ends, not to check that its characters form a valid one.
const QString gNumberCharacters = QStringLiteral("0123456789+-.eE");
const QString gTrueWord = QStringLiteral("true");
const QString gFalseWord = QStringLiteral("false");
const QString gNullWord = QStringLiteral("null");
const int gUnicodeEscapeLength = 4;

bool isWhitespace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
        || c == QLatin1Char('\r');
}

bool wordAt(const QString &json, int index, const QString &word)
{
    return json.size() - index >= word.size()
        && json.midRef(index, word.size()) == word;
}

} // namespace

// success is raised only here, as the other methods do nothing but lower it. A null string counts
// as success with an invalid QVariant, while an empty string that is not null reaches TokenEnd and
// fails.
QVariant JsonParser::parse(const QString &json, bool &success)
{
    success = true;
    if (json.isNull())
        return QVariant();
    int index = 0;
    return parseValue(json, index, success, 0);
}

// depth is the number of containers around the value. Only objects and arrays add one, so in [[7]]
// the inner array runs at depth 2.
QVariant JsonParser::parseValue(const QString &json, int &index, bool &success, int depth)
{
    switch (lookAhead(json, index)) {
    case TokenObjectStart:
        return parseObject(json, index, success, depth + 1);
    case TokenArrayStart:
        return parseArray(json, index, success, depth + 1);
    case TokenString:
        return parseString(json, index, success);
    case TokenNumber:
        return parseNumber(json, index);
    case TokenTrue:
        // lookAhead() moved only a copy of the index, so the word still has to be consumed.
        nextToken(json, index);
        return true;
    case TokenFalse:
        nextToken(json, index);
        return false;
    case TokenNull:
        nextToken(json, index);
        // JSON null and a failure both give an invalid QVariant; success alone tells them apart.
        return QVariant();
    default:
        success = false;
        return QVariant();
    }
}

QVariantMap JsonParser::parseObject(const QString &json, int &index, bool &success, int depth)
{
    // Bounds the recursion, so that deeply nested input fails cleanly instead of exhausting the
    // stack. A container at exactly MaxDepth is still accepted.
    if (depth > MaxDepth) {
        success = false;
        return QVariantMap();
    }
    nextToken(json, index);
    QVariantMap map;
    for (;;) {
        const Token token = lookAhead(json, index);
        if (token == TokenEnd || token == TokenNone) {
            success = false;
            return QVariantMap();
        }
        // Commas are skipped without adding anything, so one before the closing brace leaves the
        // map as it is.
        if (token == TokenComma) {
            nextToken(json, index);
            continue;
        }
        if (token == TokenObjectEnd) {
            nextToken(json, index);
            return map;
        }
        const QString name = parseString(json, index, success).toString();
        if (!success)
            return QVariantMap();
        if (nextToken(json, index) != TokenColon) {
            success = false;
            return QVariantMap();
        }
        const QVariant value = parseValue(json, index, success, depth);
        if (!success)
            return QVariantMap();
        // insert() replaces an existing entry, so the last of several equal names wins:
        // {"a":1,"a":2} gives 2 for a.
        map.insert(name, value);
    }
}

QVariantList JsonParser::parseArray(const QString &json, int &index, bool &success, int depth)
{
    if (depth > MaxDepth) {
        success = false;
        return QVariantList();
    }
    nextToken(json, index);
    QVariantList list;
    for (;;) {
        const Token token = lookAhead(json, index);
        if (token == TokenEnd || token == TokenNone) {
            success = false;
            return QVariantList();
        }
        if (token == TokenComma) {
            nextToken(json, index);
            continue;
        }
        // Also the way out for an empty array, which returns the untouched list on the first pass.
        if (token == TokenArrayEnd) {
            nextToken(json, index);
            return list;
        }
        const QVariant value = parseValue(json, index, success, depth);
        if (!success)
            return QVariantList();
        list.append(value);
    }
}

// Expects index at the opening quote or at whitespace before it, and on success leaves it just
// behind the closing quote.
QVariant JsonParser::parseString(const QString &json, int &index, bool &success)
{
    eatWhitespace(json, index);
    ++index; // the opening quote, taken on trust
    QString text;
    while (index < json.size()) {
        const QChar c = json.at(index++);
        if (c == QLatin1Char('"'))
            return text;
        if (c != QLatin1Char('\\')) {
            text.append(c);
            continue;
        }
        // A backslash as the very last character has nothing to escape; leaving the loop reports
        // it like a missing closing quote.
        if (index >= json.size())
            break;
        const QChar escaped = json.at(index++);
        switch (escaped.unicode()) {
        case '"':
        case '\\':
        case '/':
            text.append(escaped);
            break;
        case 'b':
            text.append(QChar(8));
            break;
        case 'f':
            text.append(QChar(12));
            break;
        case 'n':
            text.append(QChar(10));
            break;
        case 'r':
            text.append(QChar(13));
            break;
        case 't':
            text.append(QChar(9));
            break;
        case 'u': {
            if (json.size() - index < gUnicodeEscapeLength) {
                success = false;
                return QVariant();
            }
            const ushort code = json.midRef(index, gUnicodeEscapeLength).toUShort(nullptr, 16);
            text.append(QChar(code));
            index += gUnicodeEscapeLength;
            break;
        }
        default:
            break;
        }
    }
    success = false;
    return QVariant();
}

QVariant JsonParser::parseNumber(const QString &json, int &index)
{
    eatWhitespace(json, index);
    // For "12," at index 0 the last digit is at 1, so two characters are taken and index moves to
    // 2, the comma.
    const int last = lastIndexOfNumber(json, index);
    const QString number = json.mid(index, last - index + 1);
    index = last + 1;
    // An exponent without a point is still a floating-point number.
    if (number.contains(QLatin1Char('.')) || number.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return number.toDouble();
    // The sign picks the type: -5 becomes a qlonglong and 42 a qulonglong, which leaves room for
    // positive values up to 18446744073709551615.
    if (number.startsWith(QLatin1Char('-')))
        return number.toLongLong(nullptr, 10);
    return number.toULongLong(nullptr, 10);
}

// index is taken by value, so nextToken() advances this copy and the caller's position stays put.
JsonParser::Token JsonParser::lookAhead(const QString &json, int index)
{
    return nextToken(json, index);
}

// Punctuation and words are consumed whole, but for a string or a number only the first character
// is. parseString() and parseNumber() must therefore start from the position before the token,
// which is why parseValue() chooses by lookAhead().
JsonParser::Token JsonParser::nextToken(const QString &json, int &index)
{
    eatWhitespace(json, index);
    if (index >= json.size())
        return TokenEnd;
    const QChar c = json.at(index);
    switch (c.unicode()) {
    case '{':
        ++index;
        return TokenObjectStart;
    case '}':
        ++index;
        return TokenObjectEnd;
    case '[':
        ++index;
        return TokenArrayStart;
    case ']':
        ++index;
        return TokenArrayEnd;
    case ':':
        ++index;
        return TokenColon;
    case ',':
        ++index;
        return TokenComma;
    case '"':
        ++index;
        return TokenString;
    default:
        break;
    }
    if (c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
        ++index;
        return TokenNumber;
    }
    if (wordAt(json, index, gTrueWord)) {
        index += gTrueWord.size();
        return TokenTrue;
    }
    if (wordAt(json, index, gFalseWord)) {
        index += gFalseWord.size();
        return TokenFalse;
    }
    if (wordAt(json, index, gNullWord)) {
        index += gNullWord.size();
        return TokenNull;
    }
    return TokenNone;
}

void JsonParser::eatWhitespace(const QString &json, int &index)
{
    while (index < json.size() && isWhitespace(json.at(index)))
        ++index;
}

// The loop stops one past the number, hence the step back; with no number character at index the
// result is index - 1.
int JsonParser::lastIndexOfNumber(const QString &json, int index)
{
    int last = index;
    while (last < json.size() && gNumberCharacters.contains(json.at(last)))
        ++last;
    return last - 1;
}
