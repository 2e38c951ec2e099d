/*
 * Passes an item on through a signal and reports it handled.
 */
#include "workbench/IChannelMessageHandler.h"

bool IChannelMessageHandler::handleMessage(IMessageItem *item)
{
    emit signalMessageReceived(item);
    return true;
}
