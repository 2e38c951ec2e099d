#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// The header fields of a message: "name: value" lines, names compared
// ignoring case, written back in the order they were added. Used for the
// debug HTTP server's requests and the Chrome-protocol header blocks.
class HttpHeader
{
public:
    virtual ~HttpHeader() = default;

    // Parses a header block (as taken by MessageReader::takeHeaderBlock).
    // False for a line without a name and colon, or a Content-Length that
    // is not a decimal number; the header is then left empty.
    bool parse(const QByteArray &block);

    bool hasKey(const QByteArray &name) const;
    // The first value of the field; empty when it is absent.
    QByteArray value(const QByteArray &name) const;
    // The values of every field of that name, in order.
    QList<QByteArray> values(const QByteArray &name) const;
    // The names of the fields, as spelt, in order.
    QList<QByteArray> names() const;
    // Replaces the first field of that name, or adds one at the end.
    void setValue(const QByteArray &name, const QByteArray &value);

    QByteArray contentType() const;
    void setContentType(const QByteArray &type);
    // 0 when the field is absent.
    qint64 contentLength() const;

    // One "name: value" line with CR LF per field; no closing empty line.
    QByteArray toByteArray() const;

protected:
    // The first line of the block; a plain header has no start line.
    virtual bool parseStartLine(const QByteArray &line);

private:
    bool parseField(const QByteArray &line);

    QList<QPair<QByteArray, QByteArray>> m_fields;
};
