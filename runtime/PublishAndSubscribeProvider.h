#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class PluginServer;
class PublishAndSubscribe;

// The topic bus: fans each published message out to every page object it
// created, then re-emits it for the simulator's windows. It owns the plug-in
// event port, which starts listening when the bus is first used.
class PublishAndSubscribeProvider : public QObject
{
    Q_OBJECT

public:
    static PublishAndSubscribeProvider *instance();
    ~PublishAndSubscribeProvider() override;

    PublishAndSubscribe *createPublisher();
    void publish(const QString &message, const QVariant &data);
    PluginServer *pluginServer() const;

signals:
    void triggered(const QString &message, const QVariant &dataMap);

public slots:
    void brin01event(const QMap<QString, QVariant> &map);

private:
    PublishAndSubscribeProvider();

    QList<PublishAndSubscribe *> m_publishers;
    PluginServer *m_pluginServer;
};
