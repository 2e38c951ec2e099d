#ifndef KORDANE_WIDGETS_HEADLESSDIALOGS_H
#define KORDANE_WIDGETS_HEADLESSDIALOGS_H

#include "widgets/ScriptedDialogs.h"

// Answers every dialog without showing it, for runs without a user (scripts,
// continuous integration): a message box takes its default button and its
// title and text go to the warning output; a file dialog is cancelled.
class HeadlessDialogs : public ScriptedDialogs
{
public:
    // The environment variable that turns headless dialogs on for a run.
    static const char *environmentVariable();

    DialogAnswer answer(const DialogRequest &request) override;
};

#endif
