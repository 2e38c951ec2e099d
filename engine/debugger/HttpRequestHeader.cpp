/*
 * Takes the method and path from a request line of exactly three words ending in a version such as
 * HTTP/1.1; a refused line leaves both fields as they were.
 */
#include "engine/debugger/HttpRequestHeader.h"

#include <QList>

namespace {
bool isVersion(const QByteArray &text)
{
    return text.size() == 8 && text.startsWith("HTTP/") && text.at(5) >= '0' && text.at(5) <= '9'
        && text.at(6) == '.' && text.at(7) >= '0' && text.at(7) <= '9';
}
} // namespace

bool HttpRequestHeader::parseStartLine(const QByteArray &line)
{
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() != 3 || !isVersion(parts.at(2)))
        return false;
    m_method = parts.at(0);
    m_path = parts.at(1);
    return true;
}
