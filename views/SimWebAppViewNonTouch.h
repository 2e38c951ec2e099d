#pragma once

#include "views/NonTouchNavigation.h"
#include "views/SimWebAppView.h"
#include "ui_SimWebAppViewNonTouchUi.h"

// The web-app view of non-touch phones: a four-way cursor moved with the
// navigation keys, OK as a click at the cursor, the left soft key for the
// option menu and the right one to close what is open or the web app.
class SimWebAppViewNonTouch : public SimWebAppView, public Ui::SimWebAppViewNonTouchUi
{
    Q_OBJECT

public:
    SimWebAppViewNonTouch(int mode, int resolution);
    ~SimWebAppViewNonTouch() override;

    bool handleSkinKey(int keyCode, const QString &text, bool autoRepeat) override;
    void installNavigation() override;
    void pageLoadFinished() override;
    bool openTextEntryWindow(QString *tagName, QString *text) override;
    void updateCursor(QEvent *event) override;
    void resizeVideoPlayer() override;

protected:
    bool event(QEvent *event) override;

private slots:
    void scrollPage(int buttonCode);

private:
    void setViewGeometry(int width, int height);
    void handleLSK();
    void handleRSK();
    void sendKeyToPage(int key);

    NonTouchNavigation m_navigation;
};
