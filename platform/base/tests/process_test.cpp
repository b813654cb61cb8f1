#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "codepage.h"
#include "named_mutex.h"
#include "process.h"
#include "px_base_testing/temp_tree.h"
#include "runtime_folder.h"
#include "winclock.h"
#include "winsync.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Only text closed by a newline becomes a line: "a\n\nb" gives "a" and an empty line, and the
// unfinished "b" is dropped.
Lines SplitLines(const std::string& text) {
    Lines lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

using px::test::ScopedEnv;

class Processes : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = tree_.UseAsProgramFolder();
        // The helper is looked for beside the running test binary, so the folder the tests are
        // started from does not matter.
        helper_ = fs::read_symlink("/proc/self/exe").parent_path() / "px_base_process_child";
        fs::create_directories(program_ / "My Apps");
        // The copies carry no extension, while the tests ask for Helper.exe and HELPER.EXE. A
        // start therefore has to find the file without its .exe and whatever the case.
        fs::copy_file(helper_, program_ / "Helper");
        fs::copy_file(helper_, program_ / "My Apps" / "Helper");
        ::mkfifo(out_.c_str(), 0600);
        // Held open for writing too, so the FIFO never reads as closed between children.
        fifo_ = ::open(out_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fifo_, 0);
    }
    void TearDown() override { ::close(fifo_); }

    // The next report of a child: its lines up to "END", waiting at most 20 s for them.
    Lines NextReport() {
        std::string text;
        // A report may arrive in pieces, so text is gathered until the end mark shows up. The FIFO
        // is non-blocking, which is why poll does the waiting.
        while (text.find("END\n") == std::string::npos) {
            pollfd p{fifo_, POLLIN, 0};
            // A time-out comes back as a line of its own, so the caller's comparison fails instead
            // of the test hanging.
            if (::poll(&p, 1, 20000) <= 0) return {"timed out"};
            char buffer[4096];
            const ssize_t n = ::read(fifo_, buffer, sizeof buffer);
            if (n > 0) text.append(buffer, static_cast<size_t>(n));
        }
        // Text read past the first end mark is dropped, so a second report must not be on its way
        // before the first has been collected.
        Lines lines = SplitLines(text.substr(0, text.find("END\n")));
        return lines;
    }

    Lines Run(const std::wstring& commandLine, LPCWSTR directory = nullptr) {
        // CreateProcessW takes a writable command line, hence the copy.
        std::wstring line = commandLine;
        PROCESS_INFORMATION info;
        EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, directory,
                                   nullptr, &info))
            << px::ToUtf8(commandLine) << " error " << GetLastError();
        Lines report = NextReport();
        // This wait has to come before the signal check below. Signal 0 only asks whether the
        // process id exists, and a child that has ended but was not reaped still has one.
        EXPECT_EQ(WaitForSingleObject(info.hProcess, 20000), WAIT_OBJECT_0);
        // Reaped: no zombie is left behind.
        EXPECT_EQ(::kill(static_cast<pid_t>(info.dwProcessId), 0), -1);
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
        return report;
    }

    // The order of these members matters: out_ is built from tree_ and outEnv_ from out_.
    // Destruction runs backwards, so the variable is restored before the tree goes.
    px::test::TempTree tree_;
    fs::path program_, helper_;
    std::string out_ = (tree_ / "out").string();
    ScopedEnv outEnv_{"PX_CHILD_OUT", out_};
    int fifo_ = -1;
};

