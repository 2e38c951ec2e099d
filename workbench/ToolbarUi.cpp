/*
 * Builds the control panel's toolbar in code. setupUi() sizes the window, nests the frames that
 * carry the background images, puts the title and the window buttons in the upper strip and the
 * tool buttons in the body below, then calls retranslateUi() for the texts. The small helpers give
 * each kind of widget its common settings. Object names link the widgets to the style sheet, and
 * several buttons share a place, so the creation and raising order decides which one is seen until
 * the panel hides the others.
 */
#include "workbench/ToolbarUi.h"

#include "core/FormBuilding.h"

#include <QCoreApplication>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QToolButton>
#include <QWidget>

using FormBuilding::child;
using FormBuilding::panel;
using FormBuilding::topLeftLabel;

namespace {

// Selectors starting with # match object names, so renaming a widget in setupUi() without changing
// them here silently drops its look. The panel later appends its own font rule to this sheet
// instead of replacing it. The buttons' normal, hover, pressed and disabled pictures come from the
// state suffixes; the :disabled rules stand last among them, so they win over the others where two
// match equally.
const char *const kStyleSheet =
    "QWidget{background-image: url(:/Window-assets/tarnsperant.png);}\n"
    "#events_minimize_btn, #events_close_btn, #events_help_btn{border: none; background-color: none;"
    " background-position: center; background-repeat: no-repeat; width: 15px; height: 15px;}\n"
    "#events_minimize_btn{background-position: center top; image: url(:/Window-assets/Mini_Normal.png);}\n"
    "#events_minimize_btn:hover{image: url(:/Window-assets/Mini_Hover.png);}\n"
    "#events_minimize_btn:pressed{image: url(:/Window-assets/Mini_Clicked.png);}\n"
    "#events_close_btn{image: url(:/Window-assets/Close_Normal.png);}\n"
    "#events_close_btn:hover{image: url(:/Window-assets/Close_Hover.png);}\n"
    "#events_close_btn:pressed{image: url(:/Window-assets/Close_Clicked.png);}\n"
    "#events_help_btn{image: url(:/Toolbar/toolbar_help.png);}\n"
    "QLabel#WindowTitle, #WindowTitleShadow{color: #1e1e1e; font: bold 10pt;}\n"
    "#WindowTitleShadow{color: rgba(132, 135, 134, 255);}\n"
    "#ToolbarFrame, #ToolbarFrameRight, #ToolbarFrameLeft, #frameHandle{border: none; min-height: 103px;}\n"
    "#ToolbarFrameBody{border: none; border-top: 1px solid #000000; background: #303432;}\n"
    "QFrame#ToolbarFrame{padding: 0 5px; background-image: url(:/Toolbar/toolbar_top.png);"
    " background-repeat: repeat-x; background-clip: padding; background-origin: content;}\n"
    "QFrame#ToolbarFrameRight{background-image: url(:/Toolbar/toolbar_right.png);"
    " background-repeat: no-repeat; background-position: top right;}\n"
    "QFrame#ToolbarFrameLeft{background-image: url(:/Toolbar/toolbar_left.png);"
    " background-repeat: no-repeat; background-position: top left; min-width: 5px;}\n"
    "QMenu{border: 2px solid rgb(0, 174, 222); background-color: rgb(55, 55, 55); color: white; padding: 5px;}\n"
    "QMenu::item{width: 120px; border-radius: 3px; border: 2px solid rgb(55, 55, 55); font: bold;"
    " padding-left: 10px;}\n"
    "QMenu::item:selected{border: 2px solid rgb(0, 174, 222); background: qlineargradient(x1: 0, y1: 0,"
    " x2: 0, y2: 1, stop: 0 rgba(55, 55, 55, 255), stop: 1 rgba(124, 124, 124, 255));}\n"
    "#locationButton, #accelerometerButton, #keyboardButton, #eventsButton, #webInspectorButton,"
    " #deviceButton{height: 70px; width: 88px;}\n"
    "#locationButton, #accelerometerButton, #keyboardButton, #eventsButton, #webInspectorButton,"
    " #deviceButton, #refreshButton, #openButton, #helpButton, #settingsButton, #propertyButton{"
    "color: #B7B7B7; background-image: url(:/Taskbar_Buttons/Taskbar_Normal.png);"
    " background-position: center; border: none; border-right: 1px solid #000000;"
    " border-left: 1px solid #464948; border-bottom: 1px solid #000000; padding-top: 5px;}\n"
    "#locationButton:hover, #accelerometerButton:hover, #keyboardButton:hover, #eventsButton:hover,"
    " #webInspectorButton:hover, #deviceButton:hover, #refreshButton:hover, #openButton:hover,"
    " #helpButton:hover, #settingsButton:hover, #propertyButton:hover{"
    "background-image: url(:/Taskbar_Buttons/Taskbar_Hover.png);}\n"
    "#locationButton:pressed, #accelerometerButton:pressed, #keyboardButton:pressed, #eventsButton:pressed,"
    " #webInspectorButton:pressed, #deviceButton:pressed, #refreshButton:pressed, #openButton:pressed,"
    " #helpButton:pressed, #settingsButton:pressed, #propertyButton:pressed{"
    "background-image: url(:/Taskbar_Buttons/Taskbar_clicked.png);}\n"
    "#locationButton:disabled, #accelerometerButton:disabled, #keyboardButton:disabled,"
    " #eventsButton:disabled, #webInspectorButton:disabled, #deviceButton:disabled,"
    " #refreshButton:disabled, #openButton:disabled, #helpButton:disabled, #settingsButton:disabled,"
    " #propertyButton:disabled{background-image: url(:/Taskbar_Buttons/Disabled_Mainbar_button.png);"
    " color: #686868;}\n"
    "QToolButton#openButton, QToolButton#refreshButton{border-left: 1px solid #000000; padding-left: 10px;}\n"
    "#helpButton, #settingsButton, #propertyButton{padding-bottom: 5px;}\n";

// Used for both the title and its shadow, so that the two differ only in name, position and the
// colour the style sheet gives them.
QLabel *createTitle(QWidget *parent, const char *name, const QRect &geometry)
{
    QLabel *label = topLeftLabel(parent, name, geometry);
    label->setAcceptDrops(false);
    label->setFrameShadow(QFrame::Sunken);
    // It shows the app's name and the page's title as they are.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The base for the small window buttons and the half-height buttons; createToolButton() adds the
// large icon and the text below it.
QToolButton *createButton(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *button = child<QToolButton>(parent, name, geometry);
    button->setEnabled(true);
    return button;
}

// A large tool button: an icon with its text underneath.
QToolButton *createToolButton(QWidget *parent, const char *name, const QRect &geometry, const char *icon)
{
    QToolButton *button = createButton(parent, name, geometry);
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    return button;
}

} // namespace

namespace Ui {

void Toolbar::setupUi(QWidget *window)
{
    // A name the caller has already given is kept; the default is set only on a window without
    // one.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("Toolbar"));
    window->setEnabled(true);
    window->resize(570, 103);
    // The height is fixed at 103 by equal limits, while the width may range from 570 to 750.
    window->setMinimumSize(QSize(570, 103));
    window->setMaximumSize(QSize(750, 103));
    window->setWindowIcon(QIcon(QStringLiteral(":/resources/icons/Application-Icon.png")));
    window->setAutoFillBackground(false);
    window->setStyleSheet(QLatin1String(kStyleSheet));

    ToolbarFrame = panel(window, "ToolbarFrame", QRect(0, 0, 571, 103));
    // The right and left end pieces lie inside each other under the handle: each frame paints one
    // part of the background, and the handle, created after them, covers them and carries the
    // title and the window buttons.
    ToolbarFrameRight = panel(ToolbarFrame, "ToolbarFrameRight", QRect(0, 0, 570, 103));
    ToolbarFrameLeft = panel(ToolbarFrameRight, "ToolbarFrameLeft", QRect(0, 0, 5, 103));
    frameHandle = panel(ToolbarFrame, "frameHandle", QRect(5, 0, 561, 103));
    frameHandle->setMinimumSize(QSize(0, 103));

    events_close_btn = createButton(frameHandle, "events_close_btn", QRect(540, 5, 15, 15));
    events_close_btn->setMinimumSize(QSize(15, 15));
    events_close_btn->setMaximumSize(QSize(8, 8));
    events_close_btn->setIconSize(QSize(15, 15));
    events_minimize_btn = createButton(frameHandle, "events_minimize_btn", QRect(520, 5, 15, 15));
    events_minimize_btn->setMinimumSize(QSize(15, 15));
    events_minimize_btn->setIconSize(QSize(15, 15));

    // The shadow comes first and sits one pixel right of and below the title, at 6, 6 against 5,
    // 5, so the title is painted on top of it.
    WindowTitleShadow = createTitle(frameHandle, "WindowTitleShadow", QRect(6, 6, 500, 20));
    WindowTitle = createTitle(frameHandle, "WindowTitle", QRect(5, 5, 500, 20));

    // Starts at 28 and is 75 high, which reaches the window's lower edge at 103 and leaves the top
    // 28 pixels of the handle free for the title strip.
    ToolbarFrameBody = panel(ToolbarFrame, "ToolbarFrameBody", QRect(5, 28, 560, 75));
    ToolbarFrameBody->setMinimumSize(QSize(560, 0));

    // The large buttons stand in columns 90 pixels wide: reload at 0, location at 90, keyboard at
    // 180, debugger at 270 and device at 360, with the narrower help and settings buttons stacked
    // from 450. This button shares the keyboard's column, events shares the device's and the open
    // button shares reload's; the panel hides these three after its set-up.
    accelerometerButton = createToolButton(ToolbarFrameBody, "accelerometerButton", QRect(180, 1, 90, 70),
                                           ":/Icons/i_accelometer.png");
    refreshButton = createToolButton(ToolbarFrameBody, "refreshButton", QRect(0, 1, 90, 70), ":/Icons/i_reload.png");
    openButton = createButton(ToolbarFrameBody, "openButton", QRect(0, 1, 90, 35));
    openButton->setIcon(QIcon(QStringLiteral(":/Icons/i_open_16x16.png")));
    openButton->setIconSize(QSize(16, 16));
    // A press opens the button's menu at once, without the delay of a press and hold.
    openButton->setPopupMode(QToolButton::InstantPopup);
    openButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    openButton->setAutoRaise(true);
    deviceButton = createToolButton(ToolbarFrameBody, "deviceButton", QRect(360, 1, 90, 70), ":/Icons/i_tools.png");
    eventsButton = createToolButton(ToolbarFrameBody, "eventsButton", QRect(360, 1, 90, 70), ":/Icons/i_events.png");
    locationButton = createToolButton(ToolbarFrameBody, "locationButton", QRect(90, 1, 90, 70),
                                      ":/Icons/i_location.png");
    keyboardButton = createToolButton(ToolbarFrameBody, "keyboardButton", QRect(180, 1, 90, 70),
                                      ":/Icons/i_keyboard.png");
    webInspectorButton = createToolButton(ToolbarFrameBody, "webInspectorButton", QRect(270, 1, 90, 70),
                                          ":/Icons/i_properties.png");
    helpButton = createButton(ToolbarFrameBody, "helpButton", QRect(450, 1, 110, 35));
    settingsButton = createButton(ToolbarFrameBody, "settingsButton", QRect(450, 36, 110, 35));
    // Covers the lower part of the settings button, from 48 to 71 against 36 to 71. The panel
    // hides it.
    propertyButton = createButton(ToolbarFrameBody, "propertyButton", QRect(450, 48, 110, 23));

    // Each raise() puts its button above those raised before, so the list's order settles the
    // overlaps: reload ends above open, events above device, keyboard above accelerometer and
    // settings above properties. Reordering the list changes which button of a pair receives the
    // clicks while both are visible.
    for (QToolButton *button : {openButton, accelerometerButton, refreshButton, deviceButton, eventsButton,
                                locationButton, keyboardButton, webInspectorButton, helpButton, propertyButton,
                                settingsButton})
        button->raise();

    // Comes after the last widget is created, as it writes to the labels and buttons without
    // checking the pointers.
    retranslateUi(window);
    // Connects slots of the window that are named after a child and its signal, on_name_signal; it
    // relies on the object names set above.
    QMetaObject::connectSlotsByName(window);
}

void Toolbar::retranslateUi(QWidget *window)
{
    // The context has to match the one in the translation files, or the English source text is
    // shown.
    const auto tr = [](const char *text) { return QCoreApplication::translate("Toolbar", text); };
    window->setWindowTitle(tr("Kordane"));
    // The close and minimise buttons are drawn from images alone, so they carry no text.
    events_close_btn->setText(QString());
    events_minimize_btn->setText(QString());
    // Title and shadow get the same text. A later call puts the program's name back in place of an
    // app's title set in the meantime.
    WindowTitleShadow->setText(tr("Kordane"));
    WindowTitle->setText(tr("Kordane"));
    accelerometerButton->setText(tr("Accelerometer"));
    refreshButton->setText(tr("Reload"));
    openButton->setText(tr("File"));
    deviceButton->setText(tr("Device"));
    eventsButton->setText(tr("Events"));
    locationButton->setText(tr("Location"));
    keyboardButton->setText(tr("Keyboard"));
    webInspectorButton->setText(tr("Debugger"));
    helpButton->setText(tr("Help"));
    settingsButton->setText(tr("Settings"));
    propertyButton->setText(tr("Properties"));
}

} // namespace Ui
