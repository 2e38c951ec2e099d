/*
 * Decodes the input as UTF-8 and parses it as JSON, ignoring the outcome.
 */
#include "tests/fuzz/FuzzSupport.h"
#include "core/JsonParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool success = false;
    JsonParser::parse(QString::fromUtf8(FuzzSupport::bytes(data, size)), success);
    return 0;
}
