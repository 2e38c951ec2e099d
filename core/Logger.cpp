#include "core/Logger.h"

#include "core/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutexLocker>
#include <QXmlStreamReader>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A settings file is a few lines; anything far larger is not one.
const qint64 kMaxSettingsBytes = 1024 * 1024;

// Reads a number the way the settings have always been read: leading blanks,
// an optional sign and digits; a text that is no number reads as 0.
long long leadingNumber(const QByteArray &text)
{
    return std::strtoll(text.constData(), nullptr, 10);
}

// Length of the well-formed UTF-8 sequence at text[i] that is no C1 control
// character; 0 when there is none.
int printableSequence(const QByteArray &text, int i)
{
    const auto byte = [&text](int at) { return at < text.size() ? uchar(text.at(at)) : 0; };
    const auto continues = [&byte](int at) { return byte(at) >= 0x80 && byte(at) <= 0xbf; };
    const uchar lead = byte(i);
    if (lead >= 0xc2 && lead <= 0xdf)
        return continues(i + 1) && !(lead == 0xc2 && byte(i + 1) < 0xa0) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef) {
        const uchar second = byte(i + 1);
        const bool inRange = lead == 0xe0 ? second >= 0xa0 : lead == 0xed ? second <= 0x9f : true;
        return inRange && continues(i + 1) && continues(i + 2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        const uchar second = byte(i + 1);
        const bool inRange = lead == 0xf0 ? second >= 0x90 : lead == 0xf4 ? second <= 0x8f : true;
        return inRange && continues(i + 1) && continues(i + 2) && continues(i + 3) ? 4 : 0;
    }
    return 0;
}

// A text argument as the log shows it. Arguments quote peers (the IDE, the
// debug clients, pages): a control byte, or a byte that is no UTF-8, is
// written as \xNN, so that no argument can break a line, forge one or make
// the log unreadable as text.
QByteArray escapedText(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (int i = 0; i < text.size();) {
        const uchar byte = uchar(text.at(i));
        if (byte >= 0x20 && byte < 0x7f) {
            out += char(byte);
            ++i;
            continue;
        }
        const int length = byte >= 0x80 ? printableSequence(text, i) : 0;
        if (length > 0) {
            out += text.mid(i, length);
            i += length;
            continue;
        }
        out += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        ++i;
    }
    return out;
}

QByteArray formatArg(const LogArg &arg)
{
    return arg.isText() ? escapedText(arg.text()) : QByteArray::number(arg.number());
}

} // namespace

Logger::Logger(const QString &folder)
    : m_folder(folder)
{
}

Logger::~Logger()
{
    closeFile();
    if (m_ownerLock >= 0)
        ::close(m_ownerLock);
}

const char *Logger::settingsFileName()
{
    return "Simulator_Log_Setting.xml";
}

const char *Logger::logFileName()
{
    return "Orvel_Kordane_Simulator.log";
}

QString Logger::resolveFileName(const QString &name) const
{
    if (QDir::isAbsolutePath(name) || name.contains(QLatin1String("Orvel/Kordane")))
        return name;
    return m_folder + name;
}

QString Logger::logFilePath() const
{
    return resolveFileName(QLatin1String(logFileName()));
}

QString Logger::settingsFilePath() const
{
    return resolveFileName(QLatin1String(settingsFileName()));
}

int Logger::level() const
{
    QMutexLocker lock(&m_mutex);
    const long long value = leadingNumber(m_logLevel);
    return int(qBound<long long>(INT_MIN, value, INT_MAX));
}

qint64 Logger::sizeLimit() const
{
    QMutexLocker lock(&m_mutex);
    if (m_logSize.isEmpty())
        return 10000000;
    // Millions of bytes, in 64 bits: a limit of 2148 or more must not wrap.
    const long long bound = LLONG_MAX / 1000000;
    return qBound(-bound, leadingNumber(m_logSize), bound) * 1000000;
}

