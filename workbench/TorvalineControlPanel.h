#ifndef KORDANE_WORKBENCH_TORVALINECONTROLPANEL_H
#define KORDANE_WORKBENCH_TORVALINECONTROLPANEL_H

#include "core/TorvalineWidget.h"

#include <memory>

class BrinWidgetManager;
class QLabel;
class StorageManager;
struct StartupParameters;

// The simulator's main window. Built once by start-up from the start-up
// record, which it owns from then on; it loads the configuration, opens the
// web app the record names (or else the default start page) and applies the
// record of every later instance of the program.
class TorvalineControlPanel : public TorvalineWidget
{
    Q_OBJECT

public:
    explicit TorvalineControlPanel(StartupParameters *parameters, QWidget *parent = nullptr);
    ~TorvalineControlPanel() override;

    // False when construction failed (the configuration could not be read or
    // the command line's web app did not open); the user has been told why.
    bool isConstructed() const { return m_constructed; }
    const StartupParameters &startupParameters() const { return *m_parameters; }

signals:
    void updateWebAppContents(const QString &manifestPath);

public slots:
    void setTitleBarText(const QString &text);
    // A later instance's start-up record in its text form.
    void messageReceived(const QString &message);
    void onActivateControlPanel();

private:
    bool doActivateConsoleActions();
    // True when the active modal window is a message box or an input dialog.
    static bool hasOpenDialog();
    void refuse(const QString &text);
    void showOpenFailure();

    std::unique_ptr<StartupParameters> m_parameters;
    StorageManager *m_storage = nullptr;
    BrinWidgetManager *m_BrinWidgetManager = nullptr;
    QLabel *m_titleLabel = nullptr;
    bool m_constructed = true;
    bool m_opening = false;
};

#endif
