// Windows of the user's other processes: FindWindow, posted messages, WM_COPYDATA, and showing,
// raising and asking about another process's window.
//
// Each process with findable windows keeps, in the per-user runtime folder, a registry file
// windows/<pid> (one line per window: id, class, title; UTF-8, written whole and renamed into
// place) and a Unix stream socket windows/<pid>.sock. Only windows that can be found by name
// are published (unowned top-level windows with a title or of a program's own class: no menus,
// tooltips or drop-down lists), and the file is written by a thread of its own, once for any
// number of changes in a row, so creating or retitling a window costs the user interface
// nothing. Only the same user may connect (SO_PEERCRED), only to published windows, and each
// window takes only the messages it allows from other processes (ChangeWindowMessageFilterEx;
// WM_CLOSE and WM_COPYDATA unless changed): forged messages that carry pointers are dropped.
//
// A window found in another process is stood for by a local proxy: a message-only window
// owned by this process's messenger thread, whose procedure forwards what it receives.
// Posting to the proxy queues to the messenger thread, which forwards without the poster
// pumping messages; WM_COPYDATA sent to it blocks the sender until the other process's
// window has answered. ShowWindow, SetForegroundWindow and IsIconic on a proxy act on the
// other window. When the other window is gone the proxy destroys itself, so IsWindow tells.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "codepage.h"
#include "cstring.h"
#include "runtime_folder.h"
#include "winclock.h"
#include "window_entries.h"
#include "window_request.h"
#include "window_system.h"

namespace px::win {
namespace {

std::string WindowsFolder() {
    std::string rt = px::RuntimeFolder();
    if (rt.empty()) return {};
    std::string dir = rt + "/windows";
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

std::string SocketPath(const std::string& dir, pid_t pid) {
    return dir + "/" + std::to_string(pid) + ".sock";
}
std::string RegistryPath(const std::string& dir, pid_t pid) { return dir + "/" + std::to_string(pid); }

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size) {
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    auto* p = static_cast<uint8_t*>(data);
    while (size) {
        ssize_t n = ::recv(fd, p, size, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// ---- this process's findable windows --------------------------------------------------------

// The published windows, the thread that writes them to the registry file, and the socket
// other processes reach them through. Kept for the life of the process; at exit the threads are
// stopped and joined and the files removed, before what they use is torn down.
class Registry {
public:
    static Registry& Instance() {
        static Registry* registry = [] {
            auto* made = new Registry;
            GetTickCount();  // the clock outlives the handler below (made before it is registered)
            std::atexit([] { Instance().Stop(); });
            return made;
        }();
        return *registry;
    }

    void Publish(HWND hwnd, const std::wstring& className, std::optional<std::wstring> title) {
        {
            std::lock_guard lock(mutex_);
            if (title)
                windows_[hwnd] = Entry{className, std::move(*title)};
            else if (!windows_.erase(hwnd))
                return;
            ++wanted_;
            StartLocked();
        }
        changed_.notify_all();
    }

    bool Published(HWND hwnd) {
        std::lock_guard lock(mutex_);
        return windows_.count(hwnd) != 0;
    }

    // Returns once the file shows every change made before the call.
    void Flush() {
        std::unique_lock lock(mutex_);
        const uint64_t target = wanted_;
        written_.wait(lock, [&] { return done_ >= target || !writer_.joinable(); });
    }

private:
    struct Entry {
        std::wstring className;
        std::wstring title;
    };

    void StartLocked() {
        if (writer_.joinable() || stopping_) return;
        dir_ = WindowsFolder();
        if (dir_.empty()) return;
        Listen();
        writer_ = std::thread([this] { WriteLoop(); });
    }

    void WriteLoop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopping_ || done_ < wanted_; });
            if (stopping_) return;
            const uint64_t generation = wanted_;
            std::ostringstream out;
            for (const auto& [hwnd, e] : windows_) out << FormatWindowEntry({hwnd, e.className, e.title});
            lock.unlock();
            Write(out.str());
            lock.lock();
            done_ = generation;
            written_.notify_all();
        }
    }

