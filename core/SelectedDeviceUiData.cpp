/*
 * Builds a selection from the six values of the form; accessLocation is not among the initialisers
 * and so starts empty.
 */
#include "core/SelectedDeviceUiData.h"

SelectedDeviceUiData::SelectedDeviceUiData(const QString &platform, const QString &brinVersion,
                                           const QString &resolution, const QString &language,
                                           const QString &deviceType, bool hasDeviceID)
    : platform(platform)
    , brinVersion(brinVersion)
    , resolution(resolution)
    , language(language)
    , deviceType(deviceType)
    , hasDeviceID(hasDeviceID)
{
}
