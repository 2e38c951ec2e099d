#ifndef KORDANE_WORKBENCH_RESMONITORHANDLER_H
#define KORDANE_WORKBENCH_RESMONITORHANDLER_H

#include "workbench/IChannelMessageHandler.h"

class ResMonitorHandler : public IChannelMessageHandler
{
    Q_OBJECT

public:
    using IChannelMessageHandler::IChannelMessageHandler;

public slots:
    // Asks the IDE which files of this web app changed.
    void slotOnPostMessage(const QString &webapp);
};

#endif
