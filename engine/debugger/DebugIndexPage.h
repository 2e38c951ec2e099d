#pragma once

#include <QByteArray>

struct DebugApp;

// The page the debug HTTP server shows at its root: the open web app and
// links to the inspector interfaces that reach it.
namespace DebugIndexPage {

// The address of the inspector interface that follows the open app
// through reloads; the engine's own interface page is linked beside it.
extern const char RemoteInspectorPath[];
extern const char EngineInspectorPath[];

QByteArray html(const DebugApp &app);

} // namespace DebugIndexPage
