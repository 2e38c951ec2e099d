#ifndef KORDANE_WORKBENCH_IMESSAGEITEM_H
#define KORDANE_WORKBENCH_IMESSAGEITEM_H

#include <QMetaType>
#include <QVariantMap>

// One message from the IDE, filled from its JSON object on a pool thread and
// handed by pointer to the GUI thread, whose controller deletes it.
class IMessageItem
{
public:
    enum Type { SimCore = 0, ResourceMonitor = 1 };

    // Virtual, because controllers delete items through this base.
    virtual ~IMessageItem() = default;

    virtual void populateData(const QVariantMap &data) = 0;
    virtual int messageType() const = 0;

    const QVariantMap &data() const { return m_data; }

protected:
    QVariantMap m_data;
};

Q_DECLARE_METATYPE(IMessageItem *)

#endif
