/*
 * Holds the single bus that connects page publishers, the plug-in port and the simulator's
 * windows. Whatever the source, a message goes through publish(), which calls the publishers in
 * order of creation and emits the signal last. Plug-in events are first given a topic according to
 * their "id".
 */
#include "runtime/PublishAndSubscribeProvider.h"

#include "core/Diagnostics.h"
#include "core/Log.h"
#include "runtime/PluginServer.h"
#include "runtime/PublishAndSubscribe.h"

namespace {

const char *const kTag = "PublishAndSubscribeProvider";

PublishAndSubscribeProvider *s_instance = nullptr;

} // namespace

PublishAndSubscribeProvider *PublishAndSubscribeProvider::instance()
{
    // Made on first use, which also opens the plug-in port; after the instance is deleted, the
    // next call makes a new one.
    if (!s_instance)
        s_instance = new PublishAndSubscribeProvider;
    return s_instance;
}

PublishAndSubscribeProvider::PublishAndSubscribeProvider()
    : m_pluginServer(new PluginServer(this))
{
    WriteLog(4, kTag, "Constructing..\n");
    connect(m_pluginServer, &PluginServer::brinEventTriggered, this, &PublishAndSubscribeProvider::brin01event);
}

PublishAndSubscribeProvider::~PublishAndSubscribeProvider()
{
    WriteLog(4, kTag, "Destructing...\n");
    qDeleteAll(m_publishers);
    if (s_instance == this)
        s_instance = nullptr;
}

PublishAndSubscribe *PublishAndSubscribeProvider::createPublisher()
{
    // It has no parent and stays in the list until the provider's destructor deletes it, so
    // callers must not delete it themselves.
    auto *publisher = new PublishAndSubscribe;
    m_publishers.append(publisher);
    return publisher;
}

void PublishAndSubscribeProvider::publish(const QString &message, const QVariant &data)
{
    // By index: a callback may create a publisher while the message is delivered.
    for (int i = 0; i < m_publishers.size(); ++i)
        m_publishers.at(i)->triggered(message, data);
    emit triggered(message, data);
}

PluginServer *PublishAndSubscribeProvider::pluginServer() const
{
    return m_pluginServer;
}

void PublishAndSubscribeProvider::brin01event(const QMap<QString, QVariant> &map)
{
    const QVariant id = map.value(QStringLiteral("id"));
    qCDebug(lcRuntime) << id;
    // The match is exact and case-sensitive: "Vibration" selects the vibration topic, while
    // "vibration" or a missing id gives the general one. The whole map is passed on either way.
    const bool vibration = id.isValid() && !id.isNull() && id.toString() == QLatin1String("Vibration");
    publish(vibration ? QStringLiteral("com.orvel.SAPI.events.vibration") : QStringLiteral("com.orvel.SAPI.events"),
            QVariant(QVariantMap(map)));
}
