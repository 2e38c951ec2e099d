/*
 * Stores the input as the settings file of a Logger on an emptied scratch folder, then reads it
 * back.
 */
#include "tests/fuzz/FuzzSupport.h"
#include "core/Logger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Logger logger(FuzzSupport::emptyScratchFolder() + QLatin1Char('/'));
    FuzzSupport::writeFile(logger.settingsFilePath(), FuzzSupport::bytes(data, size));
    logger.readLogSettings();
    logger.level();
    logger.sizeLimit();
    return 0;
}
