/*
 * Builds the widgets of the settings window at fixed pixel positions and gives them their look and
 * texts. setupUi creates the header, body and footer frames in turn, fills each one right after
 * creating it, sets the Tab order and calls retranslateUi at the end. One style sheet on the
 * window reaches the whole tree through class names and object names, so renaming a widget can
 * change its appearance. No signals are connected here, and the widget pointers are usable only
 * once setupUi has set them.
 */
#include "workbench/TorvalineSettingsUi.h"

#include "core/FormBuilding.h"
#include "workbench/RemoteDebugSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using FormBuilding::child;
using FormBuilding::panel;
using FormBuilding::topLeftLabel;

namespace {

// The pieces join into one string, so a stray comma or an unclosed brace harms the whole sheet,
// not one rule. A selector with # outranks a plain class: UpdatesTitle takes 13px from its own
// rule but keeps the colour of the QLabel rule. Between selectors of equal weight the later one
// wins, which is why the pressed rules follow the hover rules: a button held down under the mouse
// matches both and shows Button_Click.png.
const char *const kStyleSheet =
    "QWidget#TorvalineSettings { background-image: url(:/Window-assets/tarnsperant.png); }\n"
    "QLabel { color: #b5bfc2; font-size: 12px; }\n"
    "QLabel#WindowTitle { color: #1e1e1e; font-size: 10pt; font-weight: bold; }\n"
    "QLabel#WindowTitleShadow { color: rgba(132, 135, 134, 255); font-size: 10pt; font-weight: bold; }\n"
    "QLabel#update_status_lbl { color: #b5bfc2; font-size: 11px; }\n"
    "QLabel#update_currentverioninfo_lbl { color: #fff; font-size: 12px; }\n"
    "QLabel#UpdatesTitle, QLabel#ProxySettingsTitle { font-size: 13px; font-weight: bold; }\n"
    "QToolButton#events_close_btn { border: none; background-color: none; background-position: center;"
    " background-repeat: no-repeat; width: 15px; height: 15px;"
    " image: url(:/Window-assets/Close_Normal.png); }\n"
    "QToolButton#events_close_btn:hover, QToolButton#events_close_btn:focus"
    " { image: url(:/Window-assets/Close_Hover.png); }\n"
    "QToolButton#events_close_btn:pressed { image: url(:/Window-assets/Close_Clicked.png); }\n"
    "QFrame#hLine { border-top: 1px solid #1f2120; border-left: 1px solid #1f2120;"
    " border-bottom: 1px solid #464948; border-right: 1px solid #464948; }\n"
    "QFrame#frameBody { background-color: #2c2e2d; border: none;"
    " border-left: 5px solid rgb(55, 58, 56); border-right: 5px solid rgb(55, 58, 56); }\n"
    "QFrame#frameHandle { background-image: url(:/Window-assets/top_middle.png);"
    " background-repeat: repeat-x; padding: 0 10px; border: none; }\n"
    "QFrame#frameHeaderRight { background-image: url(:/Window-assets/top_right.png);"
    " background-position: right top; background-repeat: no-repeat; min-height: 44px; border: none; }\n"
    "QFrame#frameHeaderLeft { background-image: url(:/Window-assets/top_left.png);"
    " background-repeat: no-repeat; min-height: 44px; border: none; }\n"
    "QFrame#frameFooter { background-image: url(:/Window-assets/bot_middle.png);"
    " background-repeat: repeat-x; background-position: bottom; min-height: 33px; border: none; }\n"
    "QFrame#frameFooterRight { background-image: url(:/Window-assets/bot_right.png);"
    " background-position: right bottom; background-repeat: no-repeat; border: none; }\n"
    "QFrame#frameFooterLeft { background-image: url(:/Window-assets/bot_left.png);"
    " background-position: left bottom; background-repeat: no-repeat; border: none; }\n"
    "QPushButton { color: #B7B7B7; font-weight: bold; font-size: 12px; border: 2px solid black;"
    " border-radius: 8px; min-height: 30px; padding: 0px; border-image: url(:/Button/Button_Normal.png); }\n"
    "QPushButton:hover, QPushButton:focus { border-image: url(:/Button/Button_Hover.png); }\n"
    "QPushButton:pressed { border-image: url(:/Button/Button_Click.png); }\n"
    "QPushButton:disabled { color: #ccc; border-image: url(:/Button/Button_Hover.png);"
    " border: 2px solid rgb(115, 115, 105); }\n"
    "QRadioButton { color: #B7B7B7; font-size: 12px; }\n"
    "QRadioButton::indicator { width: 13px; height: 13px; }\n"
    "QRadioButton::indicator:unchecked { image: url(:/Radiobuttons/Inactive.png); }\n"
    "QRadioButton::indicator:unchecked:hover, QRadioButton::indicator:unchecked:focus"
    " { image: url(:/Radiobuttons/Inactive-hover.png); }\n"
    "QRadioButton::indicator:unchecked:pressed { image: url(:/Radiobuttons/Active.png); }\n"
    "QRadioButton::indicator:checked { image: url(:/Radiobuttons/Active.png); }\n"
    "QRadioButton::indicator:checked:hover, QRadioButton::indicator:checked:focus"
    " { image: url(:/Radiobuttons/Clicked.png); }\n"
    "QRadioButton::indicator:checked:pressed { image: url(:/Radiobuttons/Inactive.png); }\n"
    "QCheckBox { color: #B7B7B7; font-size: 12px; }\n"
    "QComboBox { color: #B7B7B7; font-weight: bold; font-size: 12px; border: 2px solid black;"
    " border-radius: 8px; height: 30px; padding-left: 12px;"
    " background-image: url(:/DropdownMenu/images/Combox-bg.png); }\n"
    "QComboBox::drop-down { width: 30px; height: 30px;"
    " background-image: url(:/DropdownMenu/images/Drop-Down-Bg.png); }\n"
    "QComboBox::down-arrow { image: url(:/DropdownMenu/images/Down-Arrow.png); }\n"
    "QComboBox::down-arrow:on { image: url(:/DropdownMenu/images/Up-Arrow.png); }\n"
    "QComboBox QAbstractItemView { color: black; background-color: #e6e6e6;"
    " selection-color: rgb(45, 29, 168); selection-background-color: #e6e6e6;"
    " border: 1px solid black; border-radius: 5px; }\n"
    "QProgressBar { border-radius: 3px; min-height: 8px; background-color: rgb(132, 148, 153); }\n"
    "QProgressBar::chunk { background-image: url(:/Progressbar/Progress_blue.png); }\n"
    "QLineEdit { border-radius: 3px; background-color: rgb(230, 230, 230); padding: 3px;"
    " height: 20px; font-size: 12px; }\n";

// The context name is the key under which translation files list these texts, so it has to stay
// the same as theirs. A text without a translation comes back unchanged.
QString translate(const char *text)
{
    return QCoreApplication::translate("TorvalineSettings", text);
}

} // namespace

