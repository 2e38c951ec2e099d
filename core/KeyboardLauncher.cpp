/*
 * Runs the keyboard script through the shell without waiting for it: the launch returns at once,
 * and the process's signals later free the object and report a failed start or a failing exit in a
 * dialog.
 */
#include "core/KeyboardLauncher.h"

#include "core/DialogService.h"
#include "core/Log.h"
#include "core/Platform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("KeyboardLauncher", text);
}

void tellNoKeyboard(const QString &detail)
{
    QString text = translated("No on-screen keyboard could be started.");
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    WriteLog(1, "KeyboardLauncher", "%s\n", text);
    DialogService::information(nullptr, translated("Warning"), text);
}

} // namespace

void launchOnScreenKeyboard()
{
    const QString script = Platform::keyboardScriptPath();
    if (!QFileInfo::exists(script)) {
        DialogService::information(nullptr, translated("Warning"), translated("Batch file not found!"));
        return;
    }
    // The script starts the keyboard in the background and ends, with a
    // failure when none could be started; the keyboard outlives it.
    auto *process = new QProcess(QCoreApplication::instance());
    // Relative paths inside the script resolve against its own folder, not the program's current
    // one.
    process->setWorkingDirectory(QFileInfo(script).absolutePath());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     [process](int exitCode, QProcess::ExitStatus status) {
                         // Deletion waits for the event loop, so the error output can still be
                         // read below.
                         process->deleteLater();
                         if (status != QProcess::NormalExit || exitCode != 0)
                             tellNoKeyboard(QString::fromLocal8Bit(process->readAllStandardError()).trimmed());
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, script](QProcess::ProcessError error) {
        // A crash also emits finished, which reports it; only a failed start never gets there.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        tellNoKeyboard(script);
    });
    // Passed to sh as an argument, the script needs no execute permission and its path no quoting.
    process->start(QStringLiteral("/bin/sh"), {script});
}
