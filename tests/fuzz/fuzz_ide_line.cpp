#include "tests/fuzz/FuzzSupport.h"
#include "workbench/IdeMessageReader.h"

#include <algorithm>

// The IDE channel's byte stream. The first byte sets how the rest arrives
// in pieces, so joining split lines is exercised too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = size_t(data[0]) * 509 + 1;
    IdeMessageReader reader;
    QByteArray message;
    for (size_t offset = 1; offset < size; offset += piece) {
        reader.append(FuzzSupport::bytes(data + offset, std::min(piece, size - offset)));
        while (reader.next(message) != IdeMessageReader::Status::NeedMore) {
        }
    }
    return 0;
}
