#include "core/TextHelpers.h"

#include "core/Diagnostics.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const int gUnicodeEscapeLength = 4;
const int gLongWordLength = 22;
const int gWordBreakPosition = 20;

} // namespace

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool isHexString(const QString &text)
{
    for (const QChar c : text) {
        if (!isHexDigit(c))
            return false;
    }
    return true;
}

QString unescapeText(const QByteArray &input, bool *ok)
{
    // Starts as false so that each early return below reports failure.
    if (ok)
        *ok = false;
    QString result;
    QByteArray collected;
    for (int i = 0; i < input.size(); ++i) {
        const char byte = input.at(i);
        if (byte != '\\') {
            collected.append(byte);
            continue;
        }
        if (++i >= input.size())
            break;
        const char escaped = input.at(i);
        switch (escaped) {
        case 'b':
            collected.append('\b');
            break;
        case 'f':
            collected.append('\f');
            break;
        case 'n':
            collected.append('\n');
            break;
        case 'r':
            collected.append('\r');
            break;
        case 't':
            collected.append('\t');
            break;
        case 'u': {
            // The bytes gathered so far come before this character, so they are converted first to
            // keep the order.
            result += QString::fromUtf8(collected);
            collected.clear();
            if (input.size() - (i + 1) < gUnicodeEscapeLength)
                return QString();
            const QString high = QString::fromLatin1(input.mid(i + 1, 2));
            const QString low = QString::fromLatin1(input.mid(i + 3, 2));
            // toUShort() alone would also take a sign, as in "+1".
            if (!isHexString(high) || !isHexString(low)) {
                qCDebug(lcCore) << "Not an hex string:" << high << low;
                return QString();
            }
            bool highOk = false;
            bool lowOk = false;
            const ushort highValue = high.toUShort(&highOk, 16);
            const ushort lowValue = low.toUShort(&lowOk, 16);
            if (!highOk || !lowOk) {
                qCDebug(lcCore) << "error converting hex value to short:" << (highOk ? low : high);
                return QString();
            }
            result += QChar(ushort((highValue & 255) * 256 + (lowValue & 255)));
            // Leaves i on the last digit; the loop's ++i steps past it.
            i += gUnicodeEscapeLength;
            break;
        }
        default:
            collected.append(escaped);
            break;
        }
    }
    result += QString::fromUtf8(collected);
    if (ok)
        *ok = true;
    return result;
}

QString breakLongWord(const QString &text)
{
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("\\s+")));
    QString longest;
    for (const QString &part : parts) {
        if (part.size() > longest.size())
            longest = part;
    }
    if (longest.size() <= gLongWordLength)
        return text;
    const QString broken = longest.left(gWordBreakPosition) + QLatin1Char(' ') + longest.mid(gWordBreakPosition);
    // replace() changes each occurrence of the word. A word of 25 characters becomes 20, a space
    // and 5.
    return QString(text).replace(longest, broken);
}
