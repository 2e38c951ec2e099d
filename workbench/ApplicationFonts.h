#ifndef KORDANE_WORKBENCH_APPLICATIONFONTS_H
#define KORDANE_WORKBENCH_APPLICATIONFONTS_H

#include <QString>

// Adds the phone's fonts of `folder` to the application, for the pages. They
// are optional: without the folder the pages use the system's fonts, which
// the log says once.
void loadApplicationFonts(const QString &folder);

#endif
