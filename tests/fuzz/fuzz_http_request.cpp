/*
 * Takes header blocks off the input until no complete one is left. Only a block that parses has
 * its accessors and serialiser called, and their results are dropped, so a run can fail only
 * inside the called code.
 */
#include "tests/fuzz/FuzzSupport.h"
#include "engine/debugger/HttpRequestHeader.h"
#include "engine/debugger/MessageReader.h"

// The debug HTTP server's request: a header block with its request line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray buffer = FuzzSupport::bytes(data, size);
    QByteArray block;
    while (MessageReader::takeHeaderBlock(buffer, block) == MessageReader::Result::Complete) {
        HttpRequestHeader header;
        if (header.parse(block)) {
            header.method();
            header.path();
            header.contentType();
            header.contentLength();
            header.toByteArray();
        }
    }
    return 0;
}
