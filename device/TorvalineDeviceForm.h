#ifndef KORDANE_DEVICE_TORVALINEDEVICEFORM_H
#define KORDANE_DEVICE_TORVALINEDEVICEFORM_H

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace Ui {

// The device settings window's form, built in code without layouts: the
// frame, the platform, API version, device type, resolution and language
// choices, the Apply and Reset Device ID buttons and the device list label.
class TorvalineDevice
{
public:
    void setupUi(QWidget *window);
    void retranslateUi(QWidget *window);

    QFrame *frameHandle = nullptr;
    QFrame *frameHeaderRight = nullptr;
    QToolButton *events_close_btn = nullptr;
    // Lies below the window, so it is never seen.
    QToolButton *events_minimize_btn = nullptr;
    QFrame *frameHeaderLeft = nullptr;
    QLabel *WindowTitleShadow = nullptr;
    QFrame *frameBody = nullptr;
    QLabel *label_DeviceOS = nullptr;
    QComboBox *settings_platform_combo = nullptr;
    QPushButton *settings_apply_btn = nullptr;
    QComboBox *settings_brinversion_combox = nullptr;
    QLabel *label_5 = nullptr;
    QComboBox *settings_resolution_combo = nullptr;
    QLabel *label_6 = nullptr;
    QLabel *label_7 = nullptr;
    QComboBox *settings_language_combo = nullptr;
    QLabel *label_DeviceType = nullptr;
    QComboBox *m_deviceCombo = nullptr;
    QFrame *line = nullptr;
    QLabel *settings_deviceslist_label = nullptr;
    QLabel *label_DeviceOSType = nullptr;
    QPushButton *settings_resetID_btn = nullptr;
    QFrame *frameFooter = nullptr;
    QFrame *frameFooterRight = nullptr;
    QFrame *frameFooterLeft = nullptr;
    QLabel *WindowTitle = nullptr;
};

} // namespace Ui

#endif
