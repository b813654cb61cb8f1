// "Being written", across processes: whoever writes a file that others may read or delete
// meanwhile (a recording) holds an advisory write lock on it from open to close, and readers
// ask for it. The lock is an open-file-description lock over the whole file: it belongs to the
// open file, so another open of the same file sees it even inside the writing process, and it
// goes when the writer closes the file or ends, however it ends (a crash, a kill).
#pragma once

#include <string>

namespace px {

enum class WriteLock {
    kTaken,          // held now, until the descriptor is closed
    kHeldElsewhere,  // another open of the file holds it: someone else writes the file
    kUnsupported,    // the file or its file system takes no locks (a device, some network shares)
};

// Takes the write lock on a file open for writing, without waiting.
WriteLock LockForWriting(int fd);

// Whether a writer holds the lock on the file at a native path, or on the entry `name` of an
// open folder (relative paths of openat). False when the file cannot be opened for reading,
// since nothing can then be known.
bool IsBeingWritten(const std::string& nativePath);
bool IsBeingWritten(int folderFd, const char* name);

}  // namespace px
