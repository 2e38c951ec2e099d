/*
 * Answers the waiting request with status 200 and the text as UTF-8.
 */
#include "engine/debugger/DebugAgentRequestHandler.h"

void DebugAgentRequestHandler::backendSendResponse(const QString &text)
{
    completeRequest(200, text.toUtf8());
}
