#ifndef KORDANE_WORKBENCH_TORVALINESETTINGSSTATUSBAR_H
#define KORDANE_WORKBENCH_TORVALINESETTINGSSTATUSBAR_H

#include "core/TorvalineWidget.h"
#include "workbench/TestConnectionWidgetUi.h"

// The popup shown while the settings window tests the connection. It only
// reports that the user wants the test cancelled; the window does the rest.
class TorvalineSettingsStatusBar : public TorvalineWidget, public Ui::TestConnectionWidget
{
    Q_OBJECT

public:
    explicit TorvalineSettingsStatusBar(QWidget *parent = nullptr);
    ~TorvalineSettingsStatusBar() override;

signals:
    void operationCancelClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

#endif
