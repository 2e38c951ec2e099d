#include "core/Log.h"

#include "core/Logger.h"
#include "core/Platform.h"

namespace {

// Created on first use and never destroyed, so that objects destroyed at
// process exit can still log.
Logger &processLogger()
{
    static Logger *const logger = new Logger(Platform::dataFolder());
    return *logger;
}

} // namespace

void initLog()
{
    processLogger().init();
}

QString logFilePath()
{
    return processLogger().logFilePath();
}

int writeLogArgs(int level, const char *tag, const char *format, const LogArg *args, int count)
{
    processLogger().write(level, tag, format, args, count);
    return 0;
}
