#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// One HTTP/1.0 answer of the debug HTTP server, as text: the status line
// (reason "OK" for 200, "Not Modified" for 304, "Not OK" for any other),
// content-length, content-type when there is one, any further header lines,
// an empty line, the body. A 304 never has a body, and so no content-length.
struct HttpResponse
{
    static constexpr int NotModified = 304;

    int status = 200;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header() const;
};
