/*
 * Replays one fuzz input as the bytes of a connection, cutting messages off the front of the
 * buffer until it no longer holds a whole one.
 */
#include "tests/fuzz/FuzzSupport.h"
#include "engine/debugger/ChromeMessages.h"
#include "engine/debugger/HttpHeader.h"
#include "engine/debugger/MessageReader.h"

// A Chrome-protocol connection: the handshake line, then header blocks each
// followed by the body their Content-Length announces.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray buffer = FuzzSupport::bytes(data, size);
    QByteArray line;
    if (MessageReader::takeLine(buffer, line) != MessageReader::Result::Complete)
        return 0;
    QByteArray block;
    while (MessageReader::takeHeaderBlock(buffer, block) == MessageReader::Result::Complete) {
        HttpHeader header;
        // Can't loop forever, since takeHeaderBlock() has already removed the bad block.
        if (!header.parse(block))
            continue;
        const qint64 length = header.contentLength();
        // A body that is not all there ends the run, as no more bytes will come; the check also
        // keeps the int casts below in range.
        if (length < 0 || length > buffer.size())
            return 0;
        const QByteArray body = buffer.left(int(length));
        buffer.remove(0, int(length));
        const QByteArray tool = header.value("Tool");
        if (ChromeMessages::classify(tool, body) == ChromeMessages::Command::LaunchTab)
            ChromeMessages::launchUrl(body);
        ChromeMessages::frame(tool, header.value("Destination"), body, header.contentType());
    }
    return 0;
}
