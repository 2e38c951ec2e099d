#ifndef KORDANE_CORE_TORVALINEDEVICEENGINE_H
#define KORDANE_CORE_TORVALINEDEVICEENGINE_H

#include "core/DeviceProfile.h"
#include "core/SelectedDeviceUiData.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class DeviceSettingsForm;
class QWidget;
class TorvalineConfiguration;

// The device the simulator imitates for the open web app: platform, runtime
// version, resolution, language, input type, device-ID header and
// geolocation access point. It keeps them per app in the settings store,
// fills in defaults from "settings.xml" on an app's first start, hands them
// to the current web app, puts the platform's user agent into the process
// environment, and runs the device settings form.
class TorvalineDeviceEngine : public QObject
{
    Q_OBJECT

public:
    // Builds the device settings form; the phone device layer registers it.
    using FormFactory = std::function<DeviceSettingsForm *()>;

    // Answers from `configuration`; the program's engine uses the loaded
    // "settings.xml".
    explicit TorvalineDeviceEngine(const TorvalineConfiguration *configuration, QObject *parent = nullptr);
    ~TorvalineDeviceEngine() override;

    static TorvalineDeviceEngine *instance();
    static void setFormFactory(FormFactory factory);

    QString settingsTable() const;
    SelectedDeviceUiData selected() const;
    // The profiles the form offers, one per platform of the current widget type.
    QList<DeviceProfile> deviceProfiles() const;

    // Builds the form on first use, fills its choices and shows it, or hides
    // it when it is shown. `parent` and `flags` make it a window of its own.
    void showDeviceUi(QWidget *parent, Qt::WindowFlags flags);
    void closeDeviceUi();
    // Recomputes the app's settings table and gives it to the current web app.
    void updateSettingsTable();
    // Keeps the location access chosen in the option menu ("0" always ask,
    // "1" always allow, "2" never allow) for the app: stored in its settings
    // table, where the next open reads it, and handed to the current web app.
    void storeAccessLocation(const QString &accessLocation);

signals:
    // Both carry whether the user agreed to reopen the web app.
    void settingsChanged(bool reopen);
    void beforeSettingsChanged(bool reopen);

public slots:
    void prepareInitialSettings();
    void deviceUiChanged(const SelectedDeviceUiData &data);
    void resetDeviceIDStorageSetting();

private:
    void recomputeSettingsTable();
    QVariant read(const QString &key) const;
    bool store(const QString &key, const QVariant &value) const;
    // Stores a value; when that fails, tells the user the given text.
    bool storeOrTell(const QString &key, const QVariant &value, const QString &failure) const;
    void publishUserAgent() const;

    const TorvalineConfiguration *m_configuration;
    QString m_settingsTable;
    SelectedDeviceUiData m_selected;
    QPointer<DeviceSettingsForm> m_deviceUi;
};

#endif
