#ifndef KORDANE_WORKBENCH_DEBUGAPPLINK_H
#define KORDANE_WORKBENCH_DEBUGAPPLINK_H

#include <QPointer>
#include <QString>

class BrinWidgetManager;
class DebugAgent;
class PhoneChrome;

// Keeps the debug agent's view of the app in step with the phone: tells the
// agent which app the phone shows (its name, URL and the folders it may
// serve).
class DebugAppLink
{
public:
    DebugAppLink(DebugAgent *agent, BrinWidgetManager *manager, PhoneChrome *phone);

    // A web app (not the start page) is on the phone.
    static bool hasOpenApp(const BrinWidgetManager *manager, const PhoneChrome *phone);
    // Tells the agent the app on the phone, or that there is none.
    void reportOpenApp();
    void forgetApp();

private:
    QPointer<DebugAgent> m_agent;
    BrinWidgetManager *m_manager;
    PhoneChrome *m_phone;
};

#endif
