#pragma once

#include <QByteArray>
#include <QString>

// The files of the program's own resources that the debug HTTP server
// serves under /qrc: the debugger pages and the engine's inspector interface.
namespace ProgramResources {

// The file named by a resource path (":/..."), as a current browser needs
// it; false when there is no such file. Names never reach the disk,
// whatever dots they hold.
bool read(const QString &name, QByteArray &content);

} // namespace ProgramResources
