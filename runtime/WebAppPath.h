#ifndef WEBAPPPATH_H
#define WEBAPPPATH_H

#include <QString>

// How the web-app manager treats a path it is asked to open.
enum class WebAppPathKind {
    Refused, // not a web app
    Folder,  // a folder app's "config.xml"
    Bundle,  // a ".wgt" bundle
    Url      // a web app on the web
};

// Accepts "http://" (exact case) URLs, paths ending with "config.xml" (exact
// case) and paths ending with ".wgt" (any case). An accepted path that starts
// with "http://" in any case is a URL unless it ends with ".wgt".
WebAppPathKind webAppPathKind(const QString &path);

#endif // WEBAPPPATH_H
