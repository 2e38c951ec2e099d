#ifndef KORDANE_CORE_PLATFORMFEATURE_H
#define KORDANE_CORE_PLATFORMFEATURE_H

#include "core/Constants.h"

// A "config.xml" whose feature name holds this URI (exact case) is a platform
// web app; a declaration carries the runtime version after it as "/1.0".
constexpr QLatin1String gPlatformFeatureUri = KordaneText::literal("veskline://api.vesk/Tamsar");

#endif
