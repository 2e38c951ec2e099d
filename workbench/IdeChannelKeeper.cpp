/*
 * Shuts the old channel down before building a new one, unless it is still connected to the
 * requested port.
 */
#include "workbench/IdeChannelKeeper.h"

#include "core/Log.h"
#include "workbench/ChannelWrapper.h"

IdeChannelKeeper::IdeChannelKeeper(IdeChannelPanel *panel)
    : m_panel(panel)
{
}

IdeChannelKeeper::~IdeChannelKeeper() = default;

void IdeChannelKeeper::start(int port)
{
    if (m_channel && m_port == port && m_channel->isConnected())
        return;
    shutDown();
    m_port = port;
    m_channel = std::make_unique<ChannelWrapper>(m_panel);
    m_channel->connectToServer(m_port);
}

void IdeChannelKeeper::shutDown()
{
    if (!m_channel)
        return;
    WriteLog(4, "TorvalineControlPanel", "closeMerrowSimChannel \n");
    // Has to come before the reset, whose destructor stops the channel's thread.
    m_channel->shutDown();
    m_channel.reset();
}
