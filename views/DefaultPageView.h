#pragma once

#include "views/SimWebView.h"

// The view of the simulator's start page, which gets the start page object
// "DefaultPage". Its form fields never open the text-entry window.
class DefaultPageView : public SimWebView
{
    Q_OBJECT

public:
    DefaultPageView(int mode, int resolution);

    bool openTextEntryWindow(QString *tagName, QString *text) override;
    void updateCursor(QEvent *event) override;
    void showDialogBox(const QString &text) override;
    void injectApis() override;
    void installNavigation() override;
    void resizeVideoPlayer() override;

public slots:
    void jsWindowObjectClearedSlot();
};
