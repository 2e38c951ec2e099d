#include "core/CommandLineHandler.h"
#include "core/Diagnostics.h"
#include "core/DialogService.h"
#include "widgets/HeadlessDialogs.h"
#include "core/Log.h"
#include "core/PathEnvironment.h"
#include "core/SimSingleApp.h"
#include "core/StartupParameters.h"
#include "core/TerminationSignals.h"
#include "device/TorvalineDeviceUi.h"
#include "workbench/TorvalineControlPanel.h"

#include <QDir>
#include <QLocale>
#include <QLoggingCategory>
#include <QProcess>
#include <QStyleFactory>
#include <QSysInfo>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

const char *const kTag = "main";

// What the process reports when it ends without doing what it was asked.
const int kFailureExitCode = 1;
// How long a later instance waits for the running one to answer, and then
// for the result of what it asked for.
const int kHandOverTimeout = 5000;
const int kHandOverResultTimeout = 60000;

void printTo(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The option with which a later instance runs the program again, detached,
// to show the box of a later instance without a terminal.
const char kNoticeOption[] = "--notice";

QString programTitle()
{
    return QCoreApplication::translate("main", "Kordane");
}

// The box of a later instance without a terminal, shown by a process of its
// own: neither the later instance's exit nor the end of its output waits for
// a click, so a script or an IDE's task that started it goes on.
void showDetachedNotice(const QString &text)
{
    QProcess notice;
    notice.setProgram(QCoreApplication::applicationFilePath());
    notice.setArguments({QString::fromLatin1(kNoticeOption), text});
    notice.setWorkingDirectory(QDir::rootPath());
    notice.setStandardInputFile(QProcess::nullDevice());
    notice.setStandardOutputFile(QProcess::nullDevice());
    notice.setStandardErrorFile(QProcess::nullDevice());
    if (!notice.startDetached())
        WriteLog(1, kTag, "Cannot show the box \"%s\": %s\n", text, notice.errorString());
}

// Why a later instance did nothing: on its standard error and, for a user
// who started it without a terminal (from a desktop launcher, say), in a box
// as well. Boxes answered without a user cannot hold the exit: they are
// shown here.
void tellFailure(const QString &text, bool headlessDialogs)
{
    printTo(stderr, text + QLatin1Char('\n'));
    if (::isatty(STDERR_FILENO))
        return;
    if (headlessDialogs)
        DialogService::warning(nullptr, programTitle(), text);
    else
        showDetachedNotice(text);
}

// The detached box of showDetachedNotice().
int showNotice(int &argc, char **argv)
{
    QApplication app(argc, argv);
    std::unique_ptr<HeadlessDialogs> headlessDialogs;
    if (qEnvironmentVariableIsSet(HeadlessDialogs::environmentVariable()))
        headlessDialogs = std::make_unique<HeadlessDialogs>();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    DialogService::warning(nullptr, programTitle(), QString::fromLocal8Bit(argv[2]));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], kNoticeOption) == 0)
        return showNotice(argc, argv);

    // The program's debug output is off per subsystem (core/Diagnostics.h);
    // the libraries' debug lines stay quiet as well unless QT_LOGGING_RULES
    // asks for them.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    initLog();
    WriteLog(4, kTag, "Starting Simulator...\n");
    // There is no Windows version to report on this system.
    WriteLog(3, kTag, "Win System OS = %i \n", 0);
    qCDebug(lcCore) << "System info=" << QSysInfo::prettyProductName();

    // Answered before the application object, which needs a display.
    if (CommandLineHandler::asksForHelp(argc, argv)) {
        printTo(stdout, CommandLineHandler::helpText());
        return 0;
    }

    QTranslator translator;
    SimSingleApp app(QObject::tr("Kordane"), argc, argv);

    std::unique_ptr<HeadlessDialogs> headlessDialogs;
    if (qEnvironmentVariableIsSet(HeadlessDialogs::environmentVariable()))
        headlessDialogs = std::make_unique<HeadlessDialogs>();

    const QString translationPath = QCoreApplication::applicationDirPath() + QStringLiteral("/translations/Kordane_")
                                    + QLocale::system().name() + QStringLiteral(".qm");
    qCDebug(lcCore) << translationPath;
    WriteLog(3, kTag, "applicationDirPath= %s\n", QCoreApplication::applicationDirPath());
    // A missing translation leaves the built-in texts.
    translator.load(translationPath);
    QCoreApplication::installTranslator(&translator);

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    setPathEnvironment();

    auto parameters = std::make_unique<StartupParameters>();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        QString error;
        if (!applyCommandLine(arguments, *parameters, error)) {
            DialogService::information(nullptr, QObject::tr("Syntax Error in commandline parameters"), error);
            return kFailureExitCode;
        }
    } else {
        WriteLog(3, kTag, "No commandline argument.\n");
    }

    const bool headless = headlessDialogs != nullptr;
    QString reason;
    bool held = false;
    const auto waiting = [&held] {
        held = true;
        printTo(stderr, QCoreApplication::translate("main", "Kordane is running and holds this request until it can "
                                                            "open the app (a debugged page stands at a break, or "
                                                            "another request runs first); waiting at most %1 "
                                                            "seconds.\n")
                            .arg(kHandOverResultTimeout / 1000));
    };
    switch (app.handOver(serializeStartupParameters(*parameters), kHandOverTimeout, &reason, kHandOverResultTimeout,
                         waiting)) {
    case LocalPeer::HandOver::Taken:
        return 0;
    case LocalPeer::HandOver::Refused:
        tellFailure(QCoreApplication::translate("main", "Kordane is running and did not take this request: %1")
                        .arg(reason),
                    headless);
        return kFailureExitCode;
    case LocalPeer::HandOver::Busy:
        tellFailure(QCoreApplication::translate("main", "Kordane is running but turned this request away: it holds "
                                                        "%1 other hand-overs that have not sent their request yet; "
                                                        "nothing was opened. Try again in a moment.")
                        .arg(LocalPeer::maxConnections()),
                    headless);
        return kFailureExitCode;
    case LocalPeer::HandOver::Failed:
        tellFailure(QCoreApplication::translate("main", "Kordane is running and could not do what was asked: %1")
                        .arg(reason),
                    headless);
        return kFailureExitCode;
    case LocalPeer::HandOver::NoAnswer:
        // A second full instance beside a stuck one would fight it for the
        // same files and ports.
        tellFailure(QCoreApplication::translate("main", "Kordane is running but did not answer within %1 seconds; "
                                                        "nothing was opened.")
                        .arg(kHandOverTimeout / 1000),
                    headless);
        return kFailureExitCode;
    case LocalPeer::HandOver::NoResult:
        tellFailure(held ? QCoreApplication::translate("main", "Kordane is running and still held this request after "
                                                               "%1 seconds: nothing was opened yet, though the "
                                                               "request may still run once Kordane can.")
                               .arg(kHandOverResultTimeout / 1000)
                         : QCoreApplication::translate("main", "Kordane is running and took this request, but did not "
                                                               "tell within %1 seconds whether it was done.")
                               .arg(kHandOverResultTimeout / 1000),
                    headless);
        return kFailureExitCode;
    case LocalPeer::HandOver::NoInstance:
        break;
    }

    // Until the panel hears later instances, their requests would be lost.
    app.setMessageCheck([](const QString &) {
        return QCoreApplication::translate("main", "Kordane is still starting; try again in a moment.");
    });
    // The device settings form lives in a layer above the device engine.
    TorvalineDeviceUi::registerWithEngine();
    TorvalineControlPanel panel(parameters.release());
    app.setActivationWindow(&panel, true);
    if (!panel.isConstructed()) {
        WriteLog(4, kTag, "Exiting with return code %i\n", kFailureExitCode);
        return kFailureExitCode;
    }
    // A logout or a kill that asks first closes the program as its panel's
    // close does: the page unloads and what the user made is kept.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::requested, &panel, &QWidget::close);

    // A later instance whose request the panel cannot take is told why; the
    // refusal is its to tell, and this instance shows no box for it.
    app.setMessageCheck([&panel](const QString &message) { return panel.laterInstanceRefusal(message); });
    // The later instance waits for the outcome, and ends with it.
    app.setMessageHandler(
        [&panel](const QString &message, LocalPeer::Answer answer) { panel.messageReceived(message, answer); });
    QObject::connect(&app, &SimSingleApp::applicationActivateEvent, &panel,
                     &TorvalineControlPanel::onActivateControlPanel);
    panel.show();
    WriteLog(4, kTag, "Simulator UI shown..\n");
    qCDebug(lcCore) << "Qt" << qVersion();
    const int result = QApplication::exec();
    WriteLog(4, kTag, "Exiting with return code %i\n", result);
    return result;
}
