/*
 * Keeps one frame's list of message and function name pairs and notifies the matching ones when a
 * message arrives. A page's trigger() does not call them directly: it goes to the provider, which
 * calls triggered() on every publisher, this one included. The list may change in the middle of a
 * delivery, since callbacks can subscribe, unsubscribe or reset the frame.
 */
#include "runtime/PublishAndSubscribe.h"

#include "core/Diagnostics.h"
#include "core/Log.h"
#include "runtime/PublishAndSubscribeProvider.h"
#include "runtime/Subscriber.h"

#include <QWebFrame>

namespace {
const char *const kTag = "PublishAndSubscribe";
}

PublishAndSubscribe::PublishAndSubscribe(QObject *parent)
    : QObject(parent)
{
    WriteLog(4, kTag, "Constructing..\n");
}

PublishAndSubscribe::~PublishAndSubscribe()
{
    WriteLog(4, kTag, "Destructing...\n");
}

QVariant PublishAndSubscribe::getData()
{
    return m_data;
}

void PublishAndSubscribe::setData(const QVariant &data)
{
    m_data = data;
}

void PublishAndSubscribe::setFrame(QWebFrame *frame)
{
    clearSubscribers();
    m_frame = frame;
}

QWebFrame *PublishAndSubscribe::frame() const
{
    return m_frame;
}

void PublishAndSubscribe::clearSubscribers()
{
    m_subscribers.clear();
}

bool PublishAndSubscribe::subscribe(const QString &message, const QString &functionName)
{
    // A pair is held at most once, so a repeated subscribe gives false and no second callback.
    // unSubscribe() relies on this when it stops at its first match.
    for (const auto &subscriber : qAsConst(m_subscribers)) {
        if (subscriber->message() == message && subscriber->functionName() == functionName)
            return false;
    }
    m_subscribers.append(std::make_shared<Subscriber>(message, functionName, this));
    return true;
}

void PublishAndSubscribe::unSubscribe(const QString &message, const QString &functionName)
{
    for (int i = 0; i < m_subscribers.size(); ++i) {
        if (m_subscribers.at(i)->message() == message && m_subscribers.at(i)->functionName() == functionName) {
            m_subscribers.removeAt(i);
            return;
        }
    }
}

void PublishAndSubscribe::trigger(const QString &message, const QVariant &data)
{
    PublishAndSubscribeProvider::instance()->publish(message, data);
}

void PublishAndSubscribe::triggered(const QString &message, const QVariant &data)
{
    // Walk a copy: a callback may change the list. A subscription removed by
    // an earlier callback of this delivery is not notified any more.
    const QList<std::shared_ptr<Subscriber>> subscribers = m_subscribers;
    // Subscribers are compared as pointers. A pair that a callback removes and adds again is a new
    // object, so like other additions made during the walk it waits for the next message.
    for (const auto &subscriber : subscribers) {
        qCDebug(lcRuntime) << subscriber->message();
        if (subscriber->message() != message || !m_subscribers.contains(subscriber))
            continue;
        subscriber->notify(data);
    }
}