// In the third case the program path has a space but no quotes, and still comes out as one
// argument. In the fourth, $HOME, the semicolon and the backquotes arrive untouched, so no shell
// takes part.
TEST_F(Processes, CommandLinesBecomeArgumentVectorsByWindowsRules) {
    const std::string cwd = "cwd=" + fs::current_path().string();
    // The second case carries the quoting rules. A backslash before a quote makes it plain text
    // (c\"d gives c"d), and two backslashes before a closing quote give one ("e\\" gives e\). An
    // empty pair is an argument of its own. A pair of quotes outside quoted text vanishes (a""b
    // gives ab), but inside it gives one quote ("x""y" gives x"y). Other backslashes stay as they
    // are.
    struct Case {
        std::wstring commandLine;
        Lines args;
    } cases[] = {
        {L"C:\\Helper.exe -Soft-ID=12&CHANNEL=3", {"C:\\Helper.exe", "-Soft-ID=12&CHANNEL=3"}},
        {L"\"C:\\My Apps\\Helper.exe\" \"a b\" c\\\"d \"e\\\\\" \"\" a\"\"b \"x\"\"y\" back\\slash",
         {"C:\\My Apps\\Helper.exe", "a b", "c\"d", "e\\", "", "ab", "x\"y", "back\\slash"}},
        {L"C:\\my apps\\HELPER.EXE one  two", {"C:\\my apps\\HELPER.EXE", "one", "two"}},
        {L"helper $HOME;ls `id`", {"helper", "$HOME;ls", "`id`"}},
    };
    for (Case& c : cases) {
        // The child reports its folder as the last line. Without a directory argument it inherits
        // that of the test.
        c.args.push_back(cwd);
        EXPECT_EQ(Run(c.commandLine), c.args) << px::ToUtf8(c.commandLine);
    }
    EXPECT_EQ(Run(L"C:\\Helper.exe", L"C:\\data"),
              (Lines{"C:\\Helper.exe", "cwd=" + (program_ / "Data").string()}));

    // The watchdog's way: the application path alone, no command line.
    PROCESS_INFORMATION info;
    STARTUPINFOW startup;
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessW(L"C:\\Helper.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info));
    EXPECT_EQ(NextReport(), (Lines{"C:\\Helper.exe", cwd}));
    // Run() waits on hProcess and this case on hThread: either handle is signalled when the child
    // ends.
    EXPECT_EQ(WaitForSingleObject(info.hThread, 20000), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

// WinExec reports success as a value above 31 and failure as a smaller error code, so one number
// carries both.
TEST_F(Processes, WinExecReportsWhatCannotStart) {
    EXPECT_EQ(WinExec("C:\\Helper.exe -Soft", 5), 33u);
    const Lines report = NextReport();
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(report[1], "-Soft");
    EXPECT_EQ(WinExec("C:\\ -Soft", 5), ERROR_FILE_NOT_FOUND);  // an empty program name: the folder itself
    EXPECT_EQ(WinExec("C:\\Missing.exe", 5), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(WinExec("Q:\\Nowhere.exe", 5), ERROR_FILE_NOT_FOUND);
    // The file exists but holds plain text. Only the failure range is checked, not the exact code.
    tree_.Write("program/NotAProgram.exe", "text");
    EXPECT_LT(WinExec("C:\\NotAProgram.exe", 5), 32u);
    std::wstring line = L"C:\\Helper.exe";
    PROCESS_INFORMATION info;
    // Any non-null environment block is to be refused with an error rather than ignored, so the
    // address of an int is enough here.
    int env = 0;
    EXPECT_FALSE(
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, &env, nullptr, nullptr, &info));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, L"C:\\Missing",
                                nullptr, &info));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

TEST_F(Processes, ShellExecuteOpensWithTheDesktop) {
    fs::create_directories(tree_ / "bin");
    fs::copy_file(helper_, tree_ / "bin" / "xdg-open");
    // PATH is replaced, not extended, so a desktop opener installed on the machine cannot be
    // started in place of the helper.
    const ScopedEnv path("PATH", (tree_ / "bin").string());
    fs::create_directories(program_ / "Snapshot" / "2024-01-05");
    tree_.Write("program/Logo/site plan.jpg", "");

    // Gives back what the opener received as its first argument. Its report starts with its own
    // name, so the target is entry 1.
    auto opened = [&](const wchar_t* file) {
        const HINSTANCE result = ShellExecuteW(0, nullptr, file, nullptr, nullptr, 1);
        EXPECT_GT(result, 32u) << px::ToUtf8(file);
        const Lines report = NextReport();
        return report.size() >= 2 ? report[1] : std::string("no report");
    };
    EXPECT_EQ(opened(L"http://127.0.0.1:8080"), "http://127.0.0.1:8080");
    EXPECT_EQ(opened(L"C:\\snapshot\\2024-01-05\\"), (program_ / "Snapshot/2024-01-05").string());
    EXPECT_EQ(opened(L"C:\\Logo\\SITE PLAN.jpg"), (program_ / "Logo/site plan.jpg").string());

    // A program is started directly, not through the opener: the report begins with its own path,
    // and the parameter string is split by the quoting rules.
    EXPECT_GT(ShellExecuteW(0, L"open", L"C:\\Helper.exe", L"a \"b c\"", nullptr, 1), 32u);
    EXPECT_EQ(NextReport(), (Lines{"C:\\Helper.exe", "a", "b c", "cwd=" + fs::current_path().string()}));

    EXPECT_EQ(ShellExecuteW(0, nullptr, L"C:\\nothing.jpg", nullptr, nullptr, 1), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ShellExecuteW(0, L"print", L"C:\\Logo\\site plan.jpg", nullptr, nullptr, 1), SE_ERR_NOASSOC);
    // This folder has no xdg-open in it, so even a good address finds nothing to open it.
    const ScopedEnv noOpener("PATH", (tree_ / "program/Data").string());
    EXPECT_EQ(ShellExecuteW(0, nullptr, L"http://127.0.0.1", nullptr, nullptr, 1), SE_ERR_NOASSOC);
}

// The opener's exit code tells whether it found a program for the target; the result comes
// from it, not from the start of xdg-open alone. The virtual clock never moves: ShellExecute
// waits for the opener's end.
TEST_F(Processes, ShellExecuteReportsWhatTheOpenerFound) {
    fs::create_directories(tree_ / "bin");
    fs::copy_file(helper_, tree_ / "bin" / "xdg-open");
    const ScopedEnv path("PATH", (tree_ / "bin").string());
    px::VirtualClock clock;
    px::ScopedClock scoped(clock);
    struct Case {
        const char* exitCode;
        HINSTANCE result;
    };
    for (const Case& c : {Case{"0", 42}, Case{"2", ERROR_FILE_NOT_FOUND}, Case{"3", SE_ERR_NOASSOC},
                          Case{"4", SE_ERR_NOASSOC}, Case{"1", SE_ERR_NOASSOC}}) {
        // The child inherits this variable and ends with its value as exit code.
        const ScopedEnv exitCode("PX_CHILD_EXIT", c.exitCode);
        EXPECT_EQ(ShellExecuteW(0, L"open", L"http://127.0.0.1:8080", nullptr, nullptr, 1), c.result)
            << "exit code " << c.exitCode;
        EXPECT_EQ(NextReport(),
                  (Lines{"xdg-open", "http://127.0.0.1:8080", "cwd=" + fs::current_path().string()}));
    }
}

// An opener that is still running when the wait ends has started something: success, and
// ShellExecute does not wait for it any longer.
TEST_F(Processes, ShellExecuteReturnsWhileTheOpenerStillRuns) {
    fs::create_directories(tree_ / "bin");
    fs::copy_file(helper_, tree_ / "bin" / "xdg-open");
    const ScopedEnv path("PATH", (tree_ / "bin").string());
    const std::string hold = (tree_ / "hold").string();
    ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
    const ScopedEnv holding("PX_CHILD_HOLD", hold);
    // If this exit code were waited for, the result would be SE_ERR_NOASSOC. A success therefore
    // shows that the call returned without it.
    const ScopedEnv failing("PX_CHILD_EXIT", "4");
    px::VirtualClock clock;
    px::ScopedClock scoped(clock);

    HINSTANCE result = 0;
    // The call blocks until the clock moves, and this thread is the one that moves it, so it needs
    // a thread of its own.
    std::thread opening(
        [&] { result = ShellExecuteW(0, L"open", L"http://127.0.0.1:8080", nullptr, nullptr, 1); });
    // The child opens the hold FIFO before it reports, so from here on it is known to be holding
    // it.
    const Lines report = NextReport();
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(report[1], "http://127.0.0.1:8080");
    clock.WaitForTimedWaiters(1);
    clock.Advance(2000);
    opening.join();
    EXPECT_GT(result, 32u);
    // The opener still holds the FIFO open: ShellExecute did not wait for it to end.
    const int release = ::open(hold.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // A non-blocking open for writing fails when nobody has the FIFO open for reading, so a valid
    // descriptor proves that the child is alive.
    ASSERT_GE(release, 0) << "the opener has already ended";
    EXPECT_EQ(::write(release, "x", 1), 1);
    ::close(release);
    EXPECT_EQ(NextReport(), Lines{"released"});
}

TEST_F(Processes, NamedMutexMakesASingleInstanceAcrossProcesses) {
    fs::create_directories(tree_ / "run");
    // The folder is closed to everyone but its owner, because named mutexes depend on a private
    // runtime folder, as the end of this test shows.
    fs::permissions(tree_ / "run", fs::perms::owner_all);
    const ScopedEnv runtime("XDG_RUNTIME_DIR", (tree_ / "run").string());
    const std::wstring name = L"ostrel single/instance";
    const std::wstring child = L"\"" + px::FromUtf8(helper_.string()) + L"\" --mutex \"" + name + L"\"";

    EXPECT_EQ(Run(child), Lines{"new"});  // the child's hold ended with it
    const HANDLE first = CreateMutexW(nullptr, TRUE, name.c_str());
    ASSERT_NE(first, 0u);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(Run(child), Lines{"exists"});
    // An existing name still yields a handle, and only the last error tells it from a new one.
    // This handle counts as open too and has to be closed.
    const HANDLE second = CreateMutexW(nullptr, TRUE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(Run(L"\"" + px::FromUtf8(helper_.string()) + L"\" --mutex \"Local\\" + name + L"\""),
              Lines{"exists"});
    EXPECT_EQ(Run(L"\"" + px::FromUtf8(helper_.string()) + L"\" --mutex \"OSTREL single/instance\""),
              Lines{"new"});
    CloseHandle(second);
    EXPECT_EQ(Run(child), Lines{"exists"});  // a handle is still open
    CloseHandle(first);
    EXPECT_EQ(Run(child), Lines{"new"});

    // A runtime folder that others could reach is refused.
    fs::permissions(tree_ / "run/surveillance-suite", fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::add);
    // With group access added, RuntimeFolder() gives an empty path, and a named mutex then fails
    // instead of being made somewhere else.
    EXPECT_EQ(px::RuntimeFolder(), "");
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, L"other"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// The creating thread holds the mutex twice, once from the creation and once from the wait. Two
// releases therefore succeed and the third fails, and only then can another thread take it.
TEST(Mutex, OwnershipBelongsToAThread) {
    const HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, 0u);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // recursive for its owner
    std::thread([&] {
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
        EXPECT_FALSE(ReleaseMutex(mutex));
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    }).join();
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    std::thread([&] {
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(mutex));
    }).join();
    EXPECT_TRUE(CloseHandle(mutex));
    // A closed handle gives ERROR_INVALID_HANDLE, as distinct from ERROR_NOT_OWNER for a live
    // mutex held elsewhere.
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
