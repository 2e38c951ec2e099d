#pragma once

#include "views/NonTouchNavigation.h"
#include "views/SimBrowserView.h"
#include "ui_SimBrowserViewNonTouchUi.h"

// The in-app browser view of non-touch phones: a four-way cursor, OK as a
// click at the cursor, the left soft key to close the browser and the right
// one to stop a load or go back.
class SimBrowserViewNonTouch : public SimBrowserView, public Ui::SimBrowserViewNonTouchUi
{
    Q_OBJECT

public:
    SimBrowserViewNonTouch(int mode, int resolution);
    ~SimBrowserViewNonTouch() override;

    bool handleSkinKey(int keyCode, const QString &text, bool autoRepeat) override;
    void installNavigation() override;
    void pageLoadFinished() override;
    bool openTextEntryWindow(QString *tagName, QString *text) override;
    void updateCursor(QEvent *event) override;
    void showLoaderForm() override;
    void showNavigationButtons() override;

public slots:
    void cancelPageLoadSlot(const QString &type);

protected:
    bool event(QEvent *event) override;

private slots:
    void scrollPage(int buttonCode);

private:
    void setViewGeometry(int width, int height);
    void handleLSK();
    void handleRSK();

    NonTouchNavigation m_navigation;
};
