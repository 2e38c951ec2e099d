#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class QWebFrame;
class Subscriber;

// The "PublishAndSubscribe" object of one page frame: keeps the frame's
// subscriptions and the value of the message being delivered to it.
class PublishAndSubscribe : public QObject
{
    Q_OBJECT

public:
    explicit PublishAndSubscribe(QObject *parent = nullptr);
    ~PublishAndSubscribe() override;

    void setData(const QVariant &data);
    // Drops every subscription, then remembers the frame callbacks run in.
    void setFrame(QWebFrame *frame);
    QWebFrame *frame() const;
    void clearSubscribers();

public slots:
    QVariant getData();
    bool subscribe(const QString &message, const QString &functionName);
    void unSubscribe(const QString &message, const QString &functionName);
    void trigger(const QString &message, const QVariant &data);
    void triggered(const QString &message, const QVariant &data);

private:
    QPointer<QWebFrame> m_frame;
    // Shared so that a delivery in progress keeps the subscribers it walks
    // alive while a callback subscribes, unsubscribes or reloads the page.
    QList<std::shared_ptr<Subscriber>> m_subscribers;
    QVariant m_data;
};
