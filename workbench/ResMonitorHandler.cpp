/*
 * Builds the changed-files request for a web app, writes it to the shared channel and then logs
 * the same text.
 */
#include "workbench/ResMonitorHandler.h"

#include "core/Log.h"
#include "workbench/IdeChannelTexts.h"
#include "workbench/MerrowSimChannel.h"

void ResMonitorHandler::slotOnPostMessage(const QString &webapp)
{
    const QByteArray text = IdeChannelTexts::getUpdatedFilesRequest(webapp);
    MerrowSimChannel::instance()->write(text);
    WriteLog(4, "ResMonitorHandler", "slotOnPostMessage msg posted to Merrow %s.\n", text);
}
