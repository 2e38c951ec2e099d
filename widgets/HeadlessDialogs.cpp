/*
 * Logs each request as a warning, then passes it to ScriptedDialogs::answer(), so queued answers
 * still take precedence over the defaults.
 */
#include "widgets/HeadlessDialogs.h"

#include <QDebug>

const char *HeadlessDialogs::environmentVariable()
{
    return "KORDANE_HEADLESS_DIALOGS";
}

DialogAnswer HeadlessDialogs::answer(const DialogRequest &request)
{
    // A message without a detail is logged without the third field.
    if (request.kind == DialogRequest::Message && request.detail.isEmpty())
        qWarning().noquote() << "Dialog:" << request.title << "|" << request.text;
    else if (request.kind == DialogRequest::Message)
        qWarning().noquote() << "Dialog:" << request.title << "|" << request.text << "|" << request.detail;
    else
        qWarning().noquote() << "File dialog cancelled:" << request.title;
    return ScriptedDialogs::answer(request);
}
