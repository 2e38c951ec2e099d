#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class WebAppManager;

// Which pages are the open web app's own: those get the platform's objects
// and its saved login. A local app owns the files inside its install folder
// and its source folder; a URL app owns the pages of its own origin (scheme,
// host and port). Anything else a page view shows (a server's answer to a
// form, a page the app navigated to) is not the app's and gets none of its
// powers.
class AppPages
{
public:
    // The pages of a local app, in these folders.
    static AppPages localApp(const QStringList &folders);
    // The pages of a URL app whose start page is `start`.
    static AppPages urlApp(const QUrl &start);
    // The pages of the open web app; owns nothing while none is open.
    static AppPages ofOpenApp(const WebAppManager *app);

    bool owns(const QUrl &page) const;

private:
    QStringList m_folders;
    QUrl m_origin;
};
