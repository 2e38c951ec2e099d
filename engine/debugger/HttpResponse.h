#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// One HTTP/1.0 answer of the debug HTTP server, as text: the status line
// (reason "OK" for 200, "Not OK" for any other), content-length, content-type
// when there is one, any further header lines, an empty line, the body.
struct HttpResponse
{
    int status = 200;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header() const;
};
