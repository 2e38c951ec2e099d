/*
 * Parses the input as skin parameters through a text stream that works directly on the byte array,
 * without a file.
 */
#include "tests/fuzz/FuzzSupport.h"
#include "device/DeviceSkinParameters.h"

#include <QTextStream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray text = FuzzSupport::bytes(data, size);
    QTextStream stream(&text);
    DeviceSkinParameters parameters;
    QString error;
    parameters.parse(stream, &error);
    return 0;
}
