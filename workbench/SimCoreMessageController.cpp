/*
 * Carries out one IDE request by calling the panel, then brings the panel to the front whatever
 * the request was. A local preview is also answered, through signalPostMessage with the config
 * path; a cloud preview and a reload emit nothing here.
 */
#include "workbench/SimCoreMessageController.h"

#include "core/Log.h"
#include "workbench/IdeChannelPanel.h"
#include "workbench/SimCoreMessageItem.h"

#include <memory>

SimCoreMessageController::SimCoreMessageController(IdeChannelPanel *panel)
    : m_panel(panel)
{
}

void SimCoreMessageController::slotOnMessageReceived(IMessageItem *item)
{
    // The cast is unchecked, so the item must be a SimCoreMessageItem; the pointer deletes it on
    // every way out.
    const std::unique_ptr<SimCoreMessageItem> message(static_cast<SimCoreMessageItem *>(item));
    switch (message->method()) {
    case SimCoreMessageItem::LocalPreviewWebApp:
        // The IDE is answered even when the open fails: it learns which web
        // app was asked for, and the panel has told the user why.
        if (!message->configPath().isEmpty()) {
            m_panel->setOpening(true);
            m_panel->openWebAppChecked(message->configPath());
            if (message->debug())
                m_panel->webInspectorClicked();
            emit signalPostMessage(message->configPath());
        }
        break;
    case SimCoreMessageItem::CloudPreviewWebApp:
        // Without a server address a cloud preview opens its config path just as a local one does.
        if (!message->serverUrl().isEmpty())
            m_panel->openWebAppUrl(message->configPath(), message->serverUrl());
        else
            m_panel->openWebAppChecked(message->configPath());
        break;
    case SimCoreMessageItem::Reload:
        m_panel->refreshClicked();
        break;
    }
    m_panel->bringToFront();
}

void SimCoreMessageController::slotOnShowErrorMessage(const QString &text)
{
    WriteLog(1, "SimCoreMessageController", "%s\n", text);
}
