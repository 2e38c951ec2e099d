/*
 * Wraps the web app's path in a local preview response for the channel.
 */
#include "workbench/SimCoreMessageHandler.h"

#include "workbench/IdeChannelTexts.h"
#include "workbench/MerrowSimChannel.h"

void SimCoreMessageHandler::slotOnPostMessage(const QString &webapp)
{
    MerrowSimChannel::instance()->write(IdeChannelTexts::localPreviewResponse(webapp));
}
