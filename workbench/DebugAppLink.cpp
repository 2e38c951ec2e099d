#include "workbench/DebugAppLink.h"

#include "core/Diagnostics.h"
#include "engine/debugger/DebugAgent.h"
#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "runtime/BrinWidgetManager.h"
#include "workbench/InspectorWindowKeeper.h"
#include "workbench/ParentInspector.h"
#include "workbench/RemoteDebugCoordinator.h"
#include "workbench/WebAppRequests.h"

#include <QFileInfo>
#include <QUrl>

DebugAppLink::DebugAppLink(DebugAgent *agent, BrinWidgetManager *manager, PhoneChrome *phone,
                           InspectorWindowKeeper &inspector, WebAppRequests &requests)
    : m_agent(agent)
    , m_manager(manager)
    , m_phone(phone)
    , m_inspector(inspector)
    , m_requests(requests)
{
}

bool DebugAppLink::hasOpenApp(const BrinWidgetManager *manager, const PhoneChrome *phone)
{
    return !manager->isDefaultPageOpened() && phone->currentPage();
}

void DebugAppLink::reportOpenApp()
{
    DebugApp app;
    if (hasOpenApp(m_manager, m_phone)) {
        const QUrl url = RemoteDebugCoordinator::manifestUrl(m_manager->manifestPath());
        app.name = m_manager->webAppInfo().value(WebAppManager::InfoName);
        app.url = url.toString();
        app.folders = QStringList{m_manager->installFolder()};
        if (url.isLocalFile())
            app.folders.append(QFileInfo(url.toLocalFile()).absolutePath());
    }
    if (m_agent)
        m_agent->setOpenApp(app);
}

void DebugAppLink::forgetApp()
{
    if (m_agent)
        m_agent->setOpenApp(DebugApp());
}

void DebugAppLink::launchTab(const QString &urlText)
{
    const QUrl url(urlText);
    qCDebug(lcWorkbench) << "TorvalineControlPanel::launchTab" << urlText;
    qCDebug(lcWorkbench) << "Web App path" << url.toLocalFile() << url.path();
    m_requests.submit("Launching a debugger's tab", [this, url, urlText] {
        if (!WebAppRequests::dialogRefusal().isEmpty())
            return WebAppRequests::refused(tr("Unable to start debugging, the current application has an open "
                                              "dialog. Please close the dialog and try again."));
        // Remote mode waits for the attach that follows.
        m_inspector.window()->close();
        bool opened = true;
        if (url.scheme() == QLatin1String("file") || url.scheme() == QLatin1String("widget")) {
            m_manager->setDefaultPageOpened(false);
            // Only "file:" URLs name a local file; a "widget:" URL carries the path.
            opened = m_manager->open(url.isLocalFile() ? url.toLocalFile() : url.path(), false);
        }
        if (m_agent)
            m_agent->tabLaunched(RemoteDebugCoordinator::TabId, urlText);
        return m_requests.opened(opened);
    });
}
