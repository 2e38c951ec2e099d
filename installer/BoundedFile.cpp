#include "installer/BoundedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Cobblet {

std::optional<std::string> readRegularFile(const std::string &path, std::size_t maxSize)
{
    // Opened without blocking, so that a FIFO in the file's place cannot
    // hold the caller; only then is it known what the name stands for.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status {};
    std::optional<std::string> content;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        // Read up to one byte past the bound: the size sysfs reports is no
        // guide, and a file may grow while it is read.
        std::string text;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                if (got == 0)
                    content = std::move(text);
                break;
            }
            if (text.size() + static_cast<std::size_t>(got) > maxSize)
                break;
            text.append(chunk, static_cast<std::size_t>(got));
        }
    }
    ::close(descriptor);
    return content;
}

bool namesOtherThanRegularFile(const std::string &path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

} // namespace Cobblet
