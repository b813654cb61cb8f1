#include "source_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pxrc {

FileText ReadSourceFile(const std::string& path) {
    // Opening without blocking and asking the open descriptor what it is leaves no moment in
    // which the name could be swapped for something else between the check and the read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return FileText(std::nullopt);
    struct stat info {};
    const bool known = fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        close(fd);
        return known ? FileText::Refused("is not a regular file") : FileText(std::nullopt);
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return FileText(std::nullopt);
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return FileText(std::move(text));
}

}  // namespace pxrc
