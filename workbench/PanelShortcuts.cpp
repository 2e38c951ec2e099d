/*
 * Looks a key up in the shortcut table, with the current state of app, toolbar and phone window as
 * conditions, and runs the action found. Open and reload go through the panel's requests(), the
 * others through a map of panel slots.
 */
#include "workbench/PanelShortcuts.h"

#include "runtime/BrinWidgetManager.h"
#include "workbench/ShortcutTable.h"
#include "workbench/ToolbarTools.h"
#include "workbench/TorvalineControlPanel.h"

#include <QKeyEvent>

#include <map>

PanelShortcuts::PanelShortcuts(TorvalineControlPanel &panel)
    : m_panel(panel)
{
}

bool PanelShortcuts::handle(const QKeyEvent &event) const
{
    using Action = ShortcutTable::Action;
    using Condition = ShortcutTable::Condition;
    // The table calls back for the conditions it needs, so they are evaluated at the moment of the
    // key press.
    const Action action = ShortcutTable::actionFor(event.key(), event.modifiers(), [this](Condition condition) {
        switch (condition) {
        case Condition::AppOpen:
            return !BrinWidgetManager::instance()->isDefaultPageOpened();
        case Condition::KeyboardTab:
            return !ToolbarTools::isTabDisabled(QStringLiteral("keyboardTab"));
        case Condition::PhoneActive:
            return m_panel.phoneWindow()->isActiveWindow();
        }
        // A condition not listed above counts as unmet.
        return false;
    });
    if (action == Action::None)
        return false;
    // The requests on the app take the road; the rest are the panel's tools.
    if (action == Action::Open) {
        m_panel.requests().openDialog();
        return true;
    }
    if (action == Action::Reload) {
        m_panel.requests().reload();
        return true;
    }
    using Slot = void (TorvalineControlPanel::*)();
    // Built once, on the first key that gets this far. Action::Rotate, for example, finds
    // rotateClicked().
    static const std::map<Action, Slot> handlers = {
        {Action::Help, &TorvalineControlPanel::helpClicked},
        {Action::Settings, &TorvalineControlPanel::networkClicked},
        {Action::Location, &TorvalineControlPanel::locationClicked},
        {Action::DeviceForm, &TorvalineControlPanel::settingsClicked},
        {Action::Keyboard, &TorvalineControlPanel::keyboardClicked},
        {Action::Inspector, &TorvalineControlPanel::webInspectorClicked},
        {Action::Rotate, &TorvalineControlPanel::rotateClicked},
    };
    const auto handler = handlers.find(action);
    // An action without an entry runs nothing, yet the key still counts as handled.
    if (handler != handlers.end())
        (m_panel.*handler->second)();
    return true;
}
