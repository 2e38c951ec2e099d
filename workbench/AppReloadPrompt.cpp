#include "workbench/AppReloadPrompt.h"

#include "core/DialogService.h"
#include "runtime/BrinWidgetManager.h"
#include "views/CheckboxMessageWindow.h"
#include "workbench/TorvalineControlPanel.h"
#include "workbench/TorvalineSettings.h"
#include "workbench/WebAppOpener.h"

#include <QTimer>

namespace {

// Delay before a message box that is about to show is brought forward.
const int kBoxActivationDelay = 10;

} // namespace

AppReloadPrompt::AppReloadPrompt(TorvalineControlPanel &panel, BrinWidgetManager *manager)
    : m_panel(panel)
    , m_manager(manager)
    , m_prompt(new CheckboxMessageWindow(&panel, Qt::WindowTitleHint | Qt::WindowSystemMenuHint))
{
}

void AppReloadPrompt::showChangePrompt()
{
    if (m_panel.isOpening())
        return;
    const QString manifest = m_manager->manifestPath();
    const AppChangeWatcher::Decision decision = m_panel.m_changes.takeDecision(manifest);
    if (decision.prompt == AppChangeWatcher::Prompt::None || m_panel.m_messageBoxPending)
        return;

    m_panel.showBoxSoon(kBoxActivationDelay);
    switch (decision.prompt) {
    case AppChangeWatcher::Prompt::FolderGone:
        DialogService::information(m_panel.phoneWindow(), TorvalineControlPanel::tr("Directory modified"),
                                   TorvalineControlPanel::tr("The Web App directory %1 has been Moved/renamed. Closing the Web App")
                                       .arg(decision.folder));
        m_panel.m_opener->openDefaultPageOrClose();
        break;
    case AppChangeWatcher::Prompt::FileGone:
        DialogService::warning(m_panel.phoneWindow(), TorvalineControlPanel::tr("Error"),
                               TorvalineControlPanel::tr("The file %1 is renamed/deleted. Closing the Web App").arg(decision.fileName));
        m_panel.m_opener->openDefaultPageOrClose();
        break;
    default:
        offerReload(decision, manifest);
        break;
    }
    m_panel.m_messageBoxPending = false;
}

void AppReloadPrompt::offerReload(const AppChangeWatcher::Decision &decision, const QString &manifest)
{
    const QString question =
        decision.prompt == AppChangeWatcher::Prompt::ReloadMany
            ? TorvalineControlPanel::tr("Many files have been modified do you want to reload the Web App?")
            : TorvalineControlPanel::tr("The file %1 has been modified do you want to reload the Web App?").arg(decision.fileName);
    const QMessageBox::StandardButton answer = DialogService::information(
        m_panel.phoneWindow(), TorvalineControlPanel::tr("File modified"), question, QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    m_panel.bringToFront();
    if (!decision.reopenManifest) {
        m_panel.requestOpen([this, manifest] { return m_manager->open(manifest, true); });
        return;
    }
    const QString changedManifest = decision.changedFile;
    m_panel.requestOpen([this, changedManifest] {
        m_manager->setDefaultPageOpened(false);
        m_manager->setFeatureDeclared(true);
        if (m_manager->open(changedManifest, false))
            return true;
        if (m_manager->isVeskApp())
            QTimer::singleShot(kBoxActivationDelay, &m_panel, &TorvalineControlPanel::activateMessageBox);
        else
            m_panel.m_opener->reportOpenFailure(kBoxActivationDelay);
        return false;
    });
}

void AppReloadPrompt::updateReloadOption()
{
    const bool ask = TorvalineSettings::exists() ? TorvalineSettings::instance()->getReloadOption()
                                                 : TorvalineSettings::storedReloadOption();
    m_prompt->setRemember(!ask);
    m_askReload = ask;
}

void AppReloadPrompt::updateReloadStatus()
{
    m_prompt->m_okClicked = TorvalineSettings::exists() ? TorvalineSettings::instance()->getReloadStatus()
                                                              : TorvalineSettings::storedReloadStatus();
}

bool AppReloadPrompt::reloadWebApp() const
{
    return m_prompt && m_prompt->m_okClicked;
}

bool AppReloadPrompt::askReloadWebApp()
{
    m_prompt->exec();
    m_askReload = !m_prompt->m_remember;
    TorvalineSettings::instance()->setReloadOption(m_askReload);
    return m_prompt->m_okClicked;
}
