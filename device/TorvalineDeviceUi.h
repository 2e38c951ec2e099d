#ifndef KORDANE_DEVICE_TORVALINEDEVICEUI_H
#define KORDANE_DEVICE_TORVALINEDEVICEUI_H

#include "core/DeviceProfile.h"
#include "core/DeviceSettingsForm.h"
#include "device/TorvalineDeviceForm.h"

#include <QList>
#include <QString>

class QKeyEvent;

// The "Device Settings" window, in which the user chooses the simulated
// device of the open web app (the platform is shown, not chosen) and can
// reset the stored device ID. The device engine creates and fills it and
// hears the choice; the form writes nothing to the settings store itself
// except through updateSelectedDeviceType().
class TorvalineDeviceUi : public DeviceSettingsForm, public Ui::TorvalineDevice
{
    Q_OBJECT

public:
    explicit TorvalineDeviceUi(QWidget *parent = nullptr);
    ~TorvalineDeviceUi() override;

    // Makes the device engine build its forms from this class.
    static void registerWithEngine();

    void setDeviceProfiles(const QList<DeviceProfile> &profiles) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void loadSupportedApiVersions(const QString &platform);
    void loadSupportedResolutions(const QString &version);
    // The argument is not read: the device type combo's text decides.
    void loadSupportedVeskResolutions(const QString &deviceType);
    void storeFinalSettings();
    void updateDeviceListAndUrl();
    void updateSelectedDeviceType();
    void resetDeviceID();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The first profile named `platform`, or null.
    const DeviceProfile *profile(const QString &platform) const;

    QList<DeviceProfile> m_profiles;
};

#endif
