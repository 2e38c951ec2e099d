/*
 * Reads and writes the settings group through StorageManager::instance(), asked for on each call,
 * so a store that failed to open is tried again.
 */
#include "core/SettingsValue.h"

#include "core/Constants.h"
#include "core/StorageManager.h"

QVariant settingsValue(const QString &key)
{
    StorageManager *store = StorageManager::instance();
    return store ? store->get(QString(gSettingsGroup), key) : QVariant();
}

bool setSettingsValue(const QString &key, const QString &value)
{
    StorageManager *store = StorageManager::instance();
    return store && store->set(QString(gSettingsGroup), key, value);
}
