#ifndef KORDANE_CORE_LOG_H
#define KORDANE_CORE_LOG_H

#include "core/LogArg.h"

// The simulator's diagnostic log. Logging is off unless
// "Simulator_Log_Setting.xml" in the data folder sets a level; lines then go
// to "Orvel_Kordane_Simulator.log" beside it.
//
// Levels: 1 errors, 2 the closing line of a log file, 3 start-up details,
// 4 traces. The format knows %c, %i, %l and %s; any other letter after "%"
// prints itself. No line break is added.

// Reads the log settings and opens the log file; the first step of start-up.
void initLog();

// The full path of the log file.
QString logFilePath();

int writeLogArgs(int level, const char *tag, const char *format, const LogArg *args, int count);

// Writes one line when `level` is at most the configured level. Safe to call
// from any thread: a line is written whole.
template <typename... Args>
int WriteLog(int level, const char *tag, const char *format, const Args &...args)
{
    const LogArg list[] = {LogArg(args)..., LogArg()};
    return writeLogArgs(level, tag, format, list, int(sizeof...(Args)));
}

#endif
