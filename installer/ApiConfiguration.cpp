/*
 * Looks settings up by name in a text file and checks them before they are used. libraryPath and
 * options both go through readValue, which reads the file afresh on every call, so an edited file
 * takes effect at the next call. A value that fails its check is treated as missing. The event
 * folder comes from the environment or a fixed default, not from the file.
 */
#include "installer/ApiConfiguration.h"

#include "installer/BoundedFile.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <strings.h>

namespace Cobblet {

namespace {

constexpr const char *configurationVariable = "COBBLET_API_CONFIG";
constexpr const char *defaultConfigurationFile = "/etc/tandrel/api.conf";
constexpr const char *eventFolderVariable = "COBBLET_API_EVENTS";
constexpr const char *defaultEventFolder = "/tmp/tandrel-api-events";
// The API's path buffer holds 259 bytes and the terminator.
constexpr std::size_t pathBufferSize = 260;

// The carriage return counts as a blank, so a file with CRLF line ends reads the same.
std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string environmentOr(const char *variable, const char *fallback)
{
    const char *value = std::getenv(variable);
    // A variable set to empty text counts as unset.
    return value && *value ? value : fallback;
}

} // namespace

std::optional<std::string> ApiConfiguration::readValue(const char *valueName)
{
    const std::optional<std::string> content =
        readRegularFile(environmentOr(configurationVariable, defaultConfigurationFile));
    if (!content)
        return std::nullopt;
    std::istringstream file(*content);
    std::string line;
    while (std::getline(file, line)) {
        // Only the first "=" divides the line, and the first matching line wins: " fsapi =
        // /opt/a=b.so" gives "/opt/a=b.so" for "FSAPI".
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        if (strcasecmp(trimmed(line.substr(0, equals)).c_str(), valueName) == 0)
            return trimmed(line.substr(equals + 1));
    }
    return std::nullopt;
}

std::optional<std::string> ApiConfiguration::libraryPath(const char *valueName)
{
    std::optional<std::string> path = readValue(valueName);
    if (!path || path->empty() || path->size() >= pathBufferSize)
        return std::nullopt;
    return path;
}

uint32_t ApiConfiguration::options()
{
    const std::optional<std::string> value = readValue("Options");
    // strtoull accepts a minus sign and wraps the result: "-18446744073709551615" would read as 1.
    if (!value || value->empty() || value->front() == '-')
        return 0;
    errno = 0;
    char *end = nullptr;
    // Base 0 goes by the prefix: "0x10" is 16 and "010" is 8. Trailing text, as in "1 x", leaves
    // end short of the terminator and gives 0.
    const unsigned long long number = std::strtoull(value->c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || number > UINT32_MAX)
        return 0;
    return static_cast<uint32_t>(number);
}

std::string ApiConfiguration::eventFolder()
{
    return environmentOr(eventFolderVariable, defaultEventFolder);
}

} // namespace Cobblet
