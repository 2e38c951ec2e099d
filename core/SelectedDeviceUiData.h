#ifndef KORDANE_CORE_SELECTEDDEVICEUIDATA_H
#define KORDANE_CORE_SELECTEDDEVICEUIDATA_H

#include <QMetaType>
#include <QString>

// The device the user selected: what the device settings form hands to the
// device engine, and the engine's copy of the current selection.
class SelectedDeviceUiData
{
public:
    SelectedDeviceUiData() = default;
    // The form's choice; it has no access point.
    SelectedDeviceUiData(const QString &platform, const QString &brinVersion, const QString &resolution,
                         const QString &language, const QString &deviceType, bool hasDeviceID);

    QString platform;
    QString brinVersion;
    QString resolution;
    // As shown to the user, such as "English(en-US)" or "EN".
    QString language;
    QString deviceType;
    bool hasDeviceID = false;
    // The geolocation access point, the decimal text of an int.
    QString accessLocation;
};

Q_DECLARE_METATYPE(SelectedDeviceUiData)

#endif
