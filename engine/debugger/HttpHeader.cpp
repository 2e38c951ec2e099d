/*
 * Reads a block of header lines into an ordered list of names and values, and writes such a list
 * back as text. parse() replaces the whole list: the first line goes to parseStartLine(), later
 * ones to parseField() or onto the value before them, and one bad line leaves the list empty.
 * Lookups ignore the case of names and take the first match, except values(), which gathers every
 * one.
 */
#include "engine/debugger/HttpHeader.h"

namespace {
const QByteArray ContentTypeName = "content-type";
const QByteArray ContentLengthName = "content-length";

// At most 18 digits, so that the number always fits a qint64, whose largest value has 19. Signs
// and inner spaces are refused.
bool isDecimal(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}
} // namespace

bool HttpHeader::parse(const QByteArray &block)
{
    m_fields.clear();
    QList<QByteArray> lines = block.split('\n');
    bool first = true;
    bool ok = true;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (first) {
            first = false;
            ok = parseStartLine(line);
        } else if (line.isEmpty()) {
            continue;
        } else if ((line.at(0) == ' ' || line.at(0) == '\t') && !m_fields.isEmpty()) {
            // A folded line continues the previous value.
            m_fields.last().second += ' ' + line.trimmed();
        } else {
            ok = parseField(line);
        }
        if (!ok)
            break;
    }
    // Checked only after the loop, because a folded line may still have extended the value: "1"
    // continued by "2" becomes "1 2" and fails.
    if (ok && hasKey(ContentLengthName))
        ok = isDecimal(value(ContentLengthName));
    // A failed parse leaves no fields behind, not even the good ones read before the bad line.
    if (!ok)
        m_fields.clear();
    return ok;
}

bool HttpHeader::parseStartLine(const QByteArray &line)
{
    // An empty first line is accepted and adds no field.
    return line.isEmpty() || parseField(line);
}

bool HttpHeader::parseField(const QByteArray &line)
{
    // Only the first colon separates, so "Host: localhost:8080" gives the value "localhost:8080".
    // A line without a colon, or with nothing before it, fails.
    const int colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    const QByteArray name = line.left(colon).trimmed();
    if (name.isEmpty())
        return false;
    m_fields.append({name, line.mid(colon + 1).trimmed()});
    return true;
}

bool HttpHeader::hasKey(const QByteArray &name) const
{
    for (const auto &field : m_fields) {
        if (qstricmp(field.first.constData(), name.constData()) == 0)
            return true;
    }
    return false;
}

QByteArray HttpHeader::value(const QByteArray &name) const
{
    for (const auto &field : m_fields) {
        if (qstricmp(field.first.constData(), name.constData()) == 0)
            return field.second;
    }
    return QByteArray();
}

QList<QByteArray> HttpHeader::values(const QByteArray &name) const
{
    QList<QByteArray> found;
    for (const auto &field : m_fields) {
        if (qstricmp(field.first.constData(), name.constData()) == 0)
            found.append(field.second);
    }
    return found;
}

QList<QByteArray> HttpHeader::names() const
{
    QList<QByteArray> names;
    for (const auto &field : m_fields)
        names.append(field.first);
    return names;
}

// Replaces the first field of that name in its place and leaves later duplicates alone; a new name
// goes to the end.
void HttpHeader::setValue(const QByteArray &name, const QByteArray &value)
{
    for (auto &field : m_fields) {
        if (qstricmp(field.first.constData(), name.constData()) == 0) {
            field.second = value;
            return;
        }
    }
    m_fields.append({name, value});
}

QByteArray HttpHeader::contentType() const
{
    return value(ContentTypeName);
}

void HttpHeader::setContentType(const QByteArray &type)
{
    setValue(ContentTypeName, type);
}

qint64 HttpHeader::contentLength() const
{
    // A missing field gives 0, the same as a stated length of 0; hasKey() tells them apart.
    return value(ContentLengthName).toLongLong();
}

// Writes the fields in list order, each with its line end, but not the blank line that closes a
// header.
QByteArray HttpHeader::toByteArray() const
{
    QByteArray text;
    for (const auto &field : m_fields)
        text += field.first + ": " + field.second + "\r\n";
    return text;
}
