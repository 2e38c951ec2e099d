#ifndef KORDANE_WORKBENCH_ICHANNELMESSAGEHANDLER_H
#define KORDANE_WORKBENCH_ICHANNELMESSAGEHANDLER_H

#include "workbench/IMessageItem.h"

#include <QObject>

// The channel-side end of one kind of IDE message: hands parsed items to its
// controller on the GUI thread and writes the controller's replies. Lives on
// the GUI thread; handleMessage is called from pool threads.
class IChannelMessageHandler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool handleMessage(IMessageItem *item);

signals:
    void signalMessageReceived(IMessageItem *item);
    void signalShowError(const QString &text);
};

#endif
