/*
 * Edits inline style text by exact string matching, so adding and removing must share one
 * constant.
 */
#include "device/ActiveOutline.h"

namespace {

const char Declaration[] = "outline-style: solid; outline-width: 2px; outline-color: rgb(0, 169, 247);";

} // namespace

namespace ActiveOutline {

QString text()
{
    return QLatin1Char(';') + QLatin1String(Declaration);
}

QString added(const QString &style)
{
    return style + text();
}

QString removed(const QString &style)
{
    QString result = style;
    // The longer form goes first; the reverse order would leave stray semicolons behind.
    result.remove(text(), Qt::CaseSensitive);
    result.remove(QLatin1String(Declaration), Qt::CaseSensitive);
    return result;
}

} // namespace ActiveOutline
