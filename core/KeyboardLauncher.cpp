#include "core/KeyboardLauncher.h"

#include "core/DialogService.h"
#include "core/Log.h"
#include "core/Platform.h"

#include <QCoreApplication>
#include <QFileInfo>

void launchOnScreenKeyboard()
{
    const QString script = Platform::keyboardScriptPath();
    if (!QFileInfo::exists(script)) {
        DialogService::information(nullptr, QCoreApplication::translate("KeyboardLauncher", "Warning"),
                                   QCoreApplication::translate("KeyboardLauncher", "Batch file not found!"));
        return;
    }
    if (!Platform::startShellScript(script))
        WriteLog(1, "KeyboardLauncher", "could not start %s\n", script);
}
