#include "core/SelectedDeviceUiData.h"

SelectedDeviceUiData::SelectedDeviceUiData(const QString &chosenPlatform, const QString &chosenVersion,
                                           const QString &chosenResolution, const QString &chosenLanguage,
                                           const QString &chosenDeviceType, bool sendDeviceID)
    : platform(chosenPlatform)
    , brinVersion(chosenVersion)
    , resolution(chosenResolution)
    , language(chosenLanguage)
    , deviceType(chosenDeviceType)
    , hasDeviceID(sendDeviceID)
{
}
