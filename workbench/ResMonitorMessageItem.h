/*
 * Carries the status and package name of one decoded message to its reader; both are empty until
 * populateData() has run.
 */
#ifndef KORDANE_WORKBENCH_RESMONITORMESSAGEITEM_H
#define KORDANE_WORKBENCH_RESMONITORMESSAGEITEM_H

#include "workbench/IMessageItem.h"

#include <QString>

// A "ResourceMonitor" message: what changed in the web app's files.
class ResMonitorMessageItem : public IMessageItem
{
public:
    void populateData(const QVariantMap &data) override;
    int messageType() const override { return ResourceMonitor; }

    QString package() const { return m_package; }
    QString status() const { return m_status; }

private:
    QString m_package;
    QString m_status;
};

#endif