namespace Ui {

// There is no layout: each rectangle is relative to the widget's parent, and siblings created
// later are drawn above earlier ones, so the order of creation matters wherever rectangles
// overlap.
void TorvalineSettings::setupUi(QWidget *window)
{
    // The first rule of the style sheet finds the window by this name.
    window->setObjectName(QStringLiteral("TorvalineSettings"));
    // Blocks input to the application's other windows while this one is open. Qt applies a change
    // of modality only when a window is shown, so it is set before that.
    window->setWindowModality(Qt::ApplicationModal);
    window->resize(400, 522);
    // Minimum and maximum share the height 522, so only the width can change, from 400 to 600. The
    // three frames fill that height exactly: 53 + 436 + 33 = 522. A taller body needs these sizes
    // and the footer's position changed with it.
    window->setMinimumSize(400, 522);
    window->setMaximumSize(600, 522);
    window->setAutoFillBackground(false);
    // Set on the window, the sheet also applies to children added afterwards, including those
    // inside remoteDebugSettings. The conversion reads the bytes as Latin-1, so the sheet should
    // stay plain ASCII.
    window->setStyleSheet(QLatin1String(kStyleSheet));

    frameHandle = panel(window, "frameHandle", QRect(0, 0, 400, 53));
    // The header images are stacked by nesting: the repeated middle on frameHandle, the right
    // corner over it, and the left corner as a child of the right one. Although 80 high, this
    // frame shows only its top 53 rows, because its parent clips it.
    frameHeaderRight = panel(frameHandle, "frameHeaderRight", QRect(0, 0, 400, 80));
    events_close_btn = child<QToolButton>(frameHeaderRight, "events_close_btn", QRect(380, 5, 15, 15));
    events_close_btn->setMinimumSize(15, 15);
    events_close_btn->setMaximumSize(8, 8);
    events_minimize_btn = child<QToolButton>(frameHeaderRight, "events_minimize_btn", QRect(334, 600, 15, 34));
    events_minimize_btn->setEnabled(false);
    frameHeaderLeft = panel(frameHeaderRight, "frameHeaderLeft", QRect(0, 0, 171, 53));
    // The shadow is created before the title and lies one pixel right and down of it, at (11, 6)
    // against (10, 5), so the title is drawn on top. Move both together.
    WindowTitleShadow = topLeftLabel(frameHeaderLeft, "WindowTitleShadow", QRect(11, 6, 190, 20));
    WindowTitleShadow->setAcceptDrops(false);
    WindowTitle = topLeftLabel(frameHeaderLeft, "WindowTitle", QRect(10, 5, 190, 20));
    WindowTitle->setTextFormat(Qt::PlainText);

    // Positions in here count from the top of the body, 53 pixels below the window's: the address
    // field at 112 appears at 165 in the window.
    frameBody = panel(window, "frameBody", QRect(0, 53, 400, 436));
    proxy_address_lineedit = child<QLineEdit>(frameBody, "proxy_address_lineedit", QRect(60, 112, 241, 26));
    // This label and the other controls hidden below share their space with visible ones. label_4,
    // for example, covers rows 260 to 276, while the path field takes 239 to 265. Showing one of
    // them needs a new position first.
    label_6 = child<QLabel>(frameBody, "label_6", QRect(250, 260, 90, 16));
    label_6->hide();
    UpdatesTitle = child<QLabel>(frameBody, "UpdatesTitle", QRect(15, 211, 211, 16));
    // The three proxy choices exclude each other because they are radio buttons with the same
    // parent, frameBody. Giving one a different parent would take it out of that group.
    proxy_noproxy_radiobtn = child<QRadioButton>(frameBody, "proxy_noproxy_radiobtn", QRect(17, 54, 270, 18));
    // With TabFocus the keyboard can reach the button, but a mouse click selects it without moving
    // the focus away from the current field.
    proxy_noproxy_radiobtn->setFocusPolicy(Qt::TabFocus);
    hLine = child<QFrame>(frameBody, "hLine", QRect(14, 198, 374, 3));
    hLine->setFrameShape(QFrame::HLine);
    hLine->setFrameShadow(QFrame::Sunken);
    proxy_apply_btn = child<QPushButton>(frameBody, "proxy_apply_btn", QRect(300, 152, 81, 34));
    proxy_apply_btn->setFlat(true);
    proxy_apply_btn->setFocusPolicy(Qt::StrongFocus);
    label_4 = child<QLabel>(frameBody, "label_4", QRect(15, 260, 111, 16));
    label_4->hide();
    update_currentverioninfo_lbl =
        child<QLabel>(frameBody, "update_currentverioninfo_lbl", QRect(240, 288, 151, 16));
    update_currentverioninfo_lbl->hide();
    proxy_systemproxy_radiobtn =
        child<QRadioButton>(frameBody, "proxy_systemproxy_radiobtn", QRect(17, 24, 270, 18));
    proxy_systemproxy_radiobtn->setFocusPolicy(Qt::TabFocus);
    update_info_lbl = child<QLabel>(frameBody, "update_info_lbl", QRect(140, 260, 81, 16));
    update_info_lbl->hide();
    ProxySettingsTitle = child<QLabel>(frameBody, "ProxySettingsTitle", QRect(15, 0, 211, 16));
    proxy_port_lineedit = child<QLineEdit>(frameBody, "proxy_port_lineedit", QRect(319, 112, 61, 26));
    proxy_reset_btn = child<QPushButton>(frameBody, "proxy_reset_btn", QRect(160, 152, 90, 34));
    proxy_reset_btn->setFocusPolicy(Qt::StrongFocus);
    update_nextupdate_lbl = child<QLabel>(frameBody, "update_nextupdate_lbl", QRect(130, 286, 101, 20));
    update_nextupdate_lbl->hide();
    proxy_testconnection_btn = child<QPushButton>(frameBody, "proxy_testconnection_btn", QRect(60, 152, 90, 34));
    proxy_testconnection_btn->setFocusPolicy(Qt::StrongFocus);
    proxy_ipaddress_radiobtn = child<QRadioButton>(frameBody, "proxy_ipaddress_radiobtn", QRect(17, 84, 270, 18));
    proxy_ipaddress_radiobtn->setFocusPolicy(Qt::TabFocus);
    update_schedulelist_combobox =
        child<QComboBox>(frameBody, "update_schedulelist_combobox", QRect(10, 285, 111, 30));
    // Four empty entries make room for the texts, since retranslateUi sets them by index and
    // setItemText ignores an index that does not exist.
    update_schedulelist_combobox->addItems({QString(), QString(), QString(), QString()});
    update_schedulelist_combobox->setFocusPolicy(Qt::WheelFocus);
    update_schedulelist_combobox->hide();
    update_checkforupdates_btn =
        child<QPushButton>(frameBody, "update_checkforupdates_btn", QRect(270, 289, 110, 34));
    update_checkforupdates_btn->setFlat(true);
    update_checkforupdates_btn->hide();
    browse_btn = child<QPushButton>(frameBody, "browse_btn", QRect(270, 235, 110, 34));
    browse_btn->setFlat(true);
    browse_btn->setFocusPolicy(Qt::StrongFocus);
    change_path_lineedit = child<QLineEdit>(frameBody, "change_path_lineedit", QRect(15, 239, 241, 26));
    // Stops typing only; the code can still set the text, and the user can still select and copy
    // it.
    change_path_lineedit->setReadOnly(true);
    checkBox = child<QCheckBox>(frameBody, "checkBox", QRect(20, 300, 361, 20));
    // Takes the rest of the body: 326 + 110 = 436, its full height. The check box above ends at
    // 320, so six pixels remain between them.
    remoteDebugSettings = new RemoteDebugSettings(frameBody);
    remoteDebugSettings->setGeometry(0, 326, 400, 110);

    // Starts where the body ends, 53 + 436 = 489. The status label is created after both corner
    // frames so that they do not cover it.
    frameFooter = panel(window, "frameFooter", QRect(0, 489, 400, 33));
    frameFooterRight = panel(frameFooter, "frameFooterRight", QRect(0, 0, 400, 33));
    frameFooterLeft = panel(frameFooter, "frameFooterLeft", QRect(0, 0, 120, 33));
    update_status_lbl = topLeftLabel(frameFooter, "update_status_lbl", QRect(10, 10, 350, 15));
    // Servers' reasons are shown as they are.
    update_status_lbl->setTextFormat(Qt::PlainText);

    // Both widgets belong to the window rather than to frameBody and start at row 530, below its
    // fixed height of 522. Being disabled, they are also passed over by the Tab key.
    proxy_address_url_lineedit = child<QLineEdit>(window, "proxy_address_url_lineedit", QRect(110, 530, 251, 26));
    proxy_address_url_lineedit->setEnabled(false);
    proxy_url_radiobtn = child<QRadioButton>(window, "proxy_url_radiobtn", QRect(10, 530, 191, 18));
    proxy_url_radiobtn->setEnabled(false);

    // Without these calls Tab would follow the order of creation, which starts with the address
    // field. Each call puts its second widget right after its first, so the pairs must run as a
    // chain, every one starting where the previous ended. The result follows the screen: the radio
    // buttons downwards, then address, port, Test, Reset and Save.
    QWidget::setTabOrder(proxy_systemproxy_radiobtn, proxy_noproxy_radiobtn);
    QWidget::setTabOrder(proxy_noproxy_radiobtn, proxy_ipaddress_radiobtn);
    QWidget::setTabOrder(proxy_ipaddress_radiobtn, proxy_address_lineedit);
    QWidget::setTabOrder(proxy_address_lineedit, proxy_port_lineedit);
    QWidget::setTabOrder(proxy_port_lineedit, proxy_testconnection_btn);
    QWidget::setTabOrder(proxy_testconnection_btn, proxy_reset_btn);
    QWidget::setTabOrder(proxy_reset_btn, proxy_apply_btn);
    // Hidden and disabled widgets keep their place in the chain but are skipped when Tab is
    // pressed.
    QWidget::setTabOrder(proxy_apply_btn, update_schedulelist_combobox);
    QWidget::setTabOrder(update_schedulelist_combobox, update_checkforupdates_btn);
    QWidget::setTabOrder(update_checkforupdates_btn, proxy_url_radiobtn);
    QWidget::setTabOrder(proxy_url_radiobtn, proxy_address_url_lineedit);
    QWidget::setTabOrder(proxy_address_url_lineedit, events_minimize_btn);
    QWidget::setTabOrder(events_minimize_btn, events_close_btn);

    // Has to come after all widgets exist, as it uses their pointers and the four combo box
    // entries.
    retranslateUi(window);
}

// Running this again for another language also resets the line edits and the status text, so
// whatever they held must be put back afterwards.
void TorvalineSettings::retranslateUi(QWidget *window)
{
    window->setWindowTitle(translate("Settings"));
    events_close_btn->setText(QString());
    events_minimize_btn->setText(QString());
    // Must stay the same text as the title, or the shadow no longer matches it.
    WindowTitleShadow->setText(translate("Settings"));
    WindowTitle->setText(translate("Settings"));
    // This prompt is the field's real text, not a Qt placeholder: text() returns it until
    // something replaces it, so code reading the field has to tell it from an address. The port
    // field works the same way with "Port".
    proxy_address_lineedit->setText(translate("Enter IP address or URL"));
    label_6->setText(translate("Current Version"));
    UpdatesTitle->setText(translate("Download Path:"));
    proxy_noproxy_radiobtn->setText(translate("No Proxy"));
    proxy_apply_btn->setText(translate("Save"));
    label_4->setText(translate("Schedule updates"));
    update_currentverioninfo_lbl->setText(translate("1.0.0.201008250795"));
    proxy_systemproxy_radiobtn->setText(translate("System Proxy"));
    update_info_lbl->setText(translate("Next update"));
    ProxySettingsTitle->setText(translate("Proxy Settings"));
    proxy_port_lineedit->setText(translate("Port"));
    proxy_reset_btn->setText(translate("Reset"));
    update_nextupdate_lbl->setText(translate("Tue Aug 10 2010"));
    proxy_testconnection_btn->setText(translate("Test"));
    proxy_ipaddress_radiobtn->setText(translate("Manual Proxy"));
    // The index decides which entry gets which text, so a new entry also needs another empty
    // string in setupUi.
    update_schedulelist_combobox->setItemText(0, translate("Monthly"));
    update_schedulelist_combobox->setItemText(1, translate("Weekly"));
    update_schedulelist_combobox->setItemText(2, translate("Daily"));
    update_schedulelist_combobox->setItemText(3, translate("Never"));
    update_checkforupdates_btn->setText(translate("Browse"));
    browse_btn->setText(translate("Change Path"));
    change_path_lineedit->setText(translate("Enter IP address or URL"));
    checkBox->setText(translate("Show popup message box when project modified"));
    update_status_lbl->setText(QString());
    proxy_address_url_lineedit->setText(translate("Enter URL"));
    proxy_url_radiobtn->setText(translate("Automatic proxy"));
}

} // namespace Ui
