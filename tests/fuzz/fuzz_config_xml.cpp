/*
 * Writes the input to config.xml in an emptied scratch folder and runs three WebAppConfigReader
 * functions over that one file, ignoring what they return.
 */
#include "tests/fuzz/FuzzSupport.h"
#include "runtime/WebAppConfigReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::emptyScratchFolder() + QStringLiteral("/config.xml");
    FuzzSupport::writeFile(path, FuzzSupport::bytes(data, size));
    WebAppConfigReader::readProperties(path);
    QString name;
    WebAppConfigReader::scanPlatformFeature(path, QStringLiteral("http://"), &name);
    WebAppConfigReader::readContentSource(path, &name);
    return 0;
}
