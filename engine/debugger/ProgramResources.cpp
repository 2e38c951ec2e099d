#include "engine/debugger/ProgramResources.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The engine's inspector interface was written for this engine alone. Its
// style sheets select with ":matches()", which current browsers know only as
// ":is()"; they drop every rule that names it, and the interface's panels
// overlap. Its scripts call interfaces of this engine that current browsers
// no longer have: its page loads our stand-ins for them first.
QByteArray forCurrentBrowsers(const QString &name, QByteArray content)
{
    if (!name.startsWith(QLatin1String(":/webkit/inspector/")))
        return content;
    if (name.endsWith(QLatin1String(".css"))) {
        content.replace(":matches(", ":is(");
    } else if (name == QLatin1String(":/webkit/inspector/UserInterface/Main.html")) {
        const int firstScript = content.indexOf("<script");
        if (firstScript >= 0)
            content.insert(firstScript,
                           "<script src=\"/qrc/debug-agent/remote-inspector/InterfaceShims.js\"></script>\n");
    }
    return content;
}
} // namespace

namespace ProgramResources {

bool read(const QString &name, QByteArray &content)
{
    if (!name.startsWith(QLatin1String(":/")))
        return false;
    QFile file(name);
    if (!QFileInfo(name).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    content = forCurrentBrowsers(name, file.readAll());
    return true;
}

} // namespace ProgramResources
