/*
 * Holds one IDE request: populateData() fills the fields from the message, and the getters then
 * hand them to whoever carries it out. Until that call, an item reads as a local preview with no
 * path, no address and debugging off.
 */
#ifndef KORDANE_WORKBENCH_SIMCOREMESSAGEITEM_H
#define KORDANE_WORKBENCH_SIMCOREMESSAGEITEM_H

#include "workbench/IMessageItem.h"

#include <QString>

// A "SimCoreMessage": the IDE asks for a local or cloud preview, or a reload.
class SimCoreMessageItem : public IMessageItem
{
public:
    enum Method { LocalPreviewWebApp = 0, CloudPreviewWebApp = 1, Reload = 2 };

    void populateData(const QVariantMap &data) override;
    int messageType() const override { return SimCore; }

    int method() const { return m_method; }
    QString configPath() const { return m_configPath; }
    QString serverUrl() const { return m_serverUrl; }
    bool debug() const { return m_debug; }

private:
    int m_method = LocalPreviewWebApp;
    QString m_configPath;
    QString m_serverUrl;
    bool m_debug = false;
};

#endif
