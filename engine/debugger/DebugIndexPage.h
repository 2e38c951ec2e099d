#pragma once

#include <QByteArray>

struct DebugApp;

// The page the debug HTTP server shows at its root: the open web app and
// links to the inspector interfaces that reach it.
namespace DebugIndexPage {

// The addresses of the inspector interface that follows the open app
// through reloads and of the engine's own interface page, under a folder
// named by the version of the interface's files (a browser keeps what
// such an address gives for good).
extern const char RemoteInspectorPath[];
extern const char EngineInspectorPath[];
// The folder of the files of that version.
QByteArray interfaceFolder(const QByteArray &version);

QByteArray html(const DebugApp &app, const QByteArray &version);

} // namespace DebugIndexPage
