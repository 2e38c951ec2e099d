#pragma once

#include "engine/debugger/HttpHeader.h"

// A request header: the request line "METHOD path HTTP/d.d" before the fields.
class HttpRequestHeader : public HttpHeader
{
public:
    QByteArray method() const { return m_method; }
    QByteArray path() const { return m_path; }

protected:
    bool parseStartLine(const QByteArray &line) override;

private:
    QByteArray m_method;
    QByteArray m_path;
};
