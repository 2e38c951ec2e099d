/*
 * Sorts a path by its prefix and suffix alone, without looking at the disk or the network.
 */
#include "runtime/WebAppPath.h"

WebAppPathKind webAppPathKind(const QString &path)
{
    const QLatin1String http("http://");
    const QLatin1String config("config.xml");
    const QLatin1String bundle(".wgt");

    const bool bundlePath = path.endsWith(bundle, Qt::CaseInsensitive);
    if (!path.startsWith(http) && !path.endsWith(config) && !bundlePath)
        return WebAppPathKind::Refused;

    const bool web = path.startsWith(http, Qt::CaseInsensitive);
    if (path.endsWith(config) && !web)
        return WebAppPathKind::Folder;
    if (bundlePath)
        return WebAppPathKind::Bundle;
    return WebAppPathKind::Url;
}
