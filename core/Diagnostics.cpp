/*
 * Defines the logging categories of the subsystems; the QtInfoMsg threshold lets info messages and
 * above through and holds debug lines back.
 */
#include "core/Diagnostics.h"

Q_LOGGING_CATEGORY(lcCore, "kordane.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRuntime, "kordane.runtime", QtInfoMsg)
Q_LOGGING_CATEGORY(lcViews, "kordane.views", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDevice, "kordane.device", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPhone, "kordane.phone", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDebugger, "kordane.debugger", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWorkbench, "kordane.workbench", QtInfoMsg)
