/*
 * Gives Win32 file mappings on POSIX files: an unnamed mapping is an anonymous memory file, a
 * named one is a file in the runtime folder that other processes can open by the same name.
 * Creating or opening yields a kernel object that holds the descriptor, the size and the write
 * permission. Mapping a view looks that object up by handle, checks the range and records the
 * view's length in a table. Unmapping needs just the base address and that table, so a view stays
 * usable after its mapping handle is closed.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>

#include "codepage.h"
#include "kernel_object.h"
#include "memoryapi.h"
#include "runtime_folder.h"

namespace {

class FileMapping : public px::KernelObject {
public:
    FileMapping(int fd, uint64_t size, bool writable, std::string ownedPath)
        : fd(fd), size(size), writable(writable), ownedPath_(std::move(ownedPath)) {}
    ~FileMapping() override {
        // Removing the name first stops new opens. Descriptors and views that exist already keep
        // the memory alive, as POSIX frees an unlinked file after its last use.
        if (!ownedPath_.empty()) ::unlink(ownedPath_.c_str());
        ::close(fd);
    }
    const int fd;
    const uint64_t size;
    const bool writable;

private:
    std::string ownedPath_;  // set on the handle that created the mapping
};

// The file of a named mapping; empty for names that cannot be one.
std::string MappingPath(LPCWSTR name) {
    std::wstring n = name;
    // The prefixes are dropped because one folder serves both scopes: Global\Jobs, Local\Jobs and
    // Jobs lead to the same file.
    for (const wchar_t* prefix : {L"Global\\", L"Local\\"})
        if (n.rfind(prefix, 0) == 0) n = n.substr(std::wcslen(prefix));
    // The name becomes a single path component, so separators and the dot names are refused; they
    // would lead out of the folder.
    if (n.empty() || n.find_first_of(L"/\\") != std::wstring::npos || n == L"." || n == L"..") return {};
    std::string folder = px::RuntimeFolder();
    if (folder.empty()) return {};
    // The result of mkdir is not checked: the folder usually exists, and a real failure shows when
    // the caller opens the path.
    folder += "/mappings";
    ::mkdir(folder.c_str(), 0700);
    return folder + "/" + px::ToUtf8(n);
}

std::mutex g_viewsMutex;
// Length of each view by base address; munmap needs the length, and UnmapViewOfFile is given the
// address alone.
std::map<const void*, size_t> g_views;

HANDLE Add(int fd, uint64_t size, bool writable, std::string ownedPath) {
    return px::KernelObjects().Add(std::make_shared<FileMapping>(fd, size, writable, std::move(ownedPath)));
}

}  // namespace

HANDLE CreateFileMapping(HANDLE hFile, LPVOID, DWORD protect, DWORD sizeHigh, DWORD sizeLow, LPCWSTR name) {
    // High 1 and low 0 make 4 GiB.
    uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
    bool writable = protect == PAGE_READWRITE;
    if (hFile != INVALID_HANDLE_VALUE || size == 0 ||
        (protect != PAGE_READWRITE && protect != PAGE_READONLY)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!name) {
        int fd = ::memfd_create("mapping", MFD_CLOEXEC);
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
            if (fd >= 0) ::close(fd);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        // Cleared on success so that a caller can tell a new mapping from ERROR_ALREADY_EXISTS,
        // which also comes with a valid handle.
        SetLastError(ERROR_SUCCESS);
        return Add(fd, size, writable, {});
    }
    std::string path = MappingPath(name);
    if (path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // O_EXCL lets the file system decide who creates: of two racing callers one gets the
    // descriptor, the other falls through to opening.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
            ::close(fd);
            ::unlink(path.c_str());
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        SetLastError(ERROR_SUCCESS);
        return Add(fd, size, writable, path);
    }
    // It exists already: this handle opens it, with the size it was made with.
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    // The requested size is ignored here, and the empty path keeps this handle from unlinking a
    // name it did not create.
    HANDLE h = Add(fd, static_cast<uint64_t>(st.st_size), writable, {});
    SetLastError(ERROR_ALREADY_EXISTS);
    return h;
}

HANDLE OpenFileMapping(DWORD access, BOOL, LPCWSTR name) {
    std::string path = name ? MappingPath(name) : std::string();
    bool writable = (access & FILE_MAP_WRITE) != 0;
    int fd = path.empty() ? -1 : ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return Add(fd, static_cast<uint64_t>(st.st_size), writable, {});
}

LPVOID MapViewOfFile(HANDLE h, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
    // A handle of another kernel object type fails the cast like an unknown one. The shared
    // pointer keeps the descriptor open during the call.
    auto mapping = std::dynamic_pointer_cast<FileMapping>(px::KernelObjects().Get(h));
    if (!mapping) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    bool write = (access & FILE_MAP_WRITE) != 0;
    long page = ::sysconf(_SC_PAGESIZE);
    // mmap takes page-aligned offsets only: with 4096-byte pages 8192 passes and 5000 is refused.
    if (offset % static_cast<uint64_t>(page) != 0 || offset >= mapping->size ||
        (write && !mapping->writable)) {
        SetLastError(write && !mapping->writable ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Zero bytes means up to the end: size 10000 at offset 8192 gives 1808.
    uint64_t length = bytes ? bytes : mapping->size - offset;
    // Subtracting is sound because offset is below size by now; offset + length could overflow.
    if (length > mapping->size - offset) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* view = ::mmap(nullptr, length, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, mapping->fd,
                        static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard lock(g_viewsMutex);
    g_views[view] = length;
    return view;
}

BOOL UnmapViewOfFile(LPCVOID base) {
    std::lock_guard lock(g_viewsMutex);
    auto it = g_views.find(base);
    if (it == g_views.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ::munmap(const_cast<void*>(it->first), it->second);
    g_views.erase(it);
    return TRUE;
}
