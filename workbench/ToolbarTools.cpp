/*
 * Enables and disables the panel's tool buttons from three inputs: the tabs the configuration
 * switches off for the current app, whether the app is still opening, and whether a remote
 * debugger has it. show() works the whole state out anew on each call and remembers nothing, so it
 * has to be called again whenever an input changes.
 */
#include "workbench/ToolbarTools.h"

#include "core/TorvalineConfiguration.h"
#include "runtime/BrinWidgetManager.h"
#include "workbench/ToolbarUi.h"

#include <QToolButton>

ToolbarTools::ToolbarTools(Ui::Toolbar *ui)
    : m_ui(ui)
{
}

bool ToolbarTools::isTabDisabled(const QString &tabName)
{
    // Type, platform and version are read from the manager at each call, so the answer follows the
    // app that is current now.
    const BrinWidgetManager *manager = BrinWidgetManager::instance();
    return TorvalineConfiguration::instance()->isControlTabDisabled(manager->widgetType(), manager->platform(),
                                                                    manager->brinVersion(), tabName);
}

void ToolbarTools::show(bool disabled, bool remote)
{
    m_ui->deviceButton->setDisabled(isTabDisabled(QStringLiteral("deviceTab")) || disabled);
    // Neither flag counts here: the keyboard stays usable while an app opens.
    m_ui->keyboardButton->setDisabled(isTabDisabled(QStringLiteral("keyboardTab")));
    m_ui->webInspectorButton->setDisabled(isTabDisabled(QStringLiteral("webInspectorTab")) || remote || disabled);
    m_ui->eventsButton->setDisabled(isTabDisabled(QStringLiteral("eventTriggersTab")) || disabled);
    m_ui->locationButton->setDisabled(isTabDisabled(QStringLiteral("locationTab")) || disabled);
    m_ui->accelerometerButton->setDisabled(isTabDisabled(QStringLiteral("accelerometerTab")) || disabled);
    m_ui->refreshButton->setDisabled(disabled || remote);
    m_ui->propertyButton->setDisabled(isTabDisabled(QStringLiteral("propertyTab")) || disabled);
    // Platform apps have the location tool from runtime 1.1 on.
    const BrinWidgetManager *manager = BrinWidgetManager::instance();
    // For these apps the version alone has the last word on the location button, replacing the
    // state set above: 1.0 gives 1.0 > 1.0 and switches it off, 1.1 switches it on. Text that is
    // no number converts to 0 and switches it off.
    if (manager->isVeskApp())
        m_ui->locationButton->setEnabled(manager->runtimeVersion().toFloat() > 1.0f);
}

void ToolbarTools::disableAll()
{
    // The same eight buttons that show() sets, so the next show() undoes this completely.
    for (QToolButton *button : {m_ui->deviceButton, m_ui->keyboardButton, m_ui->webInspectorButton,
                                m_ui->eventsButton, m_ui->locationButton, m_ui->accelerometerButton,
                                m_ui->refreshButton, m_ui->propertyButton})
        button->setEnabled(false);
}

void ToolbarTools::clearFocus()
{
    for (QToolButton *button : {m_ui->events_close_btn, m_ui->events_minimize_btn, m_ui->helpButton,
                                m_ui->settingsButton, m_ui->refreshButton, m_ui->webInspectorButton,
                                m_ui->locationButton, m_ui->keyboardButton, m_ui->deviceButton})
        button->setFocusPolicy(Qt::NoFocus);
}
