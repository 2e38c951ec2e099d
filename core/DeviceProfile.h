#ifndef KORDANE_CORE_DEVICEPROFILE_H
#define KORDANE_CORE_DEVICEPROFILE_H

#include "core/SelectedDeviceUiData.h"

#include <QList>
#include <QString>
#include <QStringList>

// One runtime version of a platform as the device settings form offers it.
// The four lists run in parallel, one entry per resolution option.
struct DeviceProfileVersion
{
    QString label;
    QStringList resolutions;
    QStringList devices;
    QStringList deviceUrls;
    QStringList touchDeviceUrls;
};

// One platform with everything the device settings form lets the user
// choose for it, and the stored settings to select first.
struct DeviceProfile
{
    QString platform;
    QList<DeviceProfileVersion> versions;
    QStringList languages;
    SelectedDeviceUiData current;
    QStringList deviceTypes;
    bool veskApp = false;
    bool hasDeviceID = false;
};

#endif
