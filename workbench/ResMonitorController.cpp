/*
 * Turns the IDE's file reports into closing or reopening the panel's web app, and relays requests
 * the other way by emitting signalPostMessage. The message's status decides: no change ends the
 * matter, an invalid app is closed, and modified files lead to filesModified(), which asks the
 * user or follows the remembered answer.
 */
#include "workbench/ResMonitorController.h"

#include "core/Log.h"
#include "workbench/IdeChannelPanel.h"
#include "workbench/ResMonitorMessageItem.h"

#include <memory>

ResMonitorController::ResMonitorController(IdeChannelPanel *panel)
    : m_panel(panel)
{
    m_panel->connectUpdateWebAppContents(this);
}

void ResMonitorController::slotOnMessageReceived(IMessageItem *item)
{
    // The cast is unchecked, so the item must really be a ResMonitorMessageItem; the unique_ptr
    // deletes it on each way out.
    const std::unique_ptr<ResMonitorMessageItem> message(static_cast<ResMonitorMessageItem *>(item));
    const QString status = message->status();
    if (status == QLatin1String("NoChange"))
        return;
    if (status.contains(QLatin1String("Invalid"), Qt::CaseInsensitive)) {
        m_panel->closeWebApp();
        m_panel->closeInvalidWebApp();
    } else if (status == QLatin1String("FilesModified") && !message->package().isEmpty()) {
        // The package only has to be named: it is always the current web app
        // that is reopened.
        filesModified();
    }
}

void ResMonitorController::filesModified()
{
    // With asking turned off, a remembered no leaves the app running as it is.
    if (!m_panel->isAskReload()) {
        if (m_panel->reloadWebApp())
            m_panel->reopenCurrentWebApp();
        return;
    }
    if (m_panel->askReloadWebApp())
        m_panel->reopenCurrentWebApp();
    // The user ticked the prompt's remember box: keep the answer.
    if (!m_panel->isAskReload())
        m_panel->setReloadStatus(m_panel->reloadWebApp());
}

void ResMonitorController::slotOnShowErrorMessage(const QString &text)
{
    WriteLog(1, "ResMonitorController", "%s\n", text);
}

void ResMonitorController::updateWebAppContentsSlot(const QString &webApp)
{
    emit signalPostMessage(webApp);
}
