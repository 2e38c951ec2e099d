#ifndef KORDANE_CORE_PROGRAMCONFIGURATION_H
#define KORDANE_CORE_PROGRAMCONFIGURATION_H

class TorvalineConfiguration;

// Loads "settings.xml" from the program's folder into `configuration`. On
// failure the user is told "Configuration failed" with the reason, and the
// result is false: the program must then end without a window, reporting
// the failure.
bool loadProgramConfiguration(TorvalineConfiguration *configuration);

#endif
