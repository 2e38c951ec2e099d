#ifndef KORDANE_CORE_DEVICESETTINGSFORM_H
#define KORDANE_CORE_DEVICESETTINGSFORM_H

#include "core/DeviceProfile.h"
#include "core/SelectedDeviceUiData.h"
#include "core/TorvalineWidget.h"

#include <QList>

// What the device engine needs of the device settings form, which the phone
// device layer builds on top of the core: the engine fills its choices,
// shows, hides and closes it, and hears the user's confirmed choice.
class DeviceSettingsForm : public TorvalineWidget
{
    Q_OBJECT

public:
    using TorvalineWidget::TorvalineWidget;

    // Fills the choices from one profile per platform and selects the values
    // stored in each profile's `current`.
    virtual void setDeviceProfiles(const QList<DeviceProfile> &profiles) = 0;

signals:
    // The user confirmed the form; the data carries no access point.
    void deviceSettingsUpdated(const SelectedDeviceUiData &data);
    // The user asked to drop the device ID.
    void removeDeviceIDCookie();
};

#endif
