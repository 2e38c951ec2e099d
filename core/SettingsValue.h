#ifndef KORDANE_CORE_SETTINGSVALUE_H
#define KORDANE_CORE_SETTINGSVALUE_H

#include <QString>
#include <QVariant>

// One value of the settings store's settings group; an invalid QVariant when
// it is absent or the store cannot be opened.
QVariant settingsValue(const QString &key);

// Stores one value in the settings group; false when it was not written.
bool setSettingsValue(const QString &key, const QString &value);

#endif
