#pragma once

#include "views/SimWebAppView.h"
#include "views/TouchAndTypeNavigation.h"
#include "ui_SimWebAppViewTouchAndTypeUi.h"

// The web-app view of the touch phone modes: the mouse stands for the
// finger, drags scroll the page kinetically and presses become touch
// events; an on-screen button opens the option menu and the right soft key
// closes the web app.
class SimWebAppViewTouchAndType : public SimWebAppView, public Ui::SimWebAppViewTouchAndTypeUi
{
    Q_OBJECT

public:
    SimWebAppViewTouchAndType(int mode, int resolution);
    ~SimWebAppViewTouchAndType() override;

    bool handleSkinKey(int keyCode, const QString &text, bool autoRepeat) override;
    void installNavigation() override;
    bool openTextEntryWindow(QString *tagName, QString *text) override;
    void updateCursor(QEvent *event) override;
    void resizeVideoPlayer() override;

protected:
    bool event(QEvent *event) override;
    // A turn of the phone resizes the view: the buttons keep to its bottom edge.
    void resizeEvent(QResizeEvent *event) override;

private:
    void setViewGeometry(int width, int height);

    TouchAndTypeNavigation m_navigation;
};
