/*
 * Stands in for the control panel so that a test can read from `calls` what was asked of it and in
 * which order. Requests to act leave one entry each, with any arguments after a colon; the plain
 * queries and the connecting of the signal leave none. A test sets the prompt's fields beforehand,
 * and a remembered answer changes what the later queries return.
 */
#ifndef KORDANE_TESTS_FAKEIDEPANEL_H
#define KORDANE_TESTS_FAKEIDEPANEL_H

#include "workbench/IdeChannelPanel.h"
#include "workbench/ResMonitorController.h"

#include <QObject>
#include <QStringList>

// A control panel that records what the IDE channel asks of it, one entry
// per call, and answers the reload prompt as set up.
class FakeIdePanel : public QObject, public IdeChannelPanel
{
    Q_OBJECT

public:
    QStringList calls;
    bool askReload = false;
    bool promptAnswer = false;
    // The user ticks the prompt's remember box.
    bool promptRemembers = false;
    bool remembered = false;

    void setOpening(bool opening) override { calls << QStringLiteral("opening:%1").arg(opening); }
    // Nothing is opened: success is reported for any path.
    bool openWebAppChecked(const QString &configPath) override
    {
        calls << QStringLiteral("open:") + configPath;
        return true;
    }
    bool openWebAppUrl(const QString &configPath, const QString &serverUrl) override
    {
        calls << QStringLiteral("openUrl:%1|%2").arg(configPath, serverUrl);
        return true;
    }
    void webInspectorClicked() override { calls << QStringLiteral("inspector"); }
    void refreshClicked() override { calls << QStringLiteral("refresh"); }
    void bringToFront() override { calls << QStringLiteral("front"); }
    void closeWebApp() override { calls << QStringLiteral("closeWebApp"); }
    void closeInvalidWebApp() override { calls << QStringLiteral("closeInvalid"); }
    bool isAskReload() const override { return askReload; }
    // Does not look at askReload, so the entry "ask" shows that the caller chose to ask. With
    // promptRemembers and promptAnswer both true, isAskReload() is false afterwards and
    // reloadWebApp() true; without promptRemembers both stay as they were.
    bool askReloadWebApp() override
    {
        calls << QStringLiteral("ask");
        if (promptRemembers) {
            askReload = false;
            remembered = promptAnswer;
        }
        return promptAnswer;
    }
    bool reloadWebApp() const override { return remembered; }
    // Recorded only, as "setReloadStatus:1" or "setReloadStatus:0"; `remembered` keeps its value.
    void setReloadStatus(bool reload) override { calls << QStringLiteral("setReloadStatus:%1").arg(reload); }
    void reopenCurrentWebApp() override { calls << QStringLiteral("reopen"); }
    void connectUpdateWebAppContents(ResMonitorController *controller) override
    {
        connect(this, &FakeIdePanel::updateWebAppContents, controller, &ResMonitorController::updateWebAppContentsSlot);
    }

signals:
    void updateWebAppContents(const QString &manifestPath);
};

#endif
