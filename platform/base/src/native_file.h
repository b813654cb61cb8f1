// Native file helpers shared by the file, profile, registry and volume code.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace px {

// "/a/b" -> "/a", "/a" -> "/", "a" -> ".".
std::string ParentFolder(const std::string& path);
// A name inside a folder: "/" + "a" is "/a".
std::string JoinPath(const std::string& folder, const std::string& name);

// The whole file; nullopt with errno set when it cannot be read. `info`, when given, receives
// the status of the file that was read.
std::optional<std::string> ReadFile(const std::string& path, struct stat* info = nullptr);

// Copies a regular file's bytes, permissions and modification time. 0 or an errno.
int CopyRegularFile(const std::string& from, const std::string& to, bool failIfExists);

// Creates the folder and its missing parents. 0 or an errno.
int MakeDirectories(const std::string& path, mode_t mode = 0777);

// Read-modify-write of a file that several processes share. Under an exclusive flock on the
// hidden lock file ".<name>.lock" beside it, `change` turns the current content (nullopt: no file yet) into
// the new one (nullopt: leave the file alone), which then replaces the file atomically: it is written to a
// temporary file in the same folder and renamed over the old one, so readers never see half a
// file and need no lock. The folder is not created. The file keeps its mode; a new one (and the
// lock file) is the owner's alone whatever the umask, since these are a user's settings and may
// hold a login (a remembered password in a profile). 0 or an errno.
inline constexpr mode_t kNewFileMode = 0600;
using FileChange = std::function<std::optional<std::string>(const std::optional<std::string>& current)>;
int UpdateFileAtomically(const std::string& path, const FileChange& change);

// Replaces the file's content at once (a temporary file renamed over it, keeping its
// permissions), without the lock: for files only one writer changes. A new file gets
// newFileMode, or what the umask leaves of 0666. The folder is not created. 0 or an errno.
int WriteFileAtomically(const std::string& path, const std::string& content,
                        std::optional<mode_t> newFileMode = std::nullopt);

}  // namespace px
