// Windows of the user's other processes: FindWindow, posted messages and WM_COPYDATA.
//
// Each process with top-level windows keeps, in the per-user runtime folder, a registry file
// windows/<pid> (one line per window: id, class, title; UTF-8, written whole and renamed into
// place) and a Unix stream socket windows/<pid>.sock. Only the same user may connect
// (SO_PEERCRED), and only to that process's own top-level windows.
//
// A window found in another process is stood for by a local proxy: a message-only window
// owned by this process's messenger thread, whose procedure forwards what it receives.
// Posting to the proxy queues to the messenger thread, which forwards without the poster
// pumping messages; WM_COPYDATA sent to it blocks the sender until the other process's
// window has answered. When the other window is gone the proxy destroys itself, so IsWindow
// tells that the window went away.
//
// Request (little-endian): u32 magic "PXWM", u32 kind (1 post, 2 copy data), u32 window,
// u32 message, u64 wParam, u64 lParam, u64 dwData, u32 byte count, the bytes.
// Reply: i64 result, u32 status (1 delivered, 0 no such window).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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
#include "window_request.h"
#include "window_system.h"

namespace px::win {
namespace {

std::string windowsFolder() {
    std::string rt = px::runtimeFolder();
    if (rt.empty()) return {};
    std::string dir = rt + "/windows";
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

std::string socketPath(const std::string& dir, pid_t pid) {
    return dir + "/" + std::to_string(pid) + ".sock";
}

// Titles and class names may hold any character; tabs, newlines and '%' are escaped.
std::string escape(const std::wstring& text) {
    std::string out;
    for (char c : px::toUtf8(text)) {
        if (c == '\t' || c == '\n' || c == '%') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

std::wstring unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return px::fromUtf8(out);
}

bool writeAll(int fd, const void* data, size_t size) {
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

bool readAll(int fd, void* data, size_t size) {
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

// ---- serving other processes ----------------------------------------------------------------

bool isLocalTopLevel(HWND hwnd) {
    std::lock_guard lock(TreeMutex());
    auto& list = TopLevelWindows();
    return std::find(list.begin(), list.end(), hwnd) != list.end();
}

void serve(int fd) {
    ucred peer{};
    socklen_t len = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::getuid()) return;
    uint8_t head[kRequestHeaderSize];
    if (!readAll(fd, head, sizeof head)) return;
    std::optional<WindowRequest> request = DecodeRequestHeader(head);
    if (!request || (!request->data.empty() && !readAll(fd, request->data.data(), request->data.size())))
        return;
    int64_t result = 0;
    bool delivered = false;
    if (isLocalTopLevel(request->hwnd)) {
        if (request->kind == kRequestPost) {
            delivered = PostMessage(request->hwnd, request->message, request->wParam, request->lParam) != 0;
        } else {
            COPYDATASTRUCT cds;
            cds.dwData = request->dwData;
            cds.cbData = static_cast<DWORD>(request->data.size());
            cds.lpData = request->data.empty() ? nullptr : request->data.data();
            result = SendMessage(request->hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
            delivered = true;
        }
    }
    std::string reply = EncodeReply(result, delivered);
    writeAll(fd, reply.data(), reply.size());
}

// Listens on this process's socket until the process ends.
class Listener {
public:
    static void ensure(const std::string& dir) {
        static std::once_flag once;
        std::call_once(once, [&dir] {
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return;
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::string path = socketPath(dir, ::getpid());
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
            // Kept for the life of the process; at exit, before what it uses is torn down,
            // the thread is woken, joined, and the process's entries are removed.
            static Listener* listener = new Listener(fd);
            // What the thread uses must be torn down after the exit handler: statics made
            // before it is registered are.
            GetTickCount();
            std::atexit([] {
                ::shutdown(listener->fd_, SHUT_RDWR);
                if (listener->thread_.joinable()) listener->thread_.join();
                std::string d = windowsFolder();
                ::unlink(socketPath(d, ::getpid()).c_str());
                ::unlink((d + "/" + std::to_string(::getpid())).c_str());
            });
        });
    }

private:
    explicit Listener(int fd) : fd_(fd), thread_([fd] { run(fd); }) {}

    static void run(int fd) {
        for (;;) {
            int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;  // shut down
            }
            timeval timeout{5, 0};  // a peer that stops sending halfway does not block us
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            serve(client);
            ::close(client);
        }
    }

    int fd_;
    std::thread thread_;
};

// ---- reaching other processes ---------------------------------------------------------------

struct Remote {
    pid_t pid;
    HWND hwnd;
    bool operator<(const Remote& o) const { return pid != o.pid ? pid < o.pid : hwnd < o.hwnd; }
};

// Sends one request; false when the other process or window is gone.
bool request(const Remote& to, uint32_t kind, UINT message, WPARAM wParam, LPARAM lParam,
             const COPYDATASTRUCT* cds, LRESULT& result) {
    std::string dir = windowsFolder();
    if (dir.empty()) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = socketPath(dir, to.pid);
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (ok) {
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
        std::string frame = EncodeRequest(r);
        uint8_t reply[kReplySize];
        ok = writeAll(fd, frame.data(), frame.size()) && readAll(fd, reply, sizeof reply);
        std::optional<int64_t> answer = ok ? DecodeReply(reply) : std::nullopt;
        ok = answer.has_value();
        if (ok) result = static_cast<LRESULT>(*answer);
    }
    ::close(fd);
    return ok;
}

class Messenger {
public:
    static Messenger& instance() {
        // Kept for the life of the process; its thread is ended at exit, before what it uses
        // (queues, the clock) is torn down.
        static Messenger* m = [] {
            auto* made = new Messenger;
            GetTickCount();  // the clock outlives the handler below (made before it is registered)
            std::atexit([] {
                PostThreadMessage(instance().threadId_, WM_QUIT, 0, 0);
                instance().thread_.join();
            });
            return made;
        }();
        return *m;
    }

    HWND proxyFor(const Remote& r) {
        {
            std::lock_guard lock(mutex_);
            auto it = proxies_.find(r);
            if (it != proxies_.end() && IsWindow(it->second)) return it->second;
        }
        return static_cast<HWND>(
            SendMessage(control_, kMakeProxy, static_cast<WPARAM>(r.pid), static_cast<LPARAM>(r.hwnd)));
    }

private:
    static constexpr UINT kMakeProxy = WM_USER + 1;

    Messenger() {
        std::mutex m;
        std::condition_variable ready;
        bool started = false;
        thread_ = std::thread([&] {
            WNDCLASS wc;
            wc.lpfnWndProc = proxyProc;
            wc.lpszClassName = L"PxRemoteWindowProxy";
            RegisterClass(&wc);
            wc.lpfnWndProc = controlProc;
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

    static LRESULT controlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg != kMakeProxy) return DefWindowProc(hwnd, msg, wParam, lParam);
        Remote r{static_cast<pid_t>(wParam), static_cast<HWND>(lParam)};
        HWND proxy =
            CreateWindowEx(0, L"PxRemoteWindowProxy", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, 0, nullptr);
        Messenger& self = instance();
        std::lock_guard lock(self.mutex_);
        self.proxies_[r] = proxy;
        self.remotes_[proxy] = r;
        return static_cast<LRESULT>(proxy);
    }

    static LRESULT proxyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        bool forward = msg == WM_COPYDATA || msg == WM_CLOSE || msg >= WM_USER;
        if (!forward) {
            if (msg == WM_NCDESTROY) instance().forget(hwnd);
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
        std::optional<Remote> to = instance().remoteOf(hwnd);
        if (!to) return 0;
        LRESULT result = 0;
        bool delivered = msg == WM_COPYDATA
                             ? request(*to, kRequestCopyData, msg, wParam, 0,
                                       reinterpret_cast<const COPYDATASTRUCT*>(lParam), result)
                             : request(*to, kRequestPost, msg, wParam, lParam, nullptr, result);
        if (!delivered) DestroyWindow(hwnd);  // the other window is gone
        return result;
    }

    std::optional<Remote> remoteOf(HWND proxy) {
        std::lock_guard lock(mutex_);
        auto it = remotes_.find(proxy);
        if (it == remotes_.end()) return std::nullopt;
        return it->second;
    }

    void forget(HWND proxy) {
        std::lock_guard lock(mutex_);
        auto it = remotes_.find(proxy);
        if (it == remotes_.end()) return;
        proxies_.erase(it->second);
        remotes_.erase(it);
    }

    HWND control_ = 0;
    DWORD threadId_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<Remote, HWND> proxies_;
    std::map<HWND, Remote> remotes_;
};

bool alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

void PublishTopLevelWindows() {
    std::string dir = windowsFolder();
    if (dir.empty()) return;
    std::ostringstream out;
    {
        std::lock_guard lock(TreeMutex());
        for (HWND h : TopLevelWindows()) {
            auto window = px::windowFromHandle(h);
            WindowState* s = State(h);
            if (!window || !s) continue;
            out << h << '\t' << escape(window->windowClass().name) << '\t' << escape(s->text) << '\n';
        }
    }
    Listener::ensure(dir);
    std::string path = dir + "/" + std::to_string(::getpid());
    std::string tmp = path + ".tmp";
    {
        std::ofstream file(tmp, std::ios::trunc);
        file << out.str();
        if (!file) return;
    }
    std::rename(tmp.c_str(), path.c_str());
}

HWND FindRemoteWindow(LPCWSTR className, LPCWSTR title) {
    std::string dir = windowsFolder();
    if (dir.empty()) return 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == ::getpid() || !alive(pid)) continue;
        std::ifstream file(entry.path());
        std::string line;
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string id, cls, text;
            if (!std::getline(fields, id, '\t') || !std::getline(fields, cls, '\t')) continue;
            std::getline(fields, text);
            if (className && !IS_INTRESOURCE(className) &&
                CString(unescape(cls)).CompareNoCase(className) != 0)
                continue;
            if (title && unescape(text) != title) continue;
            HWND hwnd = static_cast<HWND>(std::strtoul(id.c_str(), nullptr, 10));
            return Messenger::instance().proxyFor(Remote{pid, hwnd});
        }
    }
    return 0;
}

}  // namespace px::win