    void Write(const std::string& text) {
        const std::string path = RegistryPath(dir_, ::getpid());
        const std::string tmp = path + ".tmp";
        {
            std::ofstream file(tmp, std::ios::trunc);
            file << text;
            if (!file) return;
        }
        std::rename(tmp.c_str(), path.c_str());
    }

    void Listen() {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = SocketPath(dir_, ::getpid());
        if (path.size() >= sizeof addr.sun_path) {
            ::close(fd);
            return;
        }
        std::strcpy(addr.sun_path, path.c_str());
        ::unlink(path.c_str());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
            ::close(fd);
            return;
        }
        ::chmod(path.c_str(), 0600);
        listenFd_ = fd;
        listener_ = std::thread([fd] { ServeLoop(fd); });
    }

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (writer_.joinable()) writer_.join();
        written_.notify_all();
        if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
        if (listener_.joinable()) listener_.join();
        if (!dir_.empty()) {
            ::unlink(SocketPath(dir_, ::getpid()).c_str());
            ::unlink(RegistryPath(dir_, ::getpid()).c_str());
        }
    }

    static void ServeLoop(int fd);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable written_;
    std::map<HWND, Entry> windows_;
    uint64_t wanted_ = 0;  // changes made
    uint64_t done_ = 0;    // changes in the file
    bool stopping_ = false;
    std::string dir_;
    std::thread writer_;
    int listenFd_ = -1;
    std::thread listener_;
};

// What a request asks of a published window, on the listener thread.
ReplyStatus Handle(WindowRequest& request, int64_t& result) {
    const HWND hwnd = request.hwnd;
    if (!Registry::Instance().Published(hwnd)) return ReplyStatus::kGone;
    const UINT message = request.kind == kRequestCopyData ? WM_COPYDATA : request.message;
    if (request.kind == kRequestPost || request.kind == kRequestCopyData) {
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n) return ReplyStatus::kGone;
        if (!n->AcceptsFromOtherProcesses(message)) return ReplyStatus::kRefused;
    }
    switch (request.kind) {
        case kRequestPost:
            return PostMessage(hwnd, message, request.wParam, request.lParam) ? ReplyStatus::kDelivered
                                                                              : ReplyStatus::kGone;
        case kRequestCopyData: {
            COPYDATASTRUCT cds;
            cds.dwData = request.dwData;
            cds.cbData = static_cast<DWORD>(request.data.size());
            cds.lpData = request.data.empty() ? nullptr : request.data.data();
            result = SendMessage(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
            return ReplyStatus::kDelivered;
        }
        case kRequestIsIconic: result = IsIconic(hwnd); return ReplyStatus::kDelivered;
        default: {
            // Showing and activating run on the window's own thread, as input does.
            RawInput raw;
            raw.kind = request.kind == kRequestShow ? RawInput::Kind::kShow : RawInput::Kind::kForeground;
            raw.topLevel = hwnd;
            raw.vk = static_cast<UINT>(request.wParam);
            DeliverRawInput(raw);
            result = TRUE;
            return ReplyStatus::kDelivered;
        }
    }
}

void Serve(int fd) {
    ucred peer{};
    socklen_t len = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::getuid()) return;
    uint8_t head[kRequestHeaderSize];
    if (!ReadAll(fd, head, sizeof head)) return;
    std::optional<WindowRequest> request = DecodeRequestHeader(head);
    if (!request || (!request->data.empty() && !ReadAll(fd, request->data.data(), request->data.size())))
        return;
    int64_t result = 0;
    // What the window gets is the peer's: the message spy tells it from this process's own.
    const px::ScopedSenderProcess sender(static_cast<DWORD>(peer.pid));
    const ReplyStatus status = Handle(*request, result);
    const std::string reply = EncodeReply(result, status);
    WriteAll(fd, reply.data(), reply.size());
}

void Registry::ServeLoop(int fd) {
    for (;;) {
        int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // shut down
        }
        timeval timeout{5, 0};  // a peer that stops sending halfway does not block us
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        Serve(client);
        ::close(client);
    }
}

