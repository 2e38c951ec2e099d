#ifndef KORDANE_WORKBENCH_SIMCOREMESSAGEHANDLER_H
#define KORDANE_WORKBENCH_SIMCOREMESSAGEHANDLER_H

#include "workbench/IChannelMessageHandler.h"

class SimCoreMessageHandler : public IChannelMessageHandler
{
    Q_OBJECT

public:
    using IChannelMessageHandler::IChannelMessageHandler;

public slots:
    // Answers a local preview with the config path of the web app opened.
    void slotOnPostMessage(const QString &webapp);
};

#endif
