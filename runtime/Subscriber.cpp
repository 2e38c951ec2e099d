/*
 * Delivers a published value to a page: the value is left with the owner, and a script run in the
 * page's frame fetches it and passes it to the subscribed function.
 */
#include "runtime/Subscriber.h"

#include "core/TextEscape.h"
#include "runtime/PublishAndSubscribe.h"

#include <QWebFrame>

Subscriber::Subscriber(const QString &message, const QString &functionName, PublishAndSubscribe *owner)
    : m_owner(owner)
    , m_functionName(functionName)
    , m_message(message)
{
}

Subscriber::~Subscriber() = default;

void Subscriber::notify(const QVariant &data)
{
    QWebFrame *frame = m_owner->frame();
    if (!frame)
        return;
    // Stored before the script runs, because the script takes its argument from getData().
    m_owner->setData(data);
    frame->evaluateJavaScript(ownPageScript(QStringLiteral("var map = PublishAndSubscribe.getData();") + m_functionName
                                            + QStringLiteral("(map);")));
}

QString Subscriber::message() const
{
    return m_message;
}

QString Subscriber::functionName() const
{
    return m_functionName;
}
