#ifndef KORDANE_CORE_DIAGNOSTICS_H
#define KORDANE_CORE_DIAGNOSTICS_H

#include <QLoggingCategory>

// Debug output, one category per subsystem. Debug lines are off unless asked
// for, all of them with QT_LOGGING_RULES="kordane.*.debug=true" or one
// subsystem with, for example, "kordane.debugger.debug=true"; warnings are
// on. The log file is a separate record with its own levels (core/Log.h).
Q_DECLARE_LOGGING_CATEGORY(lcCore)
Q_DECLARE_LOGGING_CATEGORY(lcRuntime)
Q_DECLARE_LOGGING_CATEGORY(lcViews)
Q_DECLARE_LOGGING_CATEGORY(lcDevice)
Q_DECLARE_LOGGING_CATEGORY(lcPhone)
Q_DECLARE_LOGGING_CATEGORY(lcDebugger)
Q_DECLARE_LOGGING_CATEGORY(lcWorkbench)

#endif