// ---- reaching other processes ---------------------------------------------------------------

struct Remote {
    pid_t pid;
    HWND hwnd;
    bool operator<(const Remote& o) const { return pid != o.pid ? pid < o.pid : hwnd < o.hwnd; }
};

// Sends one request; null when the other process or window is gone (or could not be reached).
std::optional<Reply> Request(const Remote& to, uint32_t kind, UINT message, WPARAM wParam, LPARAM lParam,
                             const COPYDATASTRUCT* cds) {
    const std::string dir = WindowsFolder();
    if (dir.empty()) return std::nullopt;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = SocketPath(dir, to.pid);
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    std::optional<Reply> answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        WindowRequest r;
        r.kind = kind;
        r.hwnd = to.hwnd;
        r.message = message;
        r.wParam = wParam;
        r.lParam = lParam;
        if (cds) {
            r.dwData = cds->dwData;
            if (cds->lpData && cds->cbData) {
                const auto* bytes = static_cast<const uint8_t*>(cds->lpData);
                r.data.assign(bytes, bytes + cds->cbData);
            }
        }
        const std::string frame = EncodeRequest(r);
        uint8_t reply[kReplySize];
        if (WriteAll(fd, frame.data(), frame.size()) && ReadAll(fd, reply, sizeof reply))
            answer = DecodeReply(reply);
    }
    ::close(fd);
    if (answer && answer->status == ReplyStatus::kGone) return std::nullopt;
    return answer;
}

class Messenger {
public:
    // The messenger when some proxy was ever made (null otherwise: no thread started to ask).
    static Messenger* Existing() { return started_.load(); }

    static Messenger& Instance() {
        // Kept for the life of the process; its thread is ended at exit, before what it uses
        // (queues, the clock) is torn down.
        static Messenger* m = [] {
            auto* made = new Messenger;
            started_ = made;
            GetTickCount();  // the clock outlives the handler below (made before it is registered)
            std::atexit([] {
                PostThreadMessage(Instance().threadId_, WM_QUIT, 0, 0);
                Instance().thread_.join();
            });
            return made;
        }();
        return *m;
    }

    HWND ProxyFor(const Remote& r) {
        {
            std::lock_guard lock(mutex_);
            auto it = proxies_.find(r);
            if (it != proxies_.end() && IsWindow(it->second)) return it->second;
        }
        return static_cast<HWND>(
            SendMessage(control_, kMakeProxy, static_cast<WPARAM>(r.pid), static_cast<LPARAM>(r.hwnd)));
    }

    std::optional<Remote> RemoteOf(HWND proxy) {
        std::lock_guard lock(mutex_);
        auto it = remotes_.find(proxy);
        if (it == remotes_.end()) return std::nullopt;
        return it->second;
    }

private:
    static constexpr UINT kMakeProxy = WM_USER + 1;

    Messenger() {
        std::mutex m;
        std::condition_variable ready;
        bool started = false;
        thread_ = std::thread([&] {
            WNDCLASS wc;
            wc.lpfnWndProc = ProxyProc;
            wc.lpszClassName = L"PxRemoteWindowProxy";
            RegisterClass(&wc);
            wc.lpfnWndProc = ControlProc;
            wc.lpszClassName = L"PxRemoteWindowControl";
            RegisterClass(&wc);
            control_ =
                CreateWindowEx(0, L"PxRemoteWindowControl", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, 0, nullptr);
            threadId_ = GetCurrentThreadId();
            {
                std::lock_guard lock(m);
                started = true;
                ready.notify_one();  // under the lock: the constructor's locals live until it returns
            }
            MSG msg;
            while (GetMessage(&msg, 0, 0, 0) > 0) DispatchMessage(&msg);
            DestroyWindow(control_);
        });
        std::unique_lock lock(m);
        ready.wait(lock, [&] { return started; });
    }

