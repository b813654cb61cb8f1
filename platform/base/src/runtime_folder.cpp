/*
 * Makes the user's own runtime folder on demand and returns its path, or an empty string with the
 * last error set.
 */
#include "runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "volume_internal.h"

namespace px {

std::string RuntimeFolder() {
    std::string folder;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/')
        folder = std::string(xdg) + "/surveillance-suite";
    else
        folder = "/tmp/surveillance-suite-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        SetLastError(Win32Error(errno, folder));
        return {};
    }
    struct stat st {};
    // lstat doesn't follow a link, so a link under that name is refused, as is a folder of another
    // owner or one open to group or others.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    return folder;
}

}  // namespace px
