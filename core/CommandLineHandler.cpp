#include "core/CommandLineHandler.h"

#include "core/Constants.h"
#include "core/Log.h"

#include <QUrl>

namespace {

const char *const kTag = "CommandLineHandler ";

bool startsWithNoCase(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

bool isOption(const QString &argument, const char *option)
{
    return argument.compare(QLatin1String(option), Qt::CaseInsensitive) == 0;
}

} // namespace

bool CommandLineHandler::parse(const QStringList &arguments, QString &error)
{
    m_path.clear();
    m_url.clear();
    if (arguments.isEmpty()) {
        WriteLog(4, kTag, "CommandLineHandler No args!");
        error = gInvalidArgsText;
        return false;
    }

    // The log line of the failure that stopped the walk; a bad port number
    // stops it without one.
    bool failed = false;
    const char *failureLine = nullptr;
    for (int i = 1; i < arguments.size() && !failed; ++i) {
        const QString &argument = arguments.at(i);
        WriteLog(4, kTag, "CommandLineHandler args= %s\n", argument);
        const bool hasValue = i + 1 < arguments.size();
        if (isOption(argument, "-f")) {
            if (hasValue) {
                m_path = arguments.at(++i);
                if (startsWithNoCase(m_path, "FILE:/"))
                    m_path = QUrl::fromEncoded(m_path.toUtf8()).toLocalFile();
            } else {
                failureLine = "CommandLineHandler INVALID_OPTIONS -f no arg\n";
            }
        } else if (isOption(argument, "-url")) {
            if (!hasValue) {
                failureLine = "CommandLineHandler INVALID_OPTIONS -url no arg \n";
            } else {
                m_url = arguments.at(++i);
                if (!startsWithNoCase(m_url, "http://") && !startsWithNoCase(m_url, "https://"))
                    failureLine = "CommandLineHandler INVALID_OPTIONS -url not start with http\n";
            }
        } else if (isOption(argument, "-debug")) {
            m_debug = true;
        } else if (isOption(argument, "-port")) {
            if (hasValue) {
                bool ok = false;
                const int port = arguments.at(++i).toInt(&ok, 10);
                if (ok)
                    m_port = port;
                failed = !ok;
            } else {
                failureLine = "CommandLineHandler INVALID_OPTIONS -port no arg\n";
            }
        } else {
            failureLine = "CommandLineHandler INVALID_OPTIONS no argument \n";
        }
        if (failureLine) {
            failed = true;
            WriteLog(4, kTag, failureLine);
        }
    }
    bool result = !failed;

    computeMode();
    // A URL only previews the web app of a "config.xml" path.
    if (!m_url.isEmpty() && !m_path.endsWith(QLatin1String("config.xml"), Qt::CaseInsensitive))
        result = false;
    if (!result)
        error = gInvalidArgsText;
    return result;
}

void CommandLineHandler::computeMode()
{
    if (m_path.endsWith(QLatin1String("info.plist"), Qt::CaseInsensitive))
        m_mode = InfoPlist;
    else if (m_path.endsWith(QLatin1String("config.xml"), Qt::CaseInsensitive))
        m_mode = m_url.isEmpty() ? ConfigXml : CloudPreview;
    else
        m_mode = OtherPath;
}
