#ifndef COBBLET_BOUNDEDFILE_H
#define COBBLET_BOUNDEDFILE_H

#include <cstddef>
#include <optional>
#include <string>

namespace Cobblet {

// Device lists, sysfs attributes and settings are a few lines each.
constexpr std::size_t maxTextFileSize = 1024 * 1024;

// The content of a regular file (sysfs attributes are such files) of at most
// maxSize bytes. Nothing, and without waiting, for anything else: a missing
// or unreadable file, a FIFO, a device, a folder, or a larger file.
std::optional<std::string> readRegularFile(const std::string &path, std::size_t maxSize = maxTextFileSize);

// Whether path names something other than a regular file (a FIFO, a device,
// a folder), found out without opening it; false when nothing is there.
bool namesOtherThanRegularFile(const std::string &path);

} // namespace Cobblet

#endif
