/*
 * Reads, copies and replaces native files on top of POSIX calls, reporting failures as errno
 * values. UpdateFileAtomically takes a lock, reads the current content, lets the callback decide,
 * and passes the result to WriteFileAtomically, which fills a temporary file and renames it into
 * place. Descriptors are owned by Fd, so the early returns close them and closing the lock file
 * also ends its flock. Reads and writes interrupted by a signal are retried.
 */
#include "native_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace px {
namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// write may accept fewer bytes than asked, so the loop moves on by what was taken until nothing is
// left. Returns 0 or the errno.
int WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

std::string ParentFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::optional<std::string> ReadFile(const std::string& path, struct stat* info) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return std::nullopt;
    // Asked of the open descriptor, not the path, so the status belongs to the file being read
    // even if the path is replaced meanwhile.
    if (info && ::fstat(fd.Get(), info) != 0) return std::nullopt;
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) return content;
        content.append(buffer, static_cast<size_t>(n));
    }
}

int CopyRegularFile(const std::string& from, const std::string& to, bool failIfExists) {
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.Valid()) return errno;
    struct stat st {};
    if (::fstat(in.Get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EISDIR;
    // O_EXCL makes the existence test part of the creation, so a file that appears at the last
    // moment still fails with EEXIST.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    Fd out(::open(to.c_str(), flags, st.st_mode & 07777));
    if (!out.Valid()) return errno;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        if (const int err = WriteAll(out.Get(), buffer, static_cast<size_t>(n))) return err;
    }
    ::fchmod(out.Get(), st.st_mode & 07777);
    // Times are set after the last write, because writing moves the modification time.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.Get(), times);
    return 0;
}

int MakeDirectories(const std::string& path, mode_t mode) {
    struct stat st {};
    // Existing folders end the recursion; "/" and "." are also their own parents, which the
    // comparison below catches.
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const std::string parent = ParentFolder(path);
    if (parent != path)
        if (const int err = MakeDirectories(parent, mode)) return err;
    // EEXIST is accepted because another process may have made the folder since the check above.
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return errno;
    return 0;
}

namespace {

// umask() cannot be read without setting it, which would race with other threads.
mode_t CurrentUmask() {
    if (const auto status = ReadFile("/proc/self/status")) {
        // The value is octal text: "Umask: 0022" parses to 022, and a new file then gets 0666 &
        // ~022 = 0644.
        const size_t at = status->find("Umask:");
        if (at != std::string::npos)
            return static_cast<mode_t>(std::strtoul(status->c_str() + at + 6, nullptr, 8));
    }
    return 022;
}

}  // namespace

int UpdateFileAtomically(const std::string& path, const FileChange& change) {
    const std::string folder = ParentFolder(path);
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path is the name.
    // "conf/app.ini" gives "conf/.app.ini.lock".
    const std::string hidden = JoinPath(folder, "." + path.substr(path.rfind('/') + 1));
    // The lock sits on a separate file because the rename swaps the data file for a new one; a
    // lock on the old one would no longer keep others out.
    Fd lock(::open((hidden + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kNewFileMode));
    if (!lock.Valid()) return errno;
    while (::flock(lock.Get(), LOCK_EX) != 0)
        if (errno != EINTR) return errno;

    // Re-read under the lock: another process may have written since the caller last looked.
    std::optional<std::string> current = ReadFile(path);
    if (!current && errno != ENOENT) return errno;
    const std::optional<std::string> next = change(current);
    if (!next) return 0;
    return WriteFileAtomically(path, *next, kNewFileMode);
}

int WriteFileAtomically(const std::string& path, const std::string& content,
                        std::optional<mode_t> newFileMode) {
    std::string temp = JoinPath(ParentFolder(path), "." + path.substr(path.rfind('/') + 1) + ".XXXXXX");
    // mkostemp writes the chosen name into temp and creates the file with mode 0600. The final
    // mode is set before the rename, so the real name never shows the temporary one.
    Fd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (!out.Valid()) return errno;
    struct stat st {};
    const mode_t mode =
        ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : newFileMode.value_or(0666 & ~CurrentUmask());
    int err = WriteAll(out.Get(), content.data(), content.size());
    if (!err && ::fchmod(out.Get(), mode) != 0) err = errno;
    if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    // After a failed step the target is untouched and only the temporary file has to go.
    if (err) ::unlink(temp.c_str());
    return err;
}

}  // namespace px