    static LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg != kMakeProxy) return DefWindowProc(hwnd, msg, wParam, lParam);
        const Remote r{static_cast<pid_t>(wParam), static_cast<HWND>(lParam)};
        const HWND proxy =
            CreateWindowEx(0, L"PxRemoteWindowProxy", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, 0, nullptr);
        Messenger& self = Instance();
        std::lock_guard lock(self.mutex_);
        self.proxies_[r] = proxy;
        self.remotes_[proxy] = r;
        return static_cast<LRESULT>(proxy);
    }

    static LRESULT ProxyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        const bool forward = msg == WM_COPYDATA || msg == WM_CLOSE || msg >= WM_USER;
        if (!forward) {
            if (msg == WM_NCDESTROY) Instance().Forget(hwnd);
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
        const std::optional<Remote> to = Instance().RemoteOf(hwnd);
        if (!to) return 0;
        const std::optional<Reply> reply = msg == WM_COPYDATA
                                               ? Request(*to, kRequestCopyData, msg, wParam, 0,
                                                         reinterpret_cast<const COPYDATASTRUCT*>(lParam))
                                               : Request(*to, kRequestPost, msg, wParam, lParam, nullptr);
        if (!reply) DestroyWindow(hwnd);  // the other window is gone
        return reply ? reply->result : 0;
    }

    void Forget(HWND proxy) {
        std::lock_guard lock(mutex_);
        auto it = remotes_.find(proxy);
        if (it == remotes_.end()) return;
        proxies_.erase(it->second);
        remotes_.erase(it);
    }

    static inline std::atomic<Messenger*> started_{nullptr};
    HWND control_ = 0;
    DWORD threadId_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<Remote, HWND> proxies_;
    std::map<HWND, Remote> remotes_;
};

bool Alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Acts on the window a proxy stands for; null when `proxy` is none.
std::optional<bool> RemoteRequest(HWND proxy, uint32_t kind, WPARAM wParam) {
    Messenger* messenger = Messenger::Existing();
    const std::optional<Remote> to = messenger ? messenger->RemoteOf(proxy) : std::nullopt;
    if (!to) return std::nullopt;
    const std::optional<Reply> reply = Request(*to, kind, 0, wParam, 0, nullptr);
    return reply && reply->status == ReplyStatus::kDelivered && reply->result != 0;
}

bool Matches(const WindowEntry& entry, LPCWSTR className, LPCWSTR title) {
    if (className && !IS_INTRESOURCE(className) &&
        CString(entry.className.c_str()).CompareNoCase(className) != 0)
        return false;
    return !title || entry.title == title;
}

}  // namespace

void PublishWindow(HWND hwnd, const std::wstring& className, std::optional<std::wstring> title) {
    Registry::Instance().Publish(hwnd, className, std::move(title));
}

void WaitForPublishedWindows() { Registry::Instance().Flush(); }

HWND FindRemoteWindow(LPCWSTR className, LPCWSTR title) {
    const std::string dir = WindowsFolder();
    if (dir.empty()) return 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        // Entries of other programs, half-written files and anything else that is not a live
        // process's registry are passed over.
        const auto pid = ParsePositive<pid_t>(entry.path().filename().string());
        if (!pid || *pid == ::getpid() || !Alive(*pid)) continue;
        std::ifstream file(entry.path());
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            const std::optional<WindowEntry> parsed = ParseWindowEntry(line);
            if (!parsed) {
                // Another program's fault must not hide the windows listed after it.
                std::fprintf(stderr, "px_win: FindWindow skips malformed entry %s:%d\n", entry.path().c_str(),
                             number);
                continue;
            }
            if (Matches(*parsed, className, title))
                return Messenger::Instance().ProxyFor(Remote{*pid, parsed->hwnd});
        }
    }
    return 0;
}

std::optional<bool> RemoteShowWindow(HWND proxy, int cmd) {
    return RemoteRequest(proxy, kRequestShow, static_cast<WPARAM>(cmd));
}

std::optional<bool> RemoteSetForeground(HWND proxy) { return RemoteRequest(proxy, kRequestForeground, 0); }

std::optional<bool> RemoteIsIconic(HWND proxy) { return RemoteRequest(proxy, kRequestIsIconic, 0); }

}  // namespace px::win
