#pragma once

#include "views/SimBrowserView.h"
#include "views/TouchAndTypeNavigation.h"
#include "ui_SimBrowserViewTouchAndTypeUi.h"

// The in-app browser view of the touch phone modes: finger input as in the
// touch web-app view, with on-screen back, forward and close buttons.
class SimBrowserViewTouchAndType : public SimBrowserView, public Ui::SimBrowserViewTouchAndTypeUi
{
    Q_OBJECT

public:
    SimBrowserViewTouchAndType(int mode, int resolution);
    ~SimBrowserViewTouchAndType() override;

    bool handleSkinKey(int keyCode, const QString &text, bool autoRepeat) override;
    void installNavigation() override;
    bool openTextEntryWindow(QString *tagName, QString *text) override;
    void updateCursor(QEvent *event) override;
    void showLoaderForm() override;
    void showNavigationButtons() override;

public slots:
    void cancelPageLoadSlot(const QString &type);
    void backButtonClickedSlot();
    void forwardButtonClickedSlot();
    void closeButtonClickedSlot();

protected:
    bool event(QEvent *event) override;
    // A turn of the phone resizes the view: the buttons keep to its bottom edge.
    void resizeEvent(QResizeEvent *event) override;

private:
    void setViewGeometry(int width, int height);

    TouchAndTypeNavigation m_navigation;
};
