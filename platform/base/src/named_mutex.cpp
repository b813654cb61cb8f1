/*
 * Implements Win32 mutexes, named or not, as waitable kernel objects. Ownership and the recursion
 * count live in memory under the kernel lock, while a named mutex also holds a shared flock on a
 * file that tells other processes the name exists. CreateMutexW looks in this process's name table
 * first, and only for a new name goes to the lock file. The hold ends when the last reference to
 * the Mutex goes and its destructor closes the descriptor.
 */
#include "named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "codepage.h"
#include "runtime_folder.h"
#include "volume_internal.h"

namespace {

class Mutex : public px::Waitable {
public:
    explicit Mutex(int lockFd = -1) : m_lockFd(lockFd) {}
    ~Mutex() override {
        if (m_lockFd >= 0) ::close(m_lockFd);  // lets go of this process's hold on the name
    }

    // The owner sees its own mutex as signalled, so a nested wait succeeds at once. Each satisfied
    // wait raises the count, and two waits need two releases before others can get in.
    bool IsSignalled() const override { return m_count == 0 || m_owner == std::this_thread::get_id(); }
    void OnWaitSatisfied() override {
        m_owner = std::this_thread::get_id();
        ++m_count;
    }

    // Both with the kernel lock held.
    void TakeOwnership() { OnWaitSatisfied(); }
    bool Release() {
        if (m_count == 0 || m_owner != std::this_thread::get_id()) return false;
        if (--m_count == 0) {
            m_owner = {};
            WakeWaiters();
        }
        return true;
    }

private:
    int m_lockFd;
    std::thread::id m_owner;
    unsigned m_count = 0;
};

// Named mutexes of this process: a second CreateMutex of a name opens the same object.
std::mutex g_namesMutex;
// Weak pointers, so the table does not keep a mutex alive. An expired entry stays and is refilled
// when the name is created again.
std::map<std::wstring, std::weak_ptr<Mutex>> g_names;

std::string LockFileName(std::wstring_view name) {
    for (std::wstring_view prefix : {L"Global\\", L"Local\\"})
        if (name.substr(0, prefix.size()) == prefix) name.remove_prefix(prefix.size());
    std::string file = "mutex-";
    // Other bytes become %xx, so "Global\My App" gives "mutex-My%20App.lock". A '/' turns into
    // %2f, which keeps the result a single file name, and '%' itself is escaped too.
    for (const char ch : px::ToUtf8(name)) {
        const auto byte = static_cast<unsigned char>(ch);
        if (std::isalnum(byte) || ch == '-' || ch == '_' || ch == '.') {
            file += ch;
        } else {
            static const char* hex = "0123456789abcdef";
            file += '%';
            file += hex[byte >> 4];
            file += hex[byte & 15];
        }
    }
    return file + ".lock";
}

int FlockRetrying(int fd, int operation) {
    int result;
    do result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

// Takes a shared hold on the name's lock file and tells whether another process held it
// already. A guard lock makes the test and the hold one step for every process, so two
// processes starting together cannot both find the name free.
int HoldName(const std::wstring& name, bool& existed) {
    const std::string folder = px::RuntimeFolder();
    if (folder.empty()) return -1;
    const int guard = ::open((folder + "/mutex.guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (guard < 0 || FlockRetrying(guard, LOCK_EX) != 0) {
        SetLastError(px::Win32Error(errno));
        if (guard >= 0) ::close(guard);
        return -1;
    }
    const int fd = ::open((folder + "/" + LockFileName(name)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // An exclusive lock is refused while anyone holds a shared one, which is how an existing
        // holder shows. The step down to shared happens under the guard, so no other process can
        // test the name in between.
        existed = FlockRetrying(fd, LOCK_EX | LOCK_NB) != 0;
        FlockRetrying(fd, LOCK_SH);
    } else {
        SetLastError(px::Win32Error(errno));
    }
    ::close(guard);
    return fd;
}

}  // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
    std::shared_ptr<Mutex> mutex;
    bool existed = false;
    if (lpName && *lpName) {
        // Held across the lookup and HoldName, so two threads creating the same name end up with
        // one object.
        std::lock_guard lock(g_namesMutex);
        mutex = g_names[lpName].lock();
        existed = mutex != nullptr;
        if (!mutex) {
            const int fd = HoldName(lpName, existed);
            if (fd < 0) return 0;
            mutex = std::make_shared<Mutex>(fd);
            g_names[lpName] = mutex;
        }
    } else {
        mutex = std::make_shared<Mutex>();
    }
    // An existing mutex is opened without being taken, even when the caller asked for ownership.
    if (bInitialOwner && !existed) {
        std::lock_guard lock(px::KernelLock());
        mutex->TakeOwnership();
    }
    const HANDLE handle = px::KernelObjects().Add(mutex);
    // Set last so that earlier calls cannot overwrite it; callers tell a new mutex from an opened
    // one by this code.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE hMutex) {
    const auto mutex = std::dynamic_pointer_cast<Mutex>(px::KernelObjects().Get(hMutex));
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(px::KernelLock());
    if (!mutex->Release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
