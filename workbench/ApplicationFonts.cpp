/*
 * Registers a fixed list of font files with Qt for this process, one by one, so a font that fails
 * is logged and the rest still load.
 */
#include "workbench/ApplicationFonts.h"

#include "core/Diagnostics.h"
#include "core/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>

void loadApplicationFonts(const QString &folder)
{
    // Complete file names, used exactly as written; some have no extension.
    static const char *const fonts[] = {
        "Orvel Standard Multi Bold Italic v1.1", "Orvel Standard Multi Bold v2.1",
        "Orvel Standard Multi Italic v1.1",      "Orvel Standard Multi Light Italic v1.1",
        "Orvel Standard Multi Light v1.1",       "Orvel Standard Multi v2.1",
        "Orvel Sans Wide Italic v3.1.ttf",       "Orvel Sans Wide Bold v3.1.ttf",
        "Orvel Sans Wide BolIta v3.1.TTF",       "Orvel Sans Wide v3.1.ttf",
    };
    if (!QFileInfo(folder).isDir()) {
        WriteLog(3, "TorvalineControlPanel", "No phone fonts: %s is missing\n", folder);
        return;
    }
    for (const char *font : fonts) {
        // Joined without a separator, so the folder must end with a slash.
        const QString path = folder + QLatin1String(font);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qCDebug(lcWorkbench) << "error not able to load the file" << path;
        // Qt returns -1 when it cannot load a font.
        if (QFontDatabase::addApplicationFont(path) == -1)
            qCDebug(lcWorkbench) << "error" << path;
    }
}
