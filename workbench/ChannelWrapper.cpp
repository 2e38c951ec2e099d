#include "workbench/ChannelWrapper.h"

#include "core/Log.h"
#include "workbench/IdeChannelTexts.h"
#include "workbench/MerrowSimChannel.h"
#include "workbench/ResMonitorController.h"
#include "workbench/ResMonitorHandler.h"
#include "workbench/SimCoreMessageController.h"
#include "workbench/SimCoreMessageHandler.h"

#include <QPointer>
#include <QThread>

namespace {

const char *const kTag = "ChannelWrapper";

} // namespace

ChannelWrapper::ChannelWrapper(IdeChannelPanel *panel)
    : m_simCoreController(new SimCoreMessageController(panel))
    , m_resMonitorController(new ResMonitorController(panel))
{
    qRegisterMetaType<IMessageItem *>();
    WriteLog(4, kTag, "ChannelWrapper constructed.\n");
}

ChannelWrapper::~ChannelWrapper()
{
    *m_open = false;
    m_simCoreController->deleteLater();
    m_simCoreController = nullptr;
    m_resMonitorController->deleteLater();
    m_resMonitorController = nullptr;
    if (m_channel) {
        // The quit is queued behind the writes already posted to the channel
        // (the Disconnected text among them); the finishing thread then
        // deletes the channel on its own thread.
        connect(m_thread, &QThread::finished, m_channel, &QObject::deleteLater);
        QThread *thread = m_thread;
        QMetaObject::invokeMethod(m_channel, [thread] { thread->quit(); }, Qt::QueuedConnection);
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
        m_channel = nullptr;
    }
    WriteLog(4, kTag, "ChannelWrapper destructed.\n");
}

template <typename Controller>
void ChannelWrapper::deliverItems(IChannelMessageHandler *handler, Controller *controller)
{
    // Each item is counted as taken just before its controller acts on it,
    // so the channel reads on while the GUI keeps up. Items still queued
    // when the wrapper goes are only disposed of: the panel they would act
    // on may be gone.
    const QPointer<MerrowSimChannel> channel = m_channel;
    const std::shared_ptr<const bool> open = m_open;
    connect(handler, &IChannelMessageHandler::signalMessageReceived, controller,
            [channel, open, controller](IMessageItem *item) {
                if (channel)
                    channel->taken(item);
                if (*open)
                    controller->slotOnMessageReceived(item);
                else
                    delete item;
            },
            Qt::QueuedConnection);
}

void ChannelWrapper::connectToServer(int port)
{
    if (m_channel)
        return;
    m_thread = new QThread;
    m_channel = MerrowSimChannel::instance();
    m_channel->connectToServer(port);

    SimCoreMessageHandler *simCoreHandler = m_channel->simCoreHandler();
    ResMonitorHandler *resMonitorHandler = m_channel->resMonitorHandler();
    deliverItems(simCoreHandler, m_simCoreController);
    connect(simCoreHandler, &IChannelMessageHandler::signalShowError, m_simCoreController,
            &SimCoreMessageController::slotOnShowErrorMessage, Qt::QueuedConnection);
    connect(m_simCoreController, &SimCoreMessageController::signalPostMessage, simCoreHandler,
            &SimCoreMessageHandler::slotOnPostMessage, Qt::QueuedConnection);
    deliverItems(resMonitorHandler, m_resMonitorController);
    connect(m_resMonitorController, &ResMonitorController::signalPostMessage, resMonitorHandler,
            &ResMonitorHandler::slotOnPostMessage, Qt::QueuedConnection);
    connect(resMonitorHandler, &IChannelMessageHandler::signalShowError, m_resMonitorController,
            &ResMonitorController::slotOnShowErrorMessage, Qt::QueuedConnection);

    m_channel->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
    WriteLog(4, kTag, "connectToServer thread->start() port=%i .\n", port);
}

bool ChannelWrapper::isConnected() const
{
    return m_channel && m_channel->isConnected();
}

void ChannelWrapper::shutDown()
{
    WriteLog(4, kTag, "Shut down");
    if (m_channel)
        m_channel->write(IdeChannelTexts::disconnected());
}
