#ifndef KORDANE_WORKBENCH_DEBUGAPPLINK_H
#define KORDANE_WORKBENCH_DEBUGAPPLINK_H

#include <QCoreApplication>
#include <QPointer>
#include <QString>

class BrinWidgetManager;
class DebugAgent;
class InspectorWindowKeeper;
class PhoneChrome;
class WebAppRequests;

// Keeps the debug agent's view of the app in step with the phone: tells the
// agent which app the phone shows (its name, URL and the folders it may
// serve), and opens the app a debugger launches as the one tab there is.
class DebugAppLink
{
    // The texts are the panel's.
    Q_DECLARE_TR_FUNCTIONS(TorvalineControlPanel)

public:
    // A launch goes through `requests`.
    DebugAppLink(DebugAgent *agent, BrinWidgetManager *manager, PhoneChrome *phone, InspectorWindowKeeper &inspector,
                 WebAppRequests &requests);

    // A web app (not the start page) is on the phone.
    static bool hasOpenApp(const BrinWidgetManager *manager, const PhoneChrome *phone);
    // Tells the agent the app on the phone, or that there is none.
    void reportOpenApp();
    void forgetApp();
    // A debugger asks for `url` as its tab: a "file:" or "widget:" URL
    // names an app, which opens; the agent hears of the tab in every case.
    void launchTab(const QString &url);

private:
    QPointer<DebugAgent> m_agent;
    BrinWidgetManager *m_manager;
    PhoneChrome *m_phone;
    InspectorWindowKeeper &m_inspector;
    WebAppRequests &m_requests;
};

#endif
