/*
 * Turns a key press into an action by walking a constant table from the top. The first row whose
 * key and modifiers match decides alone: its conditions are put to the caller's callback, and one
 * failure gives Action::None without trying later rows. The look-up keeps no state, so the answer
 * depends only on the key, the modifiers and what the callback says.
 */
#include "workbench/ShortcutTable.h"

namespace {

using Action = ShortcutTable::Action;
using Condition = ShortcutTable::Condition;

struct Shortcut
{
    int key;
    // Control alone, or any modifiers.
    bool control;
    Action action;
    // Checked in this order; the first that fails ends the look-up.
    Condition conditions[2];
    // Slots beyond this count are zero-filled, which reads as Condition::AppOpen, so they must not
    // be checked.
    int conditionCount;
};

const Shortcut kShortcuts[] = {
    {Qt::Key_F3, true, Action::Open, {}, 0},
    {Qt::Key_H, true, Action::Help, {}, 0},
    {Qt::Key_S, true, Action::Settings, {}, 0},
    {Qt::Key_L, true, Action::Location, {Condition::AppOpen}, 1},
    {Qt::Key_D, true, Action::DeviceForm, {Condition::AppOpen}, 1},
    {Qt::Key_K, true, Action::Keyboard, {Condition::AppOpen, Condition::KeyboardTab}, 2},
    {Qt::Key_I, true, Action::Inspector, {Condition::AppOpen}, 1},
    {Qt::Key_F5, false, Action::Reload, {Condition::AppOpen, Condition::PhoneActive}, 2},
    {Qt::Key_R, true, Action::Reload, {Condition::AppOpen, Condition::PhoneActive}, 2},
    {Qt::Key_T, true, Action::Swallow, {Condition::AppOpen}, 1},
    // The start page turns too: it shows the phone of the device.
    {Qt::Key_F11, true, Action::Rotate, {}, 0},
};

} // namespace

ShortcutTable::Action ShortcutTable::actionFor(int key, Qt::KeyboardModifiers modifiers, const ConditionCheck &holds)
{
    // An exact match: Ctrl+Shift+R is not Ctrl+R, while F5, whose row does not ask for Control,
    // matches with Shift too.
    const bool control = modifiers == Qt::ControlModifier;
    for (const Shortcut &shortcut : kShortcuts) {
        if (shortcut.key != key || (shortcut.control && !control))
            continue;
        for (int i = 0; i < shortcut.conditionCount; ++i) {
            if (!holds(shortcut.conditions[i]))
                return Action::None;
        }
        return shortcut.action;
    }
    return Action::None;
}
