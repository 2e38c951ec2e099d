/*
 * Finds the current device's form through the profile values of the current WebAppManager and
 * builds it at run time with QUiLoader. Separately, it sets the default font of a page view
 * according to the resolution code.
 */
#include "widgets/DeviceForms.h"

#include "core/Constants.h"
#include "core/DialogService.h"
#include "core/Platform.h"
#include "core/ProfileHelpers.h"
#include "core/WebAppManager.h"
#include "widgets/FontStandIns.h"

#include <QCoreApplication>
#include <QFile>
#include <QUiLoader>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

namespace {

const int gWebViewFontSize = 14;

// Takes the getter as a member pointer so that both profile values share one null check; without a
// manager the value is empty.
QString currentProfileValue(QString (WebAppManager::*field)() const)
{
    const WebAppManager *manager = WebAppManager::current();
    return manager ? (manager->*field)() : QString();
}

}

QWidget *loadDeviceForm(const QString &formFile, QWidget *parent)
{
    if (!parent)
        return nullptr;
    const QString touchSuffix = QStringLiteral("(Touch)");
    QString resolution = currentProfileValue(&WebAppManager::resolution);
    // Touch and non-touch devices share the resolution part of the path: "240x400(Touch)" becomes
    // "240x400", and the mode folder tells them apart.
    if (resolution.endsWith(touchSuffix, Qt::CaseInsensitive))
        resolution.remove(touchSuffix, Qt::CaseSensitive);
    const QString folder = phoneModeFolder(phoneModeFromString(currentProfileValue(&WebAppManager::touchType)));
    const QString path = QStringLiteral(":/forms/%1/%2/%3").arg(resolution, folder, formFile);

    QWidget *form = nullptr;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QUiLoader loader;
        form = loader.load(&file, parent);
    }
    // Covers both failures: a form file that does not open and one that the loader cannot build.
    // The caller gets null after the box closes.
    if (!form) {
        DialogService::warning(nullptr,
                               QCoreApplication::translate("DeviceProfile", "Kordane might not work due to error"),
                               QCoreApplication::translate("DeviceProfile", "Cannot find UI file: %1").arg(path));
    }
    return form;
}

void applyWebViewFonts(int resolution, QWebView *view)
{
    const bool known = resolution == Res240x320 || resolution == Res320x240 || resolution == Res240x400;
    if (!known || !view)
        return;
    QString family;
    if (!FontStandIns::phoneFontsPresent())
        family = FontStandIns::standInFamily();
    else if (resolution == Res240x400)
        family = Platform::programFolder() + gStandardMultiFontPath;
    else
        family = Platform::programFolder() + gSansFontPath;
    // These are the page's own settings, not the global ones, so other pages keep their fonts.
    QWebSettings *settings = view->page()->settings();
    settings->setFontFamily(QWebSettings::StandardFont, family);
    settings->setFontSize(QWebSettings::DefaultFontSize, gWebViewFontSize);
}
