/*
 * Points the configuration at settings.xml beside the program and loads it. A failure is logged
 * first and then shown in a dialog, both with the configuration's own error text.
 */
#include "core/ProgramConfiguration.h"

#include "core/DialogService.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "core/TorvalineConfiguration.h"

#include <QCoreApplication>
#include <QDir>

bool loadProgramConfiguration(TorvalineConfiguration *configuration)
{
    // The name is set before load() runs; programFolder() ends without a slash, so the separator
    // is added here.
    configuration->setFileName(QDir::toNativeSeparators(Platform::programFolder()) + QDir::separator()
                               + QStringLiteral("settings.xml"));
    if (configuration->load())
        return true;
    WriteLog(1, "ProgramConfiguration", "settings.xml could not be loaded: %s\n", configuration->errorText());
    DialogService::information(nullptr, QCoreApplication::translate("ProgramConfiguration", "Configuration Settings"),
                               QCoreApplication::translate("ProgramConfiguration", "Configuration failed\nError: ")
                                   + configuration->errorText());
    return false;
}
