/*
 * Decides whether a page address belongs to an app, judged by a list of folders or by one web
 * origin. Each factory fills at most one of the two, and owns() tests file pages against the
 * folders and other pages against the origin. An object with neither owns nothing.
 */
#include "runtime/AppPages.h"

#include "core/PathInside.h"
#include "core/WebAppManager.h"

#include <QFileInfo>

namespace {

int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

} // namespace

AppPages AppPages::localApp(const QStringList &folders)
{
    AppPages pages;
    for (const QString &folder : folders) {
        if (!folder.isEmpty())
            pages.m_folders.append(folder);
    }
    return pages;
}

AppPages AppPages::urlApp(const QUrl &start)
{
    AppPages pages;
    // Any other start address leaves m_origin invalid, and owns() then answers false for every
    // page.
    if (isWebUrl(start))
        pages.m_origin = start;
    return pages;
}

AppPages AppPages::ofOpenApp(const WebAppManager *app)
{
    if (!app)
        return AppPages();
    const QString manifest = app->manifestPath();
    if (isWebUrl(QUrl(manifest)))
        return urlApp(QUrl(manifest));
    QStringList folders{app->installFolder()};
    // A folder app is also shown from where it was opened (its pages may
    // link back into it); a bundle's file is no folder of pages.
    if (manifest.endsWith(QLatin1String("config.xml")))
        folders.append(QFileInfo(manifest).absolutePath());
    return localApp(folders);
}

bool AppPages::owns(const QUrl &page) const
{
    if (page.isLocalFile()) {
        const QString path = page.toLocalFile();
        for (const QString &folder : m_folders) {
            if (isPathInsideFolder(path, folder))
                return true;
        }
        return false;
    }
    return m_origin.isValid() && isWebUrl(page)
           && page.scheme().compare(m_origin.scheme(), Qt::CaseInsensitive) == 0
           && page.host().compare(m_origin.host(), Qt::CaseInsensitive) == 0
           && effectivePort(page) == effectivePort(m_origin);
}
