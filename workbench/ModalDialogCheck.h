#ifndef KORDANE_WORKBENCH_MODALDIALOGCHECK_H
#define KORDANE_WORKBENCH_MODALDIALOGCHECK_H

// A window waits for the user's answer, and an open must not replace the
// app under it: a modal window of the program (a message box, an input
// dialog, the open dialog, the reload prompt) or a question on the phone
// screen (a page's alert or confirm, the save-password question), whose
// page script waits inside it.
bool hasOpenDialog();

#endif
