#ifndef KORDANE_WORKBENCH_IDECHANNELTEXTS_H
#define KORDANE_WORKBENCH_IDECHANNELTEXTS_H

#include <QByteArray>
#include <QString>

// The texts the simulator sends to the IDE, each one compact JSON object in
// UTF-8. Web-app paths are JSON-escaped, so a quote or backslash in a path
// cannot break the object the IDE reads.
namespace IdeChannelTexts {

QByteArray connected();
QByteArray disconnected();
QByteArray localPreviewResponse(const QString &configPath);
QByteArray getUpdatedFilesRequest(const QString &webApp);

} // namespace IdeChannelTexts

#endif
