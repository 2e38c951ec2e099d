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

// The entity tag of the file as read() gives it; empty when there is no
// such file. It is computed once per file and again only when the file's
// stored bytes differ (a resource tree registered anew), so that asking
// costs no reading. When the file had to be read for its tag and `content`
// is given, the bytes read are put there, so that a caller about to send
// the file does not read it a second time; otherwise `content` is left null.
QByteArray entityTag(const QString &name, QByteArray *content = nullptr);

// The folders of the interface a browser runs: the debugger pages and the
// engine's inspector interface.
bool isInterfaceFile(const QString &name);
// A digest of every interface file as stored, taken once: it changes when
// any of them does, so that a URL holding it names one content for ever.
QByteArray interfaceVersion();

} // namespace ProgramResources
