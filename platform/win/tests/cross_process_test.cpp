// Windows of another process of the same user: FindWindow through the runtime folder, posted
// messages and WM_COPYDATA, and what is left once that process has ended; requests of another
// user are refused.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "px_ui_testing/message_spy.h"
#include "win_display.h"
#include "window_request.h"
#include "winuser.h"

namespace {

class Peer {
public:
    // With `target`, the peer posts to and sends to that window once it is ready.
    explicit Peer(const std::string& title, const std::string& target = {}) {
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "px_win_peer";
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            if (target.empty())
                execl(exe.c_str(), exe.c_str(), title.c_str(), static_cast<char*>(nullptr));
            else
                execl(exe.c_str(), exe.c_str(), title.c_str(), target.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        stream_ = fdopen(out[0], "r");
    }
    ~Peer() {
        if (stream_) fclose(stream_);
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The next line the peer writes (blocks until it does; empty at its end).
    std::string Line() {
        char buf[256];
        if (!fgets(buf, sizeof buf, stream_)) return {};
        std::string s(buf);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    pid_t Pid() const { return pid_; }
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return status;
    }

private:
    pid_t pid_ = -1;
    FILE* stream_ = nullptr;
    bool waited_ = false;
};

// A runtime folder of the test's own, shared with peers through the environment.
std::filesystem::path OwnRuntimeFolder() {
    auto folder = std::filesystem::temp_directory_path() / ("px_win_xproc_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    return folder;
}

// The window layer's threads may still replace a publication file while the folder goes: a file
// that vanished under the walk is no failure, the walk starts again.
void RemoveRuntimeFolder(const std::filesystem::path& folder) {
    std::error_code error;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::remove_all(folder, error);
        if (!error) return;
    }
    ADD_FAILURE() << "cannot remove " << folder << ": " << error.message();
}

// A top-level window of its own class that takes `allowed` from other processes.
HWND PublishedWindow(LPCWSTR className, WNDPROC proc, LPCWSTR title, UINT allowed) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    RegisterClass(&wc);
    HWND window = CreateWindowEx(0, className, title, WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ChangeWindowMessageFilterEx(window, allowed, MSGFLT_ALLOW, nullptr);
    return window;
}

}  // namespace

TEST(CrossProcess, FindPostCopyDataAndGone) {
    const auto folder = OwnRuntimeFolder();
    ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));

    Peer peer("Peer-Window 回放");
    ASSERT_EQ(peer.Line(), "ready");
    HWND remote = FindWindow(L"pxtestpeer", L"Peer-Window 回放");
    ASSERT_NE(remote, 0u);
    EXPECT_TRUE(IsWindow(remote));
    EXPECT_EQ(FindWindow(L"PxTestPeer", L"another title"), 0u);
    EXPECT_EQ(FindWindow(nullptr, L"Peer-Window 回放"), remote);  // the same stand-in again

    // A message the window does not take from other processes is dropped; the proxy stays.
    ASSERT_TRUE(PostMessage(remote, WM_USER + 6, 1, 2));
    ASSERT_TRUE(PostMessage(remote, WM_USER + 5, 42, -7));
    EXPECT_EQ(peer.Line(), "post 42 -7");
    EXPECT_TRUE(IsWindow(remote));

    // Showing, raising and minimising act on the other process's window.
    EXPECT_FALSE(IsIconic(remote));
    EXPECT_TRUE(SetForegroundWindow(remote));
    EXPECT_EQ(peer.Line(), "active");
    ShowWindow(remote, SW_SHOW);
    EXPECT_EQ(peer.Line(), "shown");
    ShowWindow(remote, SW_MINIMIZE);
    EXPECT_EQ(peer.Line(), "minimized");
    EXPECT_TRUE(IsIconic(remote));

    const char payload[] = "hello";
    COPYDATASTRUCT cds;
    cds.dwData = 1000;
    cds.cbData = 5;
    cds.lpData = const_cast<char*>(payload);
    LRESULT expected = 1000;
    for (int i = 0; i < 5; ++i) expected += static_cast<unsigned char>(payload[i]);
    EXPECT_EQ(SendMessage(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), expected);

    ASSERT_TRUE(PostMessage(remote, WM_CLOSE, 0, 0));
    EXPECT_EQ(peer.Line(), "");  // the peer ended
    EXPECT_EQ(peer.Wait(), 0);
    EXPECT_EQ(FindWindow(L"PxTestPeer", nullptr), 0u);
    // The stand-in learns that its window is gone at the next message it forwards.
    SendMessage(remote, WM_USER + 6, 0, 0);
    EXPECT_FALSE(IsWindow(remote));
    RemoveRuntimeFolder(folder);
}

