#ifndef KORDANE_WORKBENCH_CHANNELWRAPPER_H
#define KORDANE_WORKBENCH_CHANNELWRAPPER_H

#include <QObject>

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
    MerrowSimChannel *m_channel = nullptr;
    SimCoreMessageController *m_simCoreController = nullptr;
    ResMonitorController *m_resMonitorController = nullptr;
    QThread *m_thread = nullptr;
};

#endif
