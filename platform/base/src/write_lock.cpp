#include "write_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace px {

namespace {

flock WholeFile(short type) {
    flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

}  // namespace

WriteLock LockForWriting(int fd) {
    flock lock = WholeFile(F_WRLCK);
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EACCES ? WriteLock::kHeldElsewhere : WriteLock::kUnsupported;
    }
    return WriteLock::kTaken;
}

bool IsBeingWritten(int folderFd, const char* name) {
    // Non-blocking, so that a FIFO in the folder cannot hold the caller.
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    // A read lock conflicts with a write lock only: the answer names a writer's lock.
    flock probe = WholeFile(F_RDLCK);
    const bool written = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_WRLCK;
    ::close(fd);
    return written;
}

bool IsBeingWritten(const std::string& nativePath) { return IsBeingWritten(AT_FDCWD, nativePath.c_str()); }

}  // namespace px
