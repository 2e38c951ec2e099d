/*
 * Escapes text for JavaScript and HTML, and marks the program's own page scripts.
 */
#include "core/TextEscape.h"

QString escapeJavaScriptString(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            escaped += QLatin1String("\\\\");
            break;
        case '\'':
            escaped += QLatin1String("\\'");
            break;
        case '"':
            escaped += QLatin1String("\\\"");
            break;
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        case 0x2028:
        case 0x2029:
            // Both code points have four hex digits already, so no fill is needed.
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16);
            break;
        default:
            if (c.unicode() < 0x20)
                escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    return escaped;
}

QString escapeHtml(const QString &text)
{
    // toHtmlEscaped() leaves the single quote alone, which would end an attribute quoted with it.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString ownPageScript(const QString &code)
{
    return QLatin1String("//TorvalineInternalScript\n") + code;
}
