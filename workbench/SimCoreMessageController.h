#ifndef KORDANE_WORKBENCH_SIMCOREMESSAGECONTROLLER_H
#define KORDANE_WORKBENCH_SIMCOREMESSAGECONTROLLER_H

#include <QObject>

class IdeChannelPanel;
class IMessageItem;

// Acts on the IDE's preview and reload requests on the GUI thread.
class SimCoreMessageController : public QObject
{
    Q_OBJECT

public:
    explicit SimCoreMessageController(IdeChannelPanel *panel);

signals:
    void signalPostMessage(const QString &webapp);

public slots:
    // Takes ownership of the item.
    void slotOnMessageReceived(IMessageItem *item);
    void slotOnShowErrorMessage(const QString &text);

private:
    IdeChannelPanel *m_panel;
};

#endif
