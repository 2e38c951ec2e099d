/*
 * Runs two separate prompts. showChangePrompt() takes the watcher's decision, shows a box and
 * passes the resulting close or reload to WebAppRequests. The other methods serve the checkbox
 * prompt, whose answer and remembered choice are kept in m_prompt and m_askReload and loaded from
 * the settings by the two update methods.
 */
#include "workbench/AppReloadPrompt.h"

#include "core/DialogService.h"
#include "runtime/BrinWidgetManager.h"
#include "views/CheckboxMessageWindow.h"
#include "workbench/AppReloadPromptHost.h"
#include "workbench/MessageBoxRaiser.h"
#include "workbench/TorvalineSettings.h"
#include "workbench/WebAppRequests.h"

AppReloadPrompt::AppReloadPrompt(QWidget *owner, AppReloadPromptHost &host, BrinWidgetManager *manager,
                                 AppChangeWatcher &changes, WebAppRequests &requests, MessageBoxRaiser &boxes)
    : m_host(host)
    , m_manager(manager)
    , m_changes(changes)
    , m_requests(requests)
    , m_boxes(boxes)
    , m_prompt(new CheckboxMessageWindow(owner, Qt::WindowTitleHint | Qt::WindowSystemMenuHint))
{
}

void AppReloadPrompt::showChangePrompt()
{
    // Must come before takeDecision(), which clears the flags: changes seen during an open then
    // stay collected for a later call.
    if (m_host.isOpening())
        return;
    const QString manifest = m_manager->manifestPath();
    const AppChangeWatcher::Decision decision = m_changes.takeDecision(manifest);
    if (decision.prompt == AppChangeWatcher::Prompt::None || m_boxes.isPending())
        return;

    // Announced before the box because the dialog calls below return only once it is answered;
    // done() after the switch ends the announcement on every path.
    m_boxes.expect(MessageBoxRaiser::SoonMs);
    switch (decision.prompt) {
    case AppChangeWatcher::Prompt::FolderGone:
        DialogService::information(m_host.phoneWindow(), tr("Directory modified"),
                                   tr("The Web App directory %1 has been Moved/renamed. Closing the Web App")
                                       .arg(decision.folder));
        closeGoneApp();
        break;
    case AppChangeWatcher::Prompt::FileGone:
        DialogService::warning(m_host.phoneWindow(), tr("Error"),
                               tr("The file %1 is renamed/deleted. Closing the Web App").arg(decision.fileName));
        closeGoneApp();
        break;
    // None has already returned, so only ReloadOne and ReloadMany arrive here.
    default:
        offerReload(decision, manifest);
        break;
    }
    m_boxes.done();
}

void AppReloadPrompt::offerReload(const AppChangeWatcher::Decision &decision, const QString &manifest)
{
    const QString question =
        decision.prompt == AppChangeWatcher::Prompt::ReloadMany
            ? tr("Many files have been modified do you want to reload the Web App?")
            : tr("The file %1 has been modified do you want to reload the Web App?").arg(decision.fileName);
    const QMessageBox::StandardButton answer = DialogService::information(
        m_host.phoneWindow(), tr("File modified"), question, QMessageBox::Ok | QMessageBox::Cancel);
    // The changes are already taken from the watcher, so after a refusal the question returns only
    // with a new change.
    if (answer != QMessageBox::Ok)
        return;
    m_host.bringToFront();
    // A changed manifest is opened from the changed file itself; otherwise the manifest path read
    // before the prompt opens the current app again.
    if (decision.reopenManifest)
        m_requests.reopenAfterChanges("Opening the changed config.xml", decision.changedFile, false, true);
    else
        m_requests.reopenAfterChanges("Reloading the changed app", manifest, true);
}

void AppReloadPrompt::closeGoneApp()
{
    m_requests.close("Closing the app whose files are gone", true);
}

void AppReloadPrompt::updateReloadOption()
{
    // Uses the live settings object when there is one and the stored value otherwise. The checkbox
    // means the opposite of asking: with ask false, it is shown ticked.
    const bool ask = TorvalineSettings::exists() ? TorvalineSettings::instance()->getReloadOption()
                                                 : TorvalineSettings::storedReloadOption();
    m_prompt->setRemember(!ask);
    m_askReload = ask;
}

void AppReloadPrompt::updateReloadStatus()
{
    // Seeds the prompt with the saved answer, so reloadWebApp() can reply without the prompt being
    // shown.
    m_prompt->m_okClicked = TorvalineSettings::exists() ? TorvalineSettings::instance()->getReloadStatus()
                                                              : TorvalineSettings::storedReloadStatus();
}

bool AppReloadPrompt::reloadWebApp() const
{
    return m_prompt && m_prompt->m_okClicked;
}

// Blocks until the prompt closes. A ticked checkbox turns asking off, and that choice is saved
// whichever button was pressed; the return value tells whether OK was clicked.
bool AppReloadPrompt::askReloadWebApp()
{
    m_prompt->exec();
    m_askReload = !m_prompt->m_remember;
    TorvalineSettings::instance()->setReloadOption(m_askReload);
    return m_prompt->m_okClicked;
}
