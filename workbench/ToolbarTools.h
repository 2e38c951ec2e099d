#ifndef KORDANE_WORKBENCH_TOOLBARTOOLS_H
#define KORDANE_WORKBENCH_TOOLBARTOOLS_H

#include <QString>

namespace Ui {
class Toolbar;
}

// The panel's tool buttons as the open app allows them: settings.xml may
// switch tools off for the app's widget type, platform and version (of the
// web-app manager's current app); while an app opens, and in remote-debugging
// mode, some are off as well.
class ToolbarTools
{
public:
    explicit ToolbarTools(Ui::Toolbar *ui);

    // settings.xml switches the tool of `tabName` off for the open app.
    static bool isTabDisabled(const QString &tabName);
    // The buttons for the open app: `disabled` while it opens, `remote`
    // while a remote debugger has it.
    void show(bool disabled, bool remote);
    // The start page has no tools.
    void disableAll();
    // The buttons never take the keyboard focus from the phone.
    void clearFocus();

private:
    Ui::Toolbar *m_ui;
};

#endif
