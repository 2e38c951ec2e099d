/*
 * Describes the app on the phone from what the widget manager knows and hands that to the debug
 * agent, or an empty description when there is none.
 */
#include "workbench/DebugAppLink.h"

#include "core/Diagnostics.h"
#include "engine/debugger/DebugAgent.h"
#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "runtime/BrinWidgetManager.h"
#include "workbench/RemoteDebugCoordinator.h"

#include <QFileInfo>
#include <QUrl>

DebugAppLink::DebugAppLink(DebugAgent *agent, BrinWidgetManager *manager, PhoneChrome *phone)
    : m_agent(agent)
    , m_manager(manager)
    , m_phone(phone)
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
        // A local manifest adds its own folder to the install folder: /a/b/config.xml adds /a/b.
        if (url.isLocalFile())
            app.folders.append(QFileInfo(url.toLocalFile()).absolutePath());
    }
    // The QPointer turns null once the agent is deleted, so a late report is skipped.
    if (m_agent)
        m_agent->setOpenApp(app);
}

void DebugAppLink::forgetApp()
{
    if (m_agent)
        m_agent->setOpenApp(DebugApp());
}