namespace {

int gPosted = 0;
LRESULT CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 7) ++gPosted;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Sends one request to the process's socket from a child process, as `uid`; the child's exit
// status: 0 answered, 1 closed without an answer, 2 not connected.
int RequestFromChild(const std::string& socketPath, const std::string& request, uid_t uid) {
    pid_t pid = fork();
    if (pid == 0) {
        if (setgid(uid) != 0 || setuid(uid) != 0) _exit(3);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, socketPath.c_str());
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(2);
        // A refusing peer may close before the request is out: that is no answer, not a SIGPIPE.
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            _exit(1);
        char reply[px::win::kReplySize];
        _exit(recv(fd, reply, sizeof reply, MSG_WAITALL) == static_cast<ssize_t>(sizeof reply) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(CrossProcess, RequestsOfAnotherUserAreRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("px_win_xuser_" + std::to_string(getpid()));
    fs::create_directories(base);
    setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
    ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
    HWND window = PublishedWindow(L"PxCounting", CountingProc, L"Counting", WM_USER + 7);
    ASSERT_NE(window, 0u);
    const fs::path suite = base / "surveillance-suite";
    const fs::path socket = suite / "windows" / (std::to_string(getpid()) + ".sock");
    ASSERT_TRUE(fs::exists(socket));

    // Only the peer check stands in the way: the folders and the socket are opened to all.
    for (const fs::path& p : {base, suite, suite / "windows", socket})
        fs::permissions(p, fs::perms::all, fs::perm_options::replace);
    px::win::WindowRequest post;
    post.hwnd = window;
    post.message = WM_USER + 7;
    const std::string request = px::win::EncodeRequest(post);
    const uid_t nobody = 65534;
    struct Case {
        uid_t uid;
        int status;
        int posted;
    };
    for (Case c : {Case{nobody, 1, 0}, Case{0, 0, 1}}) {
        gPosted = 0;
        EXPECT_EQ(RequestFromChild(socket.string(), request, c.uid), c.status) << c.uid;
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        EXPECT_EQ(gPosted, c.posted) << c.uid;
    }
    for (const fs::path& p : {suite, suite / "windows"})
        fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace);
    DestroyWindow(window);
}

TEST(CrossProcess, MalformedRegistryEntriesArePassedOver) {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("px_win_xbad_" + std::to_string(getpid()));
    const fs::path windows = base / "surveillance-suite" / "windows";
    fs::create_directories(windows);
    for (const fs::path& p : {base, base / "surveillance-suite", windows})
        fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
    ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
    // Process 1 is alive: its entries are read. Names that are no process and lines that are
    // no entry are passed over; the good line after them is still found.
    const std::string live = std::to_string(1);
    std::ofstream(windows / live) << "x\tBad\tTitle\n"            // not an id
                                  << "0\tBad\tTitle\n"            // no window is 0
                                  << "99999999999\tBad\tTitle\n"  // beyond 32 bits
                                  << "5\tBad%zz\tTitle\n"         // not an escape
                                  << "6\tBad\tTitle%4\n"          // cut short
                                  << "7\n"                        // no class
                                  << "8\tGood%25Class\tA title\n";
    for (const char* name : {"99999999999999999999", "12abc", "-3", "1.tmp"})
        std::ofstream(windows / name) << "9\tBad\tTitle\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(FindWindow(L"Bad", nullptr), 0u);
    const std::string said = testing::internal::GetCapturedStderr();
    // Each malformed line is named by its file and line; the good one is not.
    for (int line = 1; line <= 7; ++line) {
        const std::string where = (windows / live).string() + ":" + std::to_string(line) + "\n";
        EXPECT_EQ(said.find(where) != std::string::npos, line < 7) << said;
    }
    EXPECT_NE(FindWindow(L"good%class", L"A title"), 0u);
    fs::remove_all(base);
}

TEST(CrossProcess, TheMessageSpyTellsWhatCameFromAnotherProcess) {
    const auto folder = OwnRuntimeFolder();
    ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
    HWND window = PublishedWindow(L"PxSpied", DefWindowProc, L"Spied 窗口", WM_USER + 5);
    ASSERT_NE(window, 0u);
    px::win::WaitForPublishedWindows();
    px::ui_testing::MessageSpy spy{window};
    ASSERT_TRUE(PostMessage(window, WM_USER + 5, 1, 2));  // this process's own

    Peer peer("Peer-Poster", "Spied 窗口");
    // A guard against a peer that never comes: the thread timer ends the wait with a failure.
    const UINT_PTR guard = SetTimer(0, 0, 20000, nullptr);
    MSG msg;
    while (spy.Messages(WM_USER + 5).size() < 2 || spy.Messages(WM_COPYDATA).empty()) {
        WaitMessage();  // a sent call has run here, or something is queued
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            ASSERT_FALSE(msg.message == WM_TIMER && msg.hwnd == 0) << "the peer's messages never came";
            DispatchMessage(&msg);
        }
    }
    KillTimer(0, guard);
    EXPECT_EQ(peer.Line(), "ready");
    EXPECT_EQ(peer.Line(), "sent");

    const auto self = static_cast<DWORD>(getpid());
    const auto posts = spy.Messages(WM_USER + 5);
    EXPECT_EQ(posts[0], (px::ui_testing::SpiedMessage{window, WM_USER + 5, 1, 2, true, self}));
    EXPECT_EQ(posts[1].wParam, 11u);
    EXPECT_EQ(posts[1].lParam, 22);
    EXPECT_TRUE(posts[1].posted);
    EXPECT_EQ(posts[1].senderProcess, static_cast<DWORD>(peer.Pid()));
    const auto copies = spy.Messages(WM_COPYDATA);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_FALSE(copies[0].posted);
    EXPECT_EQ(copies[0].senderProcess, posts[1].senderProcess);

    // What this process posts to the other one is seen at the window that stands for it.
    const HWND remote = FindWindow(L"PxTestPeer", L"Peer-Poster");
    ASSERT_NE(remote, 0u);
    spy.Watch(remote);
    ASSERT_TRUE(PostMessage(remote, WM_USER + 5, 3, 4));
    EXPECT_EQ(peer.Line(), "post 3 4");  // forwarded after the spy saw it
    EXPECT_EQ(spy.Messages(WM_USER + 5).back(),
              (px::ui_testing::SpiedMessage{remote, WM_USER + 5, 3, 4, true, self}));
    DestroyWindow(window);
    RemoveRuntimeFolder(folder);
}
