#include "FuzzSupport.h"
#include "core/LocalPeer.h"

// What a later instance (or anything else that can reach the socket) sends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString message;
    LocalPeer::readFrame(FuzzSupport::bytes(data, size), &message);
    return 0;
}
