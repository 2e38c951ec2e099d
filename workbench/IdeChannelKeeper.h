#ifndef KORDANE_WORKBENCH_IDECHANNELKEEPER_H
#define KORDANE_WORKBENCH_IDECHANNELKEEPER_H

#include <memory>

class ChannelWrapper;
class IdeChannelPanel;

// The panel's one channel to the IDE: started for a port, kept while it is
// connected to that port, replaced otherwise, shut down with the panel.
class IdeChannelKeeper
{
public:
    explicit IdeChannelKeeper(IdeChannelPanel *panel);
    ~IdeChannelKeeper();

    // Null until the first start.
    ChannelWrapper *channel() const { return m_channel.get(); }
    // A channel to the same port stays while it is connected; one that lost
    // its IDE, or one to another port, is replaced, and the new one tries at
    // once.
    void start(int port);
    void shutDown();

private:
    IdeChannelPanel *m_panel;
    std::unique_ptr<ChannelWrapper> m_channel;
    int m_port = 0;
};

#endif
