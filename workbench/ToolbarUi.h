#ifndef KORDANE_WORKBENCH_TOOLBARUI_H
#define KORDANE_WORKBENCH_TOOLBARUI_H

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

namespace Ui {

// The control panel's form, built in code: a frameless 570 by 103 pixel
// toolbar with its title bar, close and minimise buttons and a row of large
// tool buttons.
class Toolbar
{
public:
    void setupUi(QWidget *window);
    void retranslateUi(QWidget *window);

    QFrame *ToolbarFrame = nullptr;
    QFrame *ToolbarFrameRight = nullptr;
    QFrame *ToolbarFrameLeft = nullptr;
    QFrame *frameHandle = nullptr;
    QToolButton *events_close_btn = nullptr;
    QToolButton *events_minimize_btn = nullptr;
    QLabel *WindowTitleShadow = nullptr;
    QLabel *WindowTitle = nullptr;
    QFrame *ToolbarFrameBody = nullptr;
    QToolButton *accelerometerButton = nullptr;
    QToolButton *refreshButton = nullptr;
    QToolButton *openButton = nullptr;
    QToolButton *deviceButton = nullptr;
    QToolButton *eventsButton = nullptr;
    QToolButton *locationButton = nullptr;
    QToolButton *keyboardButton = nullptr;
    QToolButton *webInspectorButton = nullptr;
    QToolButton *helpButton = nullptr;
    QToolButton *settingsButton = nullptr;
    QToolButton *propertyButton = nullptr;
};

} // namespace Ui

#endif
