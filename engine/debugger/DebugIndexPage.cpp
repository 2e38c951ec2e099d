/*
 * Builds the server's root page as one HTML string: the body depends on whether an app is open,
 * and a fixed frame goes around it. Each inspector link joins the versioned folder with a path
 * below it.
 */
#include "engine/debugger/DebugIndexPage.h"

#include "engine/debugger/DebugAgent.h"

namespace DebugIndexPage {

const char RemoteInspectorPath[] = "debug-agent/remote-inspector/inspector.html";
const char EngineInspectorPath[] = "webkit/inspector/UserInterface/Main.html?page=1";

// Version "7" gives "/interface/7/"; the closing slash is needed because the paths above have no
// leading one.
QByteArray interfaceFolder(const QByteArray &version)
{
    return "/interface/" + version + '/';
}

QByteArray html(const DebugApp &app, const QByteArray &version)
{
    const QString folder = QString::fromLatin1(interfaceFolder(version));
    QString body;
    if (app.isOpen()) {
        const QString name = app.name.isEmpty() ? app.url : app.name;
        // The arg() with four strings fills all places in one pass, so a "%2" inside an app's name
        // stays text instead of being replaced by the address.
        body = QStringLiteral("<p id=\"app\" data-open=\"true\"><b>%1</b><br><code>%2</code></p>\n"
                              "<ul>\n<li><a id=\"inspector\" href=\"%3\">Web Inspector</a></li>\n"
                              "<li><a href=\"%4\">Web Inspector without reconnection</a></li>\n</ul>\n")
                   .arg(name.toHtmlEscaped(), app.url.toHtmlEscaped(), folder + QLatin1String(RemoteInspectorPath),
                        folder + QLatin1String(EngineInspectorPath));
    } else {
        body = QStringLiteral("<p id=\"app\" data-open=\"false\">No web app is open.</p>\n");
    }
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Kordane debugging</title>"
                          "</head>\n<body>\n<h1>Kordane debugging</h1>\n%1</body></html>\n")
        .arg(body)
        .toUtf8();
}

} // namespace DebugIndexPage
