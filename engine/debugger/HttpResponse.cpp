#include "engine/debugger/HttpResponse.h"

QByteArray HttpResponse::header() const
{
    QByteArray text = "HTTP/1.0 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not OK")
        + "\r\ncontent-length: " + QByteArray::number(body.size()) + "\r\n";
    if (!contentType.isEmpty())
        text += "content-type: " + contentType + "\r\n";
    for (const auto &line : headers)
        text += line.first + ": " + line.second + "\r\n";
    return text + "\r\n";
}
