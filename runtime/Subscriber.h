#pragma once

#include <QString>
#include <QVariant>

class PublishAndSubscribe;

// One subscription of a page: the topic, the page's global function that
// receives each message on it, and the script object that holds it.
class Subscriber
{
public:
    Subscriber(const QString &message, const QString &functionName, PublishAndSubscribe *owner);
    virtual ~Subscriber();

    // Hands the data to the page function; nothing when the owner has no frame.
    virtual void notify(const QVariant &data);

    QString message() const;
    QString functionName() const;

private:
    PublishAndSubscribe *m_owner;
    QString m_functionName;
    QString m_message;
};