qint64 Logger::runningSizeLimit() const
{
    return qMax<qint64>(sizeLimit(), 1000000);
}

bool Logger::readLogSettings()
{
    QMutexLocker lock(&m_mutex);
    QByteArray content;
    if (!readRegularFile(settingsFilePath(), kMaxSettingsBytes, &content))
        return false;
    // A streaming reader: however deep a file nests, it costs no stack.
    QXmlStreamReader xml(content);
    xml.setNamespaceProcessing(false);
    QMap<QString, QByteArray> values;
    bool inLogSetting = false;
    QString setting;
    QString text;
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1)
                inLogSetting = xml.qualifiedName() == QLatin1String("LogSetting");
            if (depth == 2 && inLogSetting) {
                setting = xml.qualifiedName().toString();
                text.clear();
            }
            break;
        case QXmlStreamReader::Characters:
            if (depth >= 2 && inLogSetting)
                text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 2 && inLogSetting)
                values.insert(setting, text.toUtf8());
            --depth;
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return false;
    // Only a file read to its end sets anything; a later element wins.
    const auto take = [&values](const char *name, QByteArray *member) {
        const auto found = values.constFind(QLatin1String(name));
        if (found != values.constEnd())
            *member = found.value();
    };
    take("LOGLEVEL", &m_logLevel);
    take("LOGSIZE", &m_logSize);
    take("FLUSHLOG", &m_flush);
    return true;
}

void Logger::init()
{
    QMutexLocker lock(&m_mutex);
    if (!readLogSettings())
        return;
    if (m_logLevel.isEmpty() || level() < 0)
        return;
    // Only the instance that owns the log moves it aside: a later one that
    // just hands its command line over appends to the running one's log.
    const bool owner = claimLog();
    if (owner)
        rotateLogIfTooLarge();
    const QString name = QLatin1String(logFileName());
    openLog(name, level(), true);
    if (owner && !m_flush.isEmpty() && leadingNumber(m_flush) != 0) {
        flushLog();
        openLog(name, level(), true);
    }
}

bool Logger::claimLog()
{
    if (m_ownerLock >= 0)
        return true;
    // The system drops the lock when the process ends, however it ends, so
    // a crashed instance never leaves the log unowned for good.
    const QByteArray lockPath = QFile::encodeName(logFilePath() + QLatin1String(".lock"));
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return false;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        return false;
    }
    m_ownerLock = lock;
    return true;
}

void Logger::rotateLogIfTooLarge()
{
    QMutexLocker lock(&m_mutex);
    m_logPath = logFilePath();
    if (m_logPath.isEmpty())
        return;
    closeFile();
    const QFileInfo log(m_logPath);
    if (log.exists() && log.size() > sizeLimit() && !renameFile(m_logPath, m_logPath + QLatin1String(".bak")))
        QFile::remove(m_logPath);
}

bool Logger::openLog(const QString &fileName, int level, bool timeStamp)
{
    QMutexLocker lock(&m_mutex);
    const QString path = resolveFileName(fileName);
    // "e": the log is not handed down to the processes the simulator starts.
    FILE *stream = std::fopen(QFile::encodeName(path).constData(), "ae");
    if (!stream)
        return false;
    m_logPath = path;
    setLogStream(stream, level, timeStamp);
    struct stat status {};
    m_written = ::fstat(fileno(stream), &status) == 0 ? qint64(status.st_size) : 0;
    return true;
}

void Logger::setLogStream(FILE *stream, int level, bool timeStamp)
{
    closeLog(stream);
    m_ownsStream = stream != stderr;
    m_logLevel = QByteArray::number(level);
    m_timeStamp = timeStamp;
}

void Logger::closeLog(FILE *replacement)
{
    if (m_ownsStream) {
        writeLogLine("Close this log.", 2, m_timeStamp);
        std::fclose(m_stream);
        m_ownsStream = false;
    }
    m_stream = replacement;
}

