// Windows of another process of the same user: FindWindow through the runtime folder, posted
// messages and WM_COPYDATA, and what is left once that process has ended.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "win_display.h"
#include "winuser.h"

namespace {

class Peer {
public:
    explicit Peer(const std::string& title) {
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "px_win_peer";
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execl(exe.c_str(), exe.c_str(), title.c_str(), static_cast<char*>(nullptr));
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
    std::string line() {
        char buf[256];
        if (!fgets(buf, sizeof buf, stream_)) return {};
        std::string s(buf);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    int wait() {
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

}  // namespace

TEST(CrossProcess, FindPostCopyDataAndGone) {
    // A runtime folder of our own, shared with the peer through the environment.
    auto folder = std::filesystem::temp_directory_path() / ("px_win_xproc_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));

    Peer peer("Peer-Window 回放");
    ASSERT_EQ(peer.line(), "ready");
    HWND remote = FindWindow(L"pxtestpeer", L"Peer-Window 回放");
    ASSERT_NE(remote, 0u);
    EXPECT_TRUE(IsWindow(remote));
    EXPECT_EQ(FindWindow(L"PxTestPeer", L"another title"), 0u);
    EXPECT_EQ(FindWindow(nullptr, L"Peer-Window 回放"), remote);  // the same stand-in again

    ASSERT_TRUE(PostMessage(remote, WM_USER + 5, 42, -7));
    EXPECT_EQ(peer.line(), "post 42 -7");

    const char payload[] = "hello";
    COPYDATASTRUCT cds;
    cds.dwData = 1000;
    cds.cbData = 5;
    cds.lpData = const_cast<char*>(payload);
    LRESULT expected = 1000;
    for (int i = 0; i < 5; ++i) expected += static_cast<unsigned char>(payload[i]);
    EXPECT_EQ(SendMessage(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), expected);

    ASSERT_TRUE(PostMessage(remote, WM_CLOSE, 0, 0));
    EXPECT_EQ(peer.line(), "");  // the peer ended
    EXPECT_EQ(peer.wait(), 0);
    EXPECT_EQ(FindWindow(L"PxTestPeer", nullptr), 0u);
    // The stand-in learns that its window is gone at the next message it forwards.
    SendMessage(remote, WM_USER + 6, 0, 0);
    EXPECT_FALSE(IsWindow(remote));
    std::filesystem::remove_all(folder);
}
