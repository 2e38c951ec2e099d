#ifndef KORDANE_WORKBENCH_SHORTCUTTABLE_H
#define KORDANE_WORKBENCH_SHORTCUTTABLE_H

#include <Qt>

#include <functional>

// The application's shortcuts, caught for every window of the program: which
// key does what, and what must hold for it to be taken. A key that is no
// shortcut, or whose condition does not hold, goes on to its window.
class ShortcutTable
{
public:
    enum class Action { None, Swallow, Open, Help, Settings, Location, DeviceForm, Keyboard, Inspector, Reload, Rotate };

    // What a shortcut needs; asked only for the key pressed.
    enum class Condition {
        // A web app is open (the start page has no tools).
        AppOpen,
        // The open app's runtime has the keyboard tool.
        KeyboardTab,
        // The phone is the active window.
        PhoneActive,
    };
    using ConditionCheck = std::function<bool(Condition)>;

    static Action actionFor(int key, Qt::KeyboardModifiers modifiers, const ConditionCheck &holds);
};

#endif
