#include "widgets/HeadlessDialogs.h"

#include <QDebug>

const char *HeadlessDialogs::environmentVariable()
{
    return "KORDANE_HEADLESS_DIALOGS";
}

DialogAnswer HeadlessDialogs::answer(const DialogRequest &request)
{
    if (request.kind == DialogRequest::Message)
        qWarning().noquote() << "Dialog:" << request.title << "|" << request.text;
    else
        qWarning().noquote() << "File dialog cancelled:" << request.title;
    return ScriptedDialogs::answer(request);
}
