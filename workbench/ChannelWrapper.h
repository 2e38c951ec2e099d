#ifndef KORDANE_WORKBENCH_CHANNELWRAPPER_H
#define KORDANE_WORKBENCH_CHANNELWRAPPER_H

#include <QObject>

#include <memory>

class IChannelMessageHandler;
class IdeChannelPanel;
class MerrowSimChannel;
class QThread;
class ResMonitorController;
class SimCoreMessageController;

// The control panel's hold on the IDE channel: owns the channel's thread and
// the two controllers that act on the IDE's messages on the GUI thread.
class ChannelWrapper : public QObject
{
    Q_OBJECT

public:
    explicit ChannelWrapper(IdeChannelPanel *panel);
    // Stops the channel's thread after the writes already asked for, and
    // disposes of the channel with it.
    ~ChannelWrapper() override;

    // Connects once; later calls do nothing. Blocks up to five seconds;
    // while no IDE listens the channel keeps trying on its own.
    void connectToServer(int port);
    // The channel is connected to the IDE now.
    bool isConnected() const;
    // Tells the IDE the simulator is closing.
    void shutDown();

private:
    // Hands the handler's items to the controller on the GUI thread.
    template <typename Controller>
    void deliverItems(IChannelMessageHandler *handler, Controller *controller);

    // Cleared when the wrapper goes.
    const std::shared_ptr<bool> m_open = std::make_shared<bool>(true);
    MerrowSimChannel *m_channel = nullptr;
    SimCoreMessageController *m_simCoreController = nullptr;
    ResMonitorController *m_resMonitorController = nullptr;
    QThread *m_thread = nullptr;
};

#endif
