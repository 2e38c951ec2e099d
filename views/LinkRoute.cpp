/*
 * Compares the start of the whole URL text with the scheme constants in turn, the first match
 * deciding; only text that matches none has its end looked at.
 */
#include "views/LinkRoute.h"

#include "core/Constants.h"

#include <QUrl>

namespace {

bool hasPrefix(const QString &text, const QLatin1String &prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

LinkRoute classifyLink(const QUrl &url)
{
    const QString text = url.toString();
    if (hasPrefix(text, gRtspScheme))
        return LinkRoute::VideoPlayer;
    if (hasPrefix(text, gSmsScheme) || hasPrefix(text, gMailtoScheme))
        return LinkRoute::DialogBox;
    if (hasPrefix(text, gHttpScheme) || hasPrefix(text, gHttpsScheme))
        return LinkRoute::CheckWithServer;
    if (hasPrefix(text, gFileScheme))
        return LinkRoute::SameView;
    // For a bare "#" the count is 1 - 0 - 7 = -6, and right() returns the whole text for a
    // negative count, so the link is ignored.
    const QString tail = text.right(text.size() - url.path().size() - 7);
    if (tail == QLatin1String("#") || tail.isEmpty())
        return LinkRoute::Ignore;
    return LinkRoute::BrowserView;
}
