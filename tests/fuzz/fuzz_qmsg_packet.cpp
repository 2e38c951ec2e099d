/*
 * Splits the input into packets and tests each complete payload for a break event, stopping at the
 * first result other than Complete.
 */
#include "tests/fuzz/FuzzSupport.h"
#include "engine/debugger/ChromeMessages.h"
#include "engine/debugger/MessageReader.h"

// The debug back end's stream of "QMSG" packets.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray buffer = FuzzSupport::bytes(data, size);
    QByteArray payload;
    while (MessageReader::takePacket(buffer, payload) == MessageReader::Result::Complete)
        ChromeMessages::isBreakEvent(payload);
    return 0;
}
