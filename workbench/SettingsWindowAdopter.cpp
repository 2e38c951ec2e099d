/*
 * Lends the process-wide settings window to an owner widget and takes it back. place() adopts an
 * existing window at once, or else leaves a hook that adopts it on creation. The hook captures
 * this object, so stopWaiting() must run before the adopter goes. release() must run before the
 * owner is destroyed, because a QWidget deletes its children.
 */
#include "workbench/SettingsWindowAdopter.h"

#include "runtime/BrinWidgetManager.h"
#include "runtime/VeskNetworkAccessManager.h"
#include "workbench/ToolWindow.h"
#include "workbench/TorvalineSettings.h"

SettingsWindowAdopter::SettingsWindowAdopter(QWidget *owner, std::function<void(TorvalineSettings *)> adopted)
    : m_owner(owner)
    , m_adopted(std::move(adopted))
{
}

void SettingsWindowAdopter::place(BrinWidgetManager *manager)
{
    // Set before either path, for adopt() connects to it, possibly much later from the hook.
    m_manager = manager;
    if (!TorvalineSettings::exists()) {
        TorvalineSettings::storeProxyDefaults();
        TorvalineSettings::setCreationHook(m_owner, [this](TorvalineSettings *settings) { adopt(settings); });
        return;
    }
    adopt(TorvalineSettings::instance());
}

void SettingsWindowAdopter::adopt(TorvalineSettings *settings)
{
    settings->setParent(m_owner, ToolWindow::Flags);
    settings->setAttribute(Qt::WA_TranslucentBackground);
    settings->setInitialAutoUpdateSettings();
    // Singletons outlive the panel: one connection each, however many
    // panels a process builds.
    QObject::connect(settings, &TorvalineSettings::veskConfigFileReady, m_manager,
                     &BrinWidgetManager::prepareVeskProperties, Qt::UniqueConnection);
    QObject::connect(settings, &TorvalineSettings::proxychanged, VeskNetworkAccessManager::instance(),
                     &VeskNetworkAccessManager::applyProxy, Qt::UniqueConnection);
    m_adopted(settings);
}

void SettingsWindowAdopter::stopWaiting()
{
    TorvalineSettings::removeCreationHook(m_owner);
}

void SettingsWindowAdopter::release(TorvalineSettings *settings)
{
    // The window may have another parent by now, which then keeps it.
    if (settings && settings->parentWidget() == m_owner)
        settings->setParent(nullptr);
}
