#pragma once

#include "core/ProfileHelpers.h"
#include "core/WebAppManager.h"
#include "device/QDeviceSkinEvent.h"
#include "views/PopupScreen.h"

#include <QCoreApplication>
#include <QWidget>

// A phone screen for popup tests: the current web app's device (resolution
// and touch type) and a plain widget of the screen's size standing in for
// the current page view. It counts what reaches the view, so tests can tell
// an event the popup consumed from one it let pass.
class PhoneScreenFixture : public PopupScreen
{
public:
    class View : public QWidget
    {
    public:
        int skinKeyReleases = 0;
        int viewEvents = 0;

    protected:
        bool event(QEvent *event) override
        {
            if (int(event->type()) == EventSkinKeyRelease)
                ++skinKeyReleases;
            if (int(event->type()) == EventViewReload || int(event->type()) == EventViewClose)
                ++viewEvents;
            return QWidget::event(event);
        }
    };

    PhoneScreenFixture(const QString &resolution, const QString &touchType)
    {
        m_webApp.setResolution(resolution);
        m_webApp.setTouchType(touchType);
        const ScreenResolution code = resolutionFromString(resolution);
        m_view = new View;
        m_view->resize(screenWidthForResolution(code), screenHeightForResolution(code));
        m_view->show();
        setCurrent(this);
    }

    ~PhoneScreenFixture() override { delete m_view; }

    QWidget *currentView() const override { return m_view; }
    View *view() const { return m_view; }
    WebAppManager &webApp() { return m_webApp; }

    // Deletes the view as the view controller does when the phone is rebuilt.
    void deleteView()
    {
        delete m_view;
        m_view = nullptr;
    }

    // A phone key released on the skin; true when the view's filters consumed it.
    bool releaseKey(int keyCode)
    {
        QDeviceSkinEvent event(EventSkinKeyRelease, keyCode, QString(), false);
        const int before = m_view->skinKeyReleases;
        QCoreApplication::sendEvent(m_view, &event);
        return m_view->skinKeyReleases == before;
    }

    void sendViewEvent(int type)
    {
        QTorvalineEvent event(type);
        QCoreApplication::sendEvent(m_view, &event);
    }

private:
    WebAppManager m_webApp;
    View *m_view = nullptr;
};
