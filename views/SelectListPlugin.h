#pragma once

// The engine asks its platform plugin for the list of a select. Ours gives
// the pages of keypad phones a list in the phone screen driven by the
// phone's keys; every other page keeps the engine's own list.
namespace SelectListPlugin {

// Registers the plugin with the engine once; later calls do nothing.
void install();

} // namespace SelectListPlugin
