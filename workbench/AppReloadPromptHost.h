#ifndef KORDANE_WORKBENCH_APPRELOADPROMPTHOST_H
#define KORDANE_WORKBENCH_APPRELOADPROMPTHOST_H

class QWidget;

// What the reload prompts ask of the control panel, which implements this.
class AppReloadPromptHost
{
public:
    virtual ~AppReloadPromptHost() = default;

    // An open runs: the changes wait for it.
    virtual bool isOpening() const = 0;
    // The phone's window, which the prompts sit on.
    virtual QWidget *phoneWindow() const = 0;
    // The panel and the phone come forward for the reload.
    virtual void bringToFront() = 0;
};

#endif
