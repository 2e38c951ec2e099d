#ifndef KORDANE_CORE_LOGGER_H
#define KORDANE_CORE_LOGGER_H

#include "core/LogArg.h"

#include <QByteArray>
#include <QRecursiveMutex>
#include <QString>

#include <cstdio>

// The log's state and its file: settings, size check, rotation and the
// writing of lines. The program has one, behind initLog() and WriteLog();
// tests build their own on a folder of their own.
class Logger
{
public:
    // `folder` is the data folder, with a trailing slash.
    explicit Logger(const QString &folder);
    ~Logger();
    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

    static const char *settingsFileName();
    static const char *logFileName();

    // Reads LOGLEVEL, LOGSIZE and FLUSHLOG; false when the settings file is
    // missing or not XML.
    bool readLogSettings();
    // Reads the settings and opens the log, rotating it as they ask when
    // this process owns the log.
    void init();
    // Makes this process the log's owner unless another one (a running
    // instance) is; true when this one owns it.
    bool claimLog();

    QString logFilePath() const;
    QString settingsFilePath() const;
    // A name with the data folder in front, unless it already is a full path.
    QString resolveFileName(const QString &name) const;

    int level() const;
    // The size limit in bytes.
    qint64 sizeLimit() const;
    // What the owner's log may grow to while the program runs before it is
    // moved to ".bak": the size limit, but at least a million bytes, so that
    // a limit of 0 does not rotate at every line.
    qint64 runningSizeLimit() const;

    // Before the first open: moves an over-size log to ".bak" (or deletes it
    // when that name is taken).
    void rotateLogIfTooLarge();
    bool openLog(const QString &fileName, int level, bool timeStamp);
    // Makes the current log the one ".bak" (an older one is dropped) and
    // starts a new log.
    void flushLog();
    // Writes an untagged line.
    void writeLogLine(const QByteArray &text, int level, bool timeStamp);

    void write(int level, const char *tag, const char *format, const LogArg *args, int count);

    // The local time as "Mon Dec 07 22:13:54 2026", in English whatever the locale.
    static QByteArray timeStamp();
    static QByteArray expand(const char *format, const LogArg *args, int count);

private:
    void setLogStream(FILE *stream, int level, bool timeStamp);
    void closeLog(FILE *replacement);
    void closeFile();
    void writeRaw(const QByteArray &line);
    bool renameFile(const QString &from, const QString &to);
    // Rotates the owner's log once it has outgrown runningSizeLimit().
    void rotateIfOutgrown();

    mutable QRecursiveMutex m_mutex;
    const QString m_folder;
    QByteArray m_logLevel = "-1";
    QByteArray m_logSize;
    QByteArray m_flush = "0";
    FILE *m_stream = stderr;
    bool m_ownsStream = false;
    QString m_logPath;
    bool m_timeStamp = true;
    // The open log file's size, as far as this process wrote it.
    qint64 m_written = 0;
    bool m_rotating = false;
    // Held while this process owns the log; -1 when it does not.
    int m_ownerLock = -1;
};

#endif
