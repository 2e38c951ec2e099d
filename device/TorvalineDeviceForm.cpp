/*
 * Builds the device settings window from fixed pixel rectangles and one style sheet that selects
 * widgets by object name. setupUi creates the widgets from the outside in, storing them in the
 * class's public pointers, and ends by calling retranslateUi for the texts. The combos get no real
 * choices here apart from two default device types; the window that owns the form fills them
 * later. Because nothing is laid out automatically, a change to one rectangle has to be matched by
 * hand in its neighbours.
 */
#include "device/TorvalineDeviceForm.h"

#include "core/FormBuilding.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using FormBuilding::child;
using FormBuilding::panel;
using FormBuilding::topLeftLabel;

namespace {

// Shares its look with the simulator's other frameless windows; the rules
// for labels this form lacks keep the sheets alike.
const char *const kStyleSheet =
    "QWidget#TorvalineDevice { background-image: url(:/Window-assets/tarnsperant.png); }\n"
    "#events_close_btn { border: none; background-color: none; background-position: center;"
    " background-repeat: no-repeat; min-width: 15px; min-height: 15px; width: 15px; height: 15px;"
    " image: url(:/Window-assets/Close_Normal.png); }\n"
    "#events_close_btn:hover { image: url(:/Window-assets/Close_Hover.png); }\n"
    "#events_close_btn:pressed { image: url(:/Window-assets/Close_Clicked.png); }\n"
    "QLabel#WindowTitle, #WindowTitleShadow { color: #1e1e1e; font-size: 10pt; font-weight: bold; }\n"
    "#WindowTitleShadow { color: rgba(132, 135, 134, 255); }\n"
    "a:link { color: rgb(141, 179, 191); }\n"
    "QLabel#label_DeviceOSType { color: #b5bfc2; font-size: 10pt; font-weight: bold; }\n"
    "QLabel#label_DeviceOS, #label_5, #label_6, #label_7, #label_8, #label_DeviceType"
    " { color: #b5bfc2; font-size: 12px; }\n"
    "QLabel#settings_deviceslist_label { color: #b5bfc2; font-size: 11px; v-align: top;"
    " text-decoration: none; }\n"
    "QLabel#update_currentverioninfo_lbl, #update_nextupdate_lbl { color: #fff; font-size: 12px; }\n"
    "QLabel#PowerLabel_1, QLabel#PowerLabel_2, QLabel#events_power_strength_value_lbl"
    " { color: #b5bfc2; font-size: 10px; qproperty-alignment: AlignCenter; }\n"
    "QLabel#UpdatesTitle, #ProxySettingsTitle { font-size: 13px; font-weight: bold; }\n"
    "Line, QLine, #line { border-top: 1px solid #1f2120; border-left: 1px solid #1f2120;"
    " border-bottom: 1px solid #464948; border-right: 1px solid #464948; }\n"
    "#frameBody { background-color: #2c2e2d; border: none; border-left: 5px solid rgb(55, 58, 56);"
    " border-right: 5px solid rgb(55, 58, 56); width: 100%; }\n"
    "#frameHandle { background-image: url(:/Window-assets/top_middle.png); background-repeat: repeat-x;"
    " padding: 0px 10px 0px 10px; border: none; }\n"
    "#frameHeaderRight { background-image: url(:/Window-assets/top_right.png);"
    " background-position: right top; background-repeat: no-repeat; border: none; min-height: 44px; }\n"
    "#frameHeaderLeft { background-image: url(:/Window-assets/top_left.png); background-repeat: no-repeat;"
    " border: none; min-height: 44px; }\n"
    "#frameFooter { background-image: url(:/Window-assets/bot_middle.png); background-repeat: repeat-x;"
    " background-position: left bottom; padding: 0px 10px 0px 10px; min-height: 33px; }\n"
    "#frameFooterRight { background-image: url(:/Window-assets/bot_right.png);"
    " background-position: right bottom; background-repeat: no-repeat; min-height: 33px; }\n"
    "#frameFooterLeft { background-image: url(:/Window-assets/bot_left.png);"
    " background-position: left bottom; background-repeat: no-repeat; min-height: 33px; }\n"
    "#events_exapndable_handle { min-width: 12px; min-height: 11px;"
    " background-image: url(:/Window-assets/expander_icon.png); }\n"
    "QPushButton#settings_apply_btn, QPushButton#settings_resetID_btn { color: #B7B7B7;"
    " background-image: url(:/Button/Button_Normal.png); background-position: 0px 0px;"
    " height: 30px; min-height: 30px; padding: 0px; font-weight: bold; font-size: 12px;"
    " border: 2px solid #000; border-radius: 8px; }\n"
    "QPushButton#settings_apply_btn:hover, QPushButton#settings_resetID_btn:hover"
    " { background-image: url(:/Button/Button_Hover.png); }\n"
    "QPushButton#settings_apply_btn:pressed, QPushButton#settings_resetID_btn:pressed"
    " { background-image: url(:/Button/Button_Click.png); }\n"
    "QPushButton#settings_apply_btn:disabled, QPushButton#settings_resetID_btn:disabled { color: #ccc;"
    " background-image: url(:/Button/Button_Hover.png); border: 2px solid rgb(115, 115, 105); }\n"
    "QComboBox { color: #B7B7B7; padding-left: 12px; font-weight: bold; font-size: 12px;"
    " border: 2px solid #000; border-radius: 8px; height: 30px;"
    " background-image: url(:/DropdownMenu/images/Combox-bg.png); background-position: left center; }\n"
    "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right; width: 30px;"
    " height: 30px; image: url(:/DropdownMenu/images/Drop-Down-Bg.png); right: 1px; top: -2px; }\n"
    "QComboBox::down-arrow { image: url(:/DropdownMenu/images/Down-Arrow.png); margin-left: 2px; }\n"
    "QComboBox::down-arrow:on { image: url(:/DropdownMenu/images/Up-Arrow.png); }\n"
    "QComboBox QAbstractItemView { padding: 15px 5px 5px 5px; color: #000;"
    " selection-color: rgb(45, 29, 168); selection-background-color: #e6e6e6; background-color: #e6e6e6;"
    " background-image: url(:/Window-assets/tarnsperant.png); border: 1px solid #000; border-radius: 5px;"
    " top: -10px; margin-top: -10px; outline: none; }\n"
    "QLineEdit { border-radius: 3px; background-color: rgb(230, 230, 230); padding: 3px; height: 20px;"
    " min-height: 20px; font-size: 12px; }\n";

// Looks the text up under the context "TorvalineDevice", which translation files must use too;
// without a translation Qt returns the source text.
QString translate(const char *text)
{
    return QCoreApplication::translate("TorvalineDevice", text);
}

} // namespace

