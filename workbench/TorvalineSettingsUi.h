/*
 * Gathers one settings window's widgets as named pointers, with setupUi and retranslateUi both
 * taking the window they work on. The fields are public, so code that holds a form reaches its
 * widgets directly. Each starts as null and must be assigned before use. Forward declarations are
 * enough for pointers, so a source file that calls into a widget has to include that widget's own
 * header.
 */
#ifndef KORDANE_WORKBENCH_TORVALINESETTINGSUI_H
#define KORDANE_WORKBENCH_TORVALINESETTINGSUI_H

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RemoteDebugSettings;
class QToolButton;
class QWidget;

namespace Ui {

// The settings window's form, built in code: the frame, the proxy choice
// with its fields and buttons, the download folder, the reload option and
// debugging from other machines.
// The schedule and update widgets are kept hidden.
class TorvalineSettings
{
public:
    void setupUi(QWidget *window);
    void retranslateUi(QWidget *window);

    // Plain pointers: destroying this object deletes no widget. A widget with a Qt parent is
    // deleted by that parent, and the pointer kept here then dangles.
    QFrame *frameHandle = nullptr;
    QFrame *frameHeaderRight = nullptr;
    QToolButton *events_close_btn = nullptr;
    QToolButton *events_minimize_btn = nullptr;
    QFrame *frameHeaderLeft = nullptr;
    QLabel *WindowTitleShadow = nullptr;
    QLabel *WindowTitle = nullptr;
    QFrame *frameBody = nullptr;
    QLineEdit *proxy_address_lineedit = nullptr;
    QLabel *label_6 = nullptr;
    QLabel *UpdatesTitle = nullptr;
    // Qt makes radio buttons exclusive among siblings by default, so moving one of the four proxy
    // buttons to another parent changes which ones switch each other off.
    QRadioButton *proxy_noproxy_radiobtn = nullptr;
    QFrame *hLine = nullptr;
    QPushButton *proxy_apply_btn = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *update_currentverioninfo_lbl = nullptr;
    QRadioButton *proxy_systemproxy_radiobtn = nullptr;
    QLabel *update_info_lbl = nullptr;
    QLabel *ProxySettingsTitle = nullptr;
    QLineEdit *proxy_port_lineedit = nullptr;
    QPushButton *proxy_reset_btn = nullptr;
    QLabel *update_nextupdate_lbl = nullptr;
    QPushButton *proxy_testconnection_btn = nullptr;
    QRadioButton *proxy_ipaddress_radiobtn = nullptr;
    QComboBox *update_schedulelist_combobox = nullptr;
    QPushButton *update_checkforupdates_btn = nullptr;
    QPushButton *browse_btn = nullptr;
    QLineEdit *change_path_lineedit = nullptr;
    QCheckBox *checkBox = nullptr;
    RemoteDebugSettings *remoteDebugSettings = nullptr;
    QFrame *frameFooter = nullptr;
    QFrame *frameFooterRight = nullptr;
    QFrame *frameFooterLeft = nullptr;
    QLabel *update_status_lbl = nullptr;
    QLineEdit *proxy_address_url_lineedit = nullptr;
    QRadioButton *proxy_url_radiobtn = nullptr;
};

} // namespace Ui

#endif
