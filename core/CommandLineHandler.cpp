/*
 * Turns the program's argument list into a web-app path, a URL, a debug flag, a port and a mode,
 * and answers a request for help. parse() walks the list, stops at the first bad option, then has
 * computeMode() derive the mode from the path and URL it collected; callers read the results
 * through the getters. The help functions are static and use no parsed state, so main() can call
 * them before an application object exists.
 */
#include "core/CommandLineHandler.h"

#include "core/Constants.h"
#include "core/Log.h"

#include <QCoreApplication>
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
        // Index 0 is the program. For {"kordane", "-f"}, i is 1 and the size 2, so 2 < 2 is false
        // and -f has no value. A value is taken with ++i, which keeps the loop from reading it as
        // an option.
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
                // Base 10 only: "8080" is stored, while "0x1F90" fails and leaves m_port as it
                // was.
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
    // Only the end of the path decides: "/a/config.xml" gives CloudPreview with a URL and
    // ConfigXml without one. An empty path falls through to OtherPath.
    if (m_path.endsWith(QLatin1String("info.plist"), Qt::CaseInsensitive))
        m_mode = InfoPlist;
    else if (m_path.endsWith(QLatin1String("config.xml"), Qt::CaseInsensitive))
        m_mode = m_url.isEmpty() ? ConfigXml : CloudPreview;
    else
        m_mode = OtherPath;
}

bool CommandLineHandler::asksForHelp(int argc, const char *const *argv)
{
    if (argc < 2)
        return false;
    // Only the first argument counts: in "-debug -h" the "-h" is left to parse(), which refuses it
    // as an unknown option.
    const QString first = QString::fromLocal8Bit(argv[1]);
    return first.compare(QLatin1String("-h"), Qt::CaseInsensitive) == 0
           || first.compare(QLatin1String("--help"), Qt::CaseInsensitive) == 0;
}

QString CommandLineHandler::helpText()
{
    // The whole text is one translation key, so changing a word of it loses an existing
    // translation. main() prints it before it installs a translator and gets the text as written
    // here.
    return QCoreApplication::translate(
        "CommandLineHandler",
        "Usage: kordane [-f PATH [-url URL]] [-debug] [-port PORT]\n"
        "\n"
        "Starts the simulator, or hands the options to the one already running.\n"
        "\n"
        "  -f PATH      open a web app: the config.xml of its folder, or a .wgt bundle\n"
        "  -url URL     with -f and a config.xml: show the app from URL, the http://\n"
        "               address where it is served, in place of its folder (an https://\n"
        "               address is taken here but refused when the app is opened)\n"
        "  -debug       open the web inspector with the app\n"
        "  -port PORT   connect to an IDE's channel on PORT of this computer\n"
        "  -h, --help   print these options and exit\n"
        "\n"
        "Option names ignore letter case. Without -f the start page is shown; an app\n"
        "can be opened later with the control panel's Ctrl+F3.\n");
}
