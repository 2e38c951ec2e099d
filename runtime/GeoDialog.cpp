/*
 * Answers a page's questions about the current web app by asking WebAppManager and ChosenLocation
 * anew at each call; only the app name is held here, as last set.
 */
#include "runtime/GeoDialog.h"

#include "core/Log.h"
#include "runtime/ChosenLocation.h"
#include "core/WebAppManager.h"

namespace {
const char *const kTag = "GeoDialog";
}

GeoDialog::GeoDialog(QWidget *parent)
    : QWidget(parent)
{
    WriteLog(4, kTag, "Constructing..\n");
}

GeoDialog::~GeoDialog()
{
    WriteLog(4, kTag, "Destructing...\n");
}

QString GeoDialog::previewType()
{
    const WebAppManager *manager = WebAppManager::current();
    // Without a current manager the answer is "server", as for an app that is not local.
    return manager && manager->isLocalWebApp() ? QStringLiteral("local") : QStringLiteral("server");
}

int GeoDialog::getSelectedAccessPoint()
{
    const WebAppManager *manager = WebAppManager::current();
    return manager ? manager->accessLocation() : 0;
}

QString GeoDialog::getChosenLocation()
{
    return ChosenLocation::forApp(ChosenLocation::currentApp());
}

QString GeoDialog::getWebAppName()
{
    return m_webAppName;
}

void GeoDialog::setWebAppName(const QString &name)
{
    m_webAppName = name;
}
