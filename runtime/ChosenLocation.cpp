/*
 * Keeps one "longitude,latitude" text per app in the key/value store, checking both ranges when it
 * is written and again when it is read.
 */
#include "runtime/ChosenLocation.h"

#include "core/StorageManager.h"
#include "core/WebAppManager.h"

namespace {

const QString kTable = QStringLiteral("com.orvel.torvaline.locations");

bool isCoordinate(const QString &text, double limit)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && value >= -limit && value <= limit;
}

} // namespace

QString ChosenLocation::forApp(const QString &app)
{
    StorageManager *storage = StorageManager::instance();
    if (app.isEmpty() || !storage)
        return QString();
    // An empty text splits into one part, so it fails the count below.
    const QString stored = storage->get(kTable, app).toString();
    const QStringList parts = stored.split(QLatin1Char(','));
    // The store is a file of the user's; only a position goes to a page.
    if (parts.size() != 2 || !isCoordinate(parts.at(0), 180) || !isCoordinate(parts.at(1), 90))
        return QString();
    return stored;
}

bool ChosenLocation::store(const QString &app, const QString &longitude, const QString &latitude)
{
    StorageManager *storage = StorageManager::instance();
    if (app.isEmpty() || !storage || !isCoordinate(longitude, 180) || !isCoordinate(latitude, 90))
        return false;
    // Trimmed here because isCoordinate() accepts surrounding blanks: " 13.4" and "52.5 " are
    // stored as "13.4,52.5".
    return storage->set(kTable, app, longitude.trimmed() + QLatin1Char(',') + latitude.trimmed());
}

QString ChosenLocation::currentApp()
{
    const WebAppManager *manager = WebAppManager::current();
    return manager && !manager->isDefaultPageOpened() ? manager->manifestPath() : QString();
}
