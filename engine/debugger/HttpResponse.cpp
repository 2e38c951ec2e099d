/*
 * Builds the text that precedes a response's body, from the status line to the closing empty line;
 * the caller has to send the body itself after it.
 */
#include "engine/debugger/HttpResponse.h"

namespace {
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case HttpResponse::NotModified:
        return "Not Modified";
    default:
        return "Not OK";
    }
}
} // namespace

QByteArray HttpResponse::header() const
{
    QByteArray text = "HTTP/1.0 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    // An empty body still announces a length of 0.
    if (status != NotModified)
        text += "content-length: " + QByteArray::number(body.size()) + "\r\n";
    if (!contentType.isEmpty())
        text += "content-type: " + contentType + "\r\n";
    for (const auto &line : headers)
        text += line.first + ": " + line.second + "\r\n";
    return text + "\r\n";
}
