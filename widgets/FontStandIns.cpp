/*
 * Checks for the phone's font folder and, when it is absent, registers an installed free family as
 * Qt's substitute for each phone family. Forms can then go on naming the phone's fonts.
 */
#include "widgets/FontStandIns.h"

#include "core/Log.h"
#include "core/Platform.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>

namespace FontStandIns {

QStringList phoneFamilies()
{
    return {QStringLiteral("Orvel Sans"), QStringLiteral("Orvel Sans Wide"), QStringLiteral("Orvel Sans Wide Multiscript"),
            QStringLiteral("Orvel Standard Multi")};
}

bool phoneFontsPresent()
{
    return QFileInfo(Platform::programFolder() + QStringLiteral("/eff-content-fonts-1.0/AppFonts")).isDir();
}

QString standInFamily()
{
    // The font database needs the GUI application object to exist, so this and install() must run
    // after it is constructed.
    const QStringList installed = QFontDatabase().families();
    for (const QString &family : {QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")}) {
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    }
    return QString();
}

void install()
{
    if (phoneFontsPresent())
        return;
    const QString standIn = standInFamily();
    if (standIn.isEmpty()) {
        WriteLog(3, "FontStandIns", "Neither the phone's fonts nor a stand-in family are installed\n");
        return;
    }
    for (const QString &family : phoneFamilies()) {
        // The check keeps a repeated call from adding the same substitute twice.
        if (!QFont::substitutes(family).contains(standIn, Qt::CaseInsensitive))
            QFont::insertSubstitution(family, standIn);
    }
}

} // namespace FontStandIns
