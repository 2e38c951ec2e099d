/*
 * Decodes the input as local 8-bit text and parses it as one event.
 */
#include "tests/fuzz/FuzzSupport.h"
#include "runtime/PluginServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PluginServer::parseEvent(QString::fromLocal8Bit(FuzzSupport::bytes(data, size)));
    return 0;
}
