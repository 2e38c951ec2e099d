#ifndef KORDANE_WORKBENCH_MODALDIALOGCHECK_H
#define KORDANE_WORKBENCH_MODALDIALOGCHECK_H

// Which modal windows count as an open dialog that an open must not
// replace: each road into the panel has its own rule.
enum class DialogRule { AnyDialog, MessageOrInput, MessageOnly };

// The application's active modal window counts as an open dialog.
bool hasOpenDialog(DialogRule rule);

#endif