void Logger::closeFile()
{
    if (!m_ownsStream)
        return;
    std::fclose(m_stream);
    m_stream = nullptr;
    m_ownsStream = false;
}

bool Logger::renameFile(const QString &from, const QString &to)
{
    return QFile::rename(from, to);
}

void Logger::flushLog()
{
    QMutexLocker lock(&m_mutex);
    if (m_logPath.isEmpty())
        return;
    closeFile();
    const QString backup = m_logPath + QLatin1String(".bak");
    const QString spare = m_logPath + QLatin1String(".bak1");
    bool renameFailed = false;
    if (QFile::exists(backup)) {
        QFile::remove(spare);
        renameFile(backup, spare);
        if (renameFile(m_logPath, backup)) {
            QFile::remove(spare);
        } else {
            renameFile(spare, backup);
            renameFailed = true;
        }
    } else if (QFileInfo(m_logPath).size() > 0) {
        renameFailed = !renameFile(m_logPath, backup);
    }

    const QString path = m_logPath;
    const LogArg names[] = {path, backup};
    if (openLog(path, level(), true)) {
        if (renameFailed)
            write(1, "FlushLog", "Error renaming file %s to %s.\n", names, 2);
        return;
    }
    m_stream = stderr;
    if (renameFailed)
        write(1, "FlushLog", "Error renaming file %s to %s.\n", names, 2);
    write(1, "FlushLog", "Error reopen file %s.\n", names, 1);
    m_logPath.clear();
}

void Logger::writeRaw(const QByteArray &line)
{
    if (!m_stream)
        return;
    // The same check as at start-up, before every line: the log passes
    // the limit by one line at most.
    if (m_ownsStream)
        rotateIfOutgrown();
    if (!m_stream)
        return;
    std::fwrite(line.constData(), 1, size_t(line.size()), m_stream);
    std::fflush(m_stream);
    if (m_ownsStream)
        m_written += line.size();
}

void Logger::rotateIfOutgrown()
{
    // Only the owner moves the log aside; a later instance that hands its
    // command line over only appends for a moment.
    if (m_ownerLock < 0 || m_rotating || m_written <= runningSizeLimit())
        return;
    m_rotating = true;
    flushLog();
    // The log could not be moved aside: it is started again, as at start-up.
    if (m_ownsStream && m_written > runningSizeLimit()) {
        const QString path = m_logPath;
        closeFile();
        QFile::remove(path);
        openLog(path, level(), m_timeStamp);
    }
    m_rotating = false;
}

void Logger::writeLogLine(const QByteArray &text, int level, bool timeStamp)
{
    QMutexLocker lock(&m_mutex);
    if (level > this->level())
        return;
    QByteArray line;
    if (timeStamp)
        line += Logger::timeStamp() + '\t';
    writeRaw(line + text + '\n');
}

void Logger::write(int level, const char *tag, const char *format, const LogArg *args, int count)
{
    QMutexLocker lock(&m_mutex);
    if (level > this->level())
        return;
    QByteArray line;
    if (m_timeStamp)
        line += timeStamp() + '\t';
    line += tag;
    line += '\t';
    line += expand(format, args, count);
    writeRaw(line);
}

QByteArray Logger::timeStamp()
{
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d", days[local.tm_wday % 7],
                  months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    return QByteArray(text);
}

QByteArray Logger::expand(const char *format, const LogArg *args, int count)
{
    QByteArray out;
    if (!format)
        return out;
    int next = 0;
    for (const char *p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        const char letter = *++p;
        if (letter == '\0')
            break;
        if (letter != 'c' && letter != 'i' && letter != 'l' && letter != 's') {
            out += letter;
            continue;
        }
        if (next >= count)
            continue;
        const LogArg &arg = args[next++];
        if (letter == 'c' && !arg.isText())
            out += escapedText(QByteArray(1, char(arg.number())));
        else if (letter == 'c')
            out += escapedText(arg.text().left(1));
        else
            out += formatArg(arg);
    }
    return out;
}
