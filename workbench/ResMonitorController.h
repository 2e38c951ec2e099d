#ifndef KORDANE_WORKBENCH_RESMONITORCONTROLLER_H
#define KORDANE_WORKBENCH_RESMONITORCONTROLLER_H

#include <QObject>

class IdeChannelPanel;
class IMessageItem;

// Acts on the IDE's reports of changed web-app files on the GUI thread, and
// passes the panel's requests for changed files on to the IDE.
class ResMonitorController : public QObject
{
    Q_OBJECT

public:
    explicit ResMonitorController(IdeChannelPanel *panel);

signals:
    void signalPostMessage(const QString &webApp);

public slots:
    // Takes ownership of the item.
    void slotOnMessageReceived(IMessageItem *item);
    void slotOnShowErrorMessage(const QString &text);
    void updateWebAppContentsSlot(const QString &webApp);

private:
    void filesModified();

    IdeChannelPanel *m_panel;
};

#endif
