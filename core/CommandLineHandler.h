#ifndef KORDANE_CORE_COMMANDLINEHANDLER_H
#define KORDANE_CORE_COMMANDLINEHANDLER_H

#include <QString>
#include <QStringList>

// Reads the simulator's options: "-f" web-app path, "-url" http(s) URL (only
// with a "config.xml" path), "-debug" and "-port" IDE channel port. Option
// names ignore letter case; every failure gives one fixed error text.
class CommandLineHandler
{
public:
    enum Mode { InfoPlist = 0, ConfigXml = 1, CloudPreview = 3, OtherPath = 4 };

    CommandLineHandler() = default;

    // `arguments` starts with the program. On failure `error` holds
    // "Invalid Args: Options are not valid"; on success it is left alone.
    bool parse(const QStringList &arguments, QString &error);
    // True when the arguments (the program first) ask for the options:
    // "-h" or "--help", in any letter case, as the first argument.
    static bool asksForHelp(int argc, const char *const *argv);
    // The options, as "--help" prints them.
    static QString helpText();
    void computeMode();

    QString path() const { return m_path; }
    QString url() const { return m_url; }
    int mode() const { return m_mode; }
    bool debug() const { return m_debug; }
    int port() const { return m_port; }

private:
    QString m_path;
    QString m_url;
    int m_mode = 0;
    bool m_debug = false;
    int m_port = -1;
};

#endif