namespace Ui {

// Must run before any of the widget pointers is used, as they are null until then. Siblings
// created later lie above earlier ones, so the order of creation decides what covers what. It also
// gives the default Tab order, so moving lines changes keyboard navigation.
void TorvalineDevice::setupUi(QWidget *window)
{
    // The first style rule selects the window by this name, so the two must change together.
    window->setObjectName(QStringLiteral("TorvalineDevice"));
    window->resize(370, 391);
    // Equal minimum and maximum sizes stop the window from being resized, which the fixed
    // rectangles below depend on.
    window->setMinimumSize(370, 391);
    window->setMaximumSize(370, 391);
    window->setAutoFillBackground(false);
    window->setStyleSheet(QLatin1String(kStyleSheet));

    // Three bands stack up to the window's height: the header takes 53 pixels, the body 305 from y
    // = 53, and the footer 33 from y = 358, which ends at 391. The header is also the area the
    // window is dragged by.
    frameHandle = panel(window, "frameHandle", QRect(0, 0, 370, 53));
    // Taller than its parent, which clips it to 53 pixels.
    frameHeaderRight = panel(frameHandle, "frameHeaderRight", QRect(0, 0, 370, 80));
    events_close_btn = child<QToolButton>(frameHeaderRight, "events_close_btn", QRect(345, 5, 20, 20));
    events_close_btn->setMinimumSize(15, 15);
    events_close_btn->setMaximumSize(20, 20);
    events_minimize_btn = child<QToolButton>(frameHeaderRight, "events_minimize_btn", QRect(334, 600, 8, 34));
    events_minimize_btn->setMinimumHeight(34);
    // The left piece is a child of the right one, so it is painted over the left end of that
    // full-width background.
    frameHeaderLeft = panel(frameHeaderRight, "frameHeaderLeft", QRect(0, 0, 171, 53));
    // Sits one pixel right of and below WindowTitle, which is at (10, 5), so that the lighter copy
    // looks like a shadow behind the title.
    WindowTitleShadow = topLeftLabel(frameHeaderLeft, "WindowTitleShadow", QRect(11, 6, 190, 20));
    WindowTitleShadow->setAcceptDrops(false);

    // The rows of the body are 40 pixels apart, with combos at y = 3, 43, 83, 123 and 163. The
    // lines below do not follow that order from top to bottom: device type is the third row but is
    // created after language, the fifth.
    frameBody = panel(window, "frameBody", QRect(0, 53, 370, 305));
    label_DeviceOS = child<QLabel>(frameBody, "label_DeviceOS", QRect(30, 11, 131, 16));
    settings_platform_combo = child<QComboBox>(frameBody, "settings_platform_combo", QRect(148, 3, 190, 30));
    settings_apply_btn = child<QPushButton>(frameBody, "settings_apply_btn", QRect(258, 206, 81, 34));
    settings_apply_btn->setEnabled(true);
    settings_brinversion_combox =
        child<QComboBox>(frameBody, "settings_brinversion_combox", QRect(148, 43, 190, 30));
    label_5 = child<QLabel>(frameBody, "label_5", QRect(30, 48, 131, 16));
    settings_resolution_combo = child<QComboBox>(frameBody, "settings_resolution_combo", QRect(148, 123, 190, 30));
    label_6 = child<QLabel>(frameBody, "label_6", QRect(30, 128, 131, 16));
    label_7 = child<QLabel>(frameBody, "label_7", QRect(30, 168, 131, 16));
    settings_language_combo = child<QComboBox>(frameBody, "settings_language_combo", QRect(148, 163, 190, 30));
    label_DeviceType = child<QLabel>(frameBody, "label_DeviceType", QRect(30, 88, 131, 16));
    m_deviceCombo = child<QComboBox>(frameBody, "m_deviceCombo", QRect(148, 83, 190, 30));
    line = child<QFrame>(frameBody, "line", QRect(14, 247, 344, 2));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    settings_deviceslist_label = topLeftLabel(frameBody, "settings_deviceslist_label", QRect(14, 255, 341, 41));
    // The text set here later is HTML with a link, so the format is fixed instead of being guessed
    // from the content. With external links opened by the label itself, a click goes to the
    // system's browser and needs no slot.
    settings_deviceslist_label->setTextFormat(Qt::RichText);
    settings_deviceslist_label->setOpenExternalLinks(true);
    // Shares its place with settings_platform_combo at x = 148. TorvalineDeviceUi hides the combo
    // and shows the platform's name in this label instead.
    label_DeviceOSType = child<QLabel>(frameBody, "label_DeviceOSType", QRect(148, 11, 131, 16));
    settings_resetID_btn = child<QPushButton>(frameBody, "settings_resetID_btn", QRect(30, 206, 111, 34));
    // font() returns a copy, so the changed font has to be set again; family and size stay as they
    // were.
    QFont bold = settings_resetID_btn->font();
    bold.setBold(true);
    settings_resetID_btn->setFont(bold);

    frameFooter = panel(window, "frameFooter", QRect(0, 358, 370, 33));
    // Both footer pieces start at x = 0; the left one is created second and covers the first 120
    // pixels of the right one.
    frameFooterRight = panel(frameFooter, "frameFooterRight", QRect(0, 0, 370, 33));
    frameFooterLeft = panel(frameFooter, "frameFooterLeft", QRect(0, 0, 120, 33));
    // A child of the window rather than of the header, and created after it, so it lies above the
    // header panels and its shadow.
    WindowTitle = topLeftLabel(window, "WindowTitle", QRect(10, 5, 190, 20));

    // Comes last because it writes to widgets from all parts of the form, which must exist by
    // then.
    retranslateUi(window);
}

// Sets the texts in the current language and can be called again after a language change. A
// repeated call also puts back the default device types, empties the device list text and resets
// the platform label, so the owner has to fill in its data again afterwards.
void TorvalineDevice::retranslateUi(QWidget *window)
{
    window->setWindowTitle(translate("Device Settings"));
    // No text, because the style sheet draws the button as an image.
    events_close_btn->setText(QString());
    events_minimize_btn->setText(QString());
    WindowTitleShadow->setText(translate("Device Settings"));
    label_DeviceOS->setText(translate("Device OS"));
    settings_apply_btn->setText(translate("Apply"));
    label_5->setText(translate("Device APIs"));
    label_6->setText(translate("Screen resolution"));
    label_7->setText(translate("Phone language"));
    label_DeviceType->setText(translate("Device type"));
    // Cleared first so that a second call does not add the entries twice.
    m_deviceCombo->clear();
    m_deviceCombo->addItems({translate("Touch"), translate("Non touch")});
    settings_deviceslist_label->setText(QString());
    // A placeholder; TorvalineDeviceUi replaces it with the platform combo's current text.
    label_DeviceOSType->setText(translate("Device OS"));
    settings_resetID_btn->setText(translate("Reset Device ID"));
    WindowTitle->setText(translate("Device Settings"));
}

} // namespace Ui
