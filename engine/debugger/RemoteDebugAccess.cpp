/*
 * Settles which address, if any, is opened for debugging from other machines, and keeps the user's
 * choice in the settings. configuredAddress() looks at the environment variable first, then at the
 * stored choice, and puts either text through usableAddress(). A null address stands for none.
 */
#include "engine/debugger/RemoteDebugAccess.h"

#include "core/Log.h"
#include "core/SettingsValue.h"

namespace {
const char kTag[] = "RemoteDebugAccess";
const char kEnabledKey[] = "remotedebugging";
const char kAddressKey[] = "remotedebugaddress";

QHostAddress checked(const QString &text, const char *source)
{
    const QHostAddress address = RemoteDebugAccess::usableAddress(text);
    if (address.isNull())
        WriteLog(1, kTag, "%s names no address to debug from other machines at: %s\n", source, text);
    return address;
}
} // namespace

namespace RemoteDebugAccess {

const char EnvironmentName[] = "KORDANE_REMOTE_DEBUG_ADDRESS";

Choice storedChoice()
{
    Choice choice;
    // Only the text "1" enables it; a missing key reads as an empty string and leaves it off.
    choice.enabled = settingsValue(QLatin1String(kEnabledKey)).toString() == QLatin1String("1");
    choice.address = settingsValue(QLatin1String(kAddressKey)).toString();
    return choice;
}

bool storeChoice(const Choice &choice)
{
    // The store writes an empty value by removing the key, which is no
    // failure when there was none.
    const bool addressStored = setSettingsValue(QLatin1String(kAddressKey), choice.address)
        || (choice.address.isEmpty() && !settingsValue(QLatin1String(kAddressKey)).isValid());
    // The address goes first: if it cannot be stored, && leaves the enabled key untouched.
    return addressStored
        && setSettingsValue(QLatin1String(kEnabledKey), choice.enabled ? QStringLiteral("1") : QStringLiteral("0"));
}

QHostAddress usableAddress(const QString &text)
{
    const QHostAddress address(text.trimmed());
    if (address.isNull() || address.isMulticast() || address.isBroadcast())
        return QHostAddress();
    for (const auto special : {QHostAddress::Any, QHostAddress::AnyIPv4, QHostAddress::AnyIPv6,
                               QHostAddress::LocalHost, QHostAddress::LocalHostIPv6}) {
        if (address.isEqual(QHostAddress(special), QHostAddress::StrictConversion))
            return QHostAddress();
    }
    return address;
}

QHostAddress configuredAddress()
{
    const QString fromEnvironment = qEnvironmentVariable(EnvironmentName);
    // A variable that is set decides alone: if its text is unusable, the result is null and the
    // settings are not consulted.
    if (!fromEnvironment.isEmpty())
        return checked(fromEnvironment, EnvironmentName);
    const Choice choice = storedChoice();
    return choice.enabled ? checked(choice.address, "The settings") : QHostAddress();
}

} // namespace RemoteDebugAccess
