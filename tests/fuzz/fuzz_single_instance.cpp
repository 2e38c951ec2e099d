#include "tests/fuzz/FuzzSupport.h"
#include "core/LocalPeer.h"
#include "core/StartupParameters.h"

// What a later instance (or anything else that can reach the socket) sends,
// and the start-up record the running instance makes of it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString message;
    if (LocalPeer::readFrame(FuzzSupport::bytes(data, size), &message) == LocalPeer::Frame::Complete) {
        StartupParameters parameters;
        parseStartupParameters(message, parameters);
    }
    return 0;
}
