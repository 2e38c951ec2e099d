#ifndef KORDANE_CORE_KEYBOARDLAUNCHER_H
#define KORDANE_CORE_KEYBOARDLAUNCHER_H

// Starts the on-screen keyboard script beside the program in a process of its
// own; tells the user when the script is missing.
void launchOnScreenKeyboard();

#endif
