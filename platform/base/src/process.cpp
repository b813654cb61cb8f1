/*
 * Finds programs and starts them as child processes behind the Win32 launch calls. Those calls
 * offer a LaunchRequest to the launch hook before they resolve a name to a native executable.
 * Spawn starts the child and leaves a detached thread waiting for it, which signals the shared
 * Process object that handles and RunWithin wait on. WinExec and ShellExecuteW start programs
 * through CreateProcessW, while URLs and other files go to xdg-open through RunWithin. The hook
 * has its own mutex; a Process changes state under the kernel lock.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "codepage.h"
#include "command_line.h"
#include "name_match.h"
#include "process_internal.h"
#include "volume_internal.h"
#include "volumes.h"

extern char** environ;

namespace {

// Waitable stand for a child process. It starts unsignalled, is signalled once by end(), and stays
// so, because waiting does not reset it.
class Process : public px::Waitable {
public:
    bool IsSignalled() const override { return m_ended; }
    void end(int status) {
        // Flag and status change together under the lock, so a waiter that is woken finds the
        // status already stored.
        std::lock_guard lock(px::KernelLock());
        m_ended = true;
        m_status = status;
        WakeWaiters();
    }
    // The wait status of waitpid once the process has ended.
    int Status() const {
        std::lock_guard lock(px::KernelLock());
        return m_status;
    }

private:
    bool m_ended = false;
    int m_status = 0;
};

bool IsBlank(wchar_t ch) { return ch == L' ' || ch == L'\t'; }

bool EndsWithExe(std::wstring_view name) {
    // The length must exceed 4, so ".exe" alone does not count and cutting the suffix never leaves
    // an empty name.
    return name.size() > 4 && px::EqualNoCase(name.substr(name.size() - 4), L".exe");
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    // The regular-file test is needed because access with X_OK also succeeds on folders that may
    // be searched.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> SearchPath() {
    std::vector<std::string> dirs;
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        // Empty entries are dropped: "/a::/b" gives "/a" and "/b". An unset PATH uses the default
        // above, while an empty one yields no folders.
        if (end > start) dirs.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return dirs;
}

}  // namespace

std::optional<std::string> px::FindOnPath(const std::string& name) {
    for (const std::string& dir : SearchPath())
        if (IsExecutableFile(dir + "/" + name)) return dir + "/" + name;
    return std::nullopt;
}

std::optional<std::string> px::FindProgramFile(const std::wstring& name) {
    // The name is tried as given first, then without ".exe", so "tool.exe" also finds a native
    // program called "tool". All places are searched for one spelling before the next is tried.
    std::vector<std::wstring> spellings{name};
    if (EndsWithExe(name)) spellings.push_back(name.substr(0, name.size() - 4));
    // A bare name has no separator or drive colon. Only such names are looked up in the program
    // folder, the install folder and PATH, in that order.
    const bool bare = name.find_first_of(L"\\/:") == std::wstring::npos;
    const std::string program = px::ProgramFolder();
    const std::string install = px::InstallFolder();
    for (const std::wstring& spelling : spellings) {
        std::vector<std::string> candidates;
        if (bare) {
            if (const auto folder = px::WindowsPathOf(program))
                candidates.push_back(px::NativePath(*folder + L"\\" + spelling));
            candidates.push_back(install + "/" + px::ToUtf8(spelling));
        } else {
            const std::string native = px::NativePath(spelling);
            if (native.empty()) continue;
            candidates.push_back(native);
            // A path inside the program folder is also tried in the install folder. With program
            // "/opt/app/bin" and install "/opt/app", "/opt/app/bin/x" leads to "/opt/app/x". The
            // added slash keeps "/opt/app/bin2" from passing as a match.
            if (install != program && native.rfind(program + "/", 0) == 0)
                candidates.push_back(install + native.substr(program.size()));
        }
        for (const std::string& candidate : candidates)
            if (IsExecutableFile(candidate)) return candidate;
        if (bare)
            if (auto found = px::FindOnPath(px::ToUtf8(spelling))) return found;
    }
    return std::nullopt;
}

// Splits a command line into a native program path and its arguments, with the name as written put
// first as argv[0]. The outputs are set only on success.
DWORD px::ParseCommandLine(const std::wstring& commandLine, std::string& program,
                           std::vector<std::wstring>& args) {
    const px::ProgramWord word = px::SplitProgramWord(commandLine);
    // Quotes settle where the name ends, so there is a single lookup and no guessing.
    if (word.quoted) {
        const auto found = px::FindProgramFile(word.name);
        if (!found) return ERROR_FILE_NOT_FOUND;
        program = *found;
        args = px::SplitArguments(word.rest);
        args.insert(args.begin(), word.name);
        return ERROR_SUCCESS;
    }
    std::wstring_view text = commandLine;
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    // Unquoted, the name may contain blanks, so each blank and then the end of the text is tried
    // as its end. "C:\My Tools\run.exe /q" is looked up as "C:\My" first, then as "C:\My
    // Tools\run.exe", leaving "/q" as the argument. The shortest prefix that names a program wins.
    for (size_t end = 0; !text.empty() && end <= text.size(); ++end) {
        if (end < text.size() && !IsBlank(text[end])) continue;
        const std::wstring name(text.substr(0, end));
        if (const auto found = px::FindProgramFile(name)) {
            program = *found;
            args = px::SplitArguments(text.substr(end));
            args.insert(args.begin(), name);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

namespace {

// Launch failures need two codes of their own, which WinExec later passes on to its caller; the
// rest use the general errno mapping.
DWORD SpawnErrorOf(int err) {
    switch (err) {
        case ENOEXEC: return ERROR_BAD_FORMAT;
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        default: return px::Win32Error(err);
    }
}

// Starts the program in a session of its own; the child is reaped when it ends, and `process`
// (when given) is signalled then. A quiet child writes its output to /dev/null.
DWORD Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
            const std::shared_ptr<Process>& process, pid_t& pid, bool quiet = false) {
    std::vector<char*> argv;
    // The pointers borrow from args, which has to stay unchanged until posix_spawn returns. The
    // const_cast is there because the call's signature wants char* entries.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder change happens in the child only, so the working directory of this process stays
    // as it is.
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    if (quiet)
        for (int output : {STDOUT_FILENO, STDERR_FILENO})
            posix_spawn_file_actions_addopen(&actions, output, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    // The signal mask and ignored signals would otherwise carry over into the new program. It
    // starts with nothing blocked and default handling instead.
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The return value is the error itself, not -1 with errno. On failure no waiting thread is
    // started and the Process stays unsignalled.
    const int err = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (err) return SpawnErrorOf(err);
    // The thread holds copies of the pid and the shared pointer, so it can finish after the caller
    // has returned and closed its handles. Without waitpid the ended child would stay a zombie.
    std::thread([pid, process] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (process) process->end(status);
    }).detach();
    return ERROR_SUCCESS;
}

std::vector<std::string> ToUtf8(const std::vector<std::wstring>& args) {
    std::vector<std::string> out;
    for (const std::wstring& arg : args) out.push_back(px::ToUtf8(arg));
    return out;
}

// Tests for a scheme before the first colon: a letter, then letters, digits, '+', '-' or '.'.
// "mailto:x" passes, while "1a:x" fails on its first character.
bool IsUrl(std::wstring_view text) {
    const size_t colon = text.find(L':');
    if (colon == std::wstring_view::npos || colon < 2) return false;  // "C:\..." is a drive, not a scheme
    for (size_t i = 0; i < colon; ++i) {
        const wchar_t ch = text[i];
        const bool letter = (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z');
        if (!letter && (i == 0 || !((ch >= L'0' && ch <= L'9') || ch == L'+' || ch == L'-' || ch == L'.')))
            return false;
    }
    return true;
}

// Function-local statics here and below are built on first use, so the hook can be set or read
// during the start-up of other code.
std::mutex& LaunchHookMutex() {
    static std::mutex m;
    return m;
}

std::function<void(const px::LaunchRequest&)>& LaunchHook() {
    static std::function<void(const px::LaunchRequest&)> hook;
    return hook;
}

// Hands the request to the test's hook when one is installed; true when it took it.
bool Recorded(const px::LaunchRequest& request) {
    std::function<void(const px::LaunchRequest&)> hook;
    {
        // The hook is copied under the lock and called outside it, so it may itself launch
        // something or replace the hook without a deadlock.
        std::lock_guard lock(LaunchHookMutex());
        hook = LaunchHook();
    }
    if (!hook) return false;
    hook(request);
    return true;
}

// A std::wstring must not be built from a null pointer, and these Win32 parameters may be null.
std::wstring OrEmpty(LPCWSTR text) { return text ? text : L""; }

// How long ShellExecute waits to hear whether the desktop's opener found a program. xdg-open
// exits as soon as it has handed the target on; one that is still running after this has
// started something (some desktops run the program in its place).
constexpr DWORD kOpenerWaitMs = 2000;

// xdg-open's exit codes: 2 a file that does not exist, 3 no tool, 4 the action failed (no
// program for the type), 1 a bad call.
HINSTANCE OpenOnDesktop(const std::string& target) {
    const auto opener = px::FindOnPath("xdg-open");
    if (!opener) return SE_ERR_NOASSOC;
    // The first list entry is argv[0]; the target follows as one argument, so no shell splits or
    // expands it.
    const px::BoundedRun run = px::RunWithin(*opener, {"xdg-open", target}, kOpenerWaitMs, false);
    if (run.startError) return run.startError;
    // An opener that is still running counts as success. Its status is looked at only after it has
    // ended, and an end by signal falls through to SE_ERR_NOASSOC.
    if (!run.ended || (WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)) return 42;
    if (WIFEXITED(run.status) && WEXITSTATUS(run.status) == 2) return ERROR_FILE_NOT_FOUND;
    return SE_ERR_NOASSOC;
}

}  // namespace

BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                    LPSTARTUPINFOW, LPPROCESS_INFORMATION lpProcessInformation) {
    // A custom environment is refused instead of ignored; children inherit this process's
    // environment.
    if (lpEnvironment) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const std::wstring commandLine = lpCommandLine ? lpCommandLine : L"";
    px::LaunchRequest request{px::LaunchRequest::Kind::kCreateProcess,
                              L"",
                              lpApplicationName ? lpApplicationName : L"",
                              L"",
                              OrEmpty(lpCurrentDirectory),
                              px::SplitArguments(commandLine)};
    // The request always carries a file and a first argument, each filled from the other when
    // missing. Null for the application and "app.exe /q" as command line gives the file "app.exe".
    if (request.file.empty() && !request.argv.empty()) request.file = request.argv.front();
    if (request.argv.empty()) request.argv.push_back(request.file);
    if (Recorded(request)) {
        // A recorded launch looks like a process that has already ended with status 0, so a caller
        // waiting on the handle returns at once.
        auto ended = std::make_shared<Process>();
        ended->end(0);
        if (lpProcessInformation) {
            lpProcessInformation->hProcess = px::KernelObjects().Add(ended);
            lpProcessInformation->hThread = px::KernelObjects().Add(ended);
            lpProcessInformation->dwProcessId = 0;
            lpProcessInformation->dwThreadId = 0;
        }
        return TRUE;
    }
    std::string program;
    std::vector<std::wstring> args;
    if (lpApplicationName) {
        const auto found = px::FindProgramFile(lpApplicationName);
        if (!found) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        program = *found;
        // The command line, when there is one, is the whole argument vector, its own first word included.
        args = commandLine.empty() ? std::vector<std::wstring>{lpApplicationName}
                                   : px::SplitCommandLine(commandLine);
        // A program expects an argv[0], so the application name fills in when splitting yields no
        // words.
        if (args.empty()) args.push_back(lpApplicationName);
    } else if (const DWORD err = px::ParseCommandLine(commandLine, program, args)) {
        SetLastError(err);
        return FALSE;
    }
    std::string directory;
    // Checked before spawning, because a chdir that fails in the child could return ENOENT, which
    // SpawnErrorOf would report as a missing program.
    if (lpCurrentDirectory) {
        directory = px::NativePath(lpCurrentDirectory);
        struct stat st {};
        if (directory.empty() || ::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
    }
    auto process = std::make_shared<Process>();
    pid_t pid = 0;
    if (const DWORD err = Spawn(program, ToUtf8(args), directory, process, pid)) {
        SetLastError(err);
        return FALSE;
    }
    if (lpProcessInformation) {
        // Both handles refer to the same Process, so waiting on the thread handle also waits for
        // the process to end. Each is a separate entry that the caller closes.
        lpProcessInformation->hProcess = px::KernelObjects().Add(process);
        lpProcessInformation->hThread = px::KernelObjects().Add(process);
        lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
        lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
    }
    return TRUE;
}

UINT WinExec(LPCSTR lpCmdLine, UINT) {
    std::wstring commandLine = px::FromUtf8(lpCmdLine ? lpCmdLine : "");
    std::vector<std::wstring> argv = px::SplitArguments(commandLine);
    // Recorded before CreateProcessW is called, so the hook sees one request of the kind the
    // caller used.
    if (Recorded(px::LaunchRequest{px::LaunchRequest::Kind::kWinExec, L"", argv.empty() ? L"" : argv.front(),
                                   L"", L"", argv}))
        return 33;
    PROCESS_INFORMATION info;
    // The command line parameter is not const, hence data() on a local string. The null
    // application name makes CreateProcessW find the program in the text.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                        &info)) {
        const DWORD err = GetLastError();
        // WinExec reports success as a value above 31, so only these small codes are passed on and
        // other failures become 0.
        return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_BAD_FORMAT ? err
                                                                                                     : 0;
    }
    // The caller gets no handles, so both are closed here. The child runs on, and its waiting
    // thread still reaps it.
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return 33;
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT) {
    px::LaunchRequest request{px::LaunchRequest::Kind::kShellExecute,
                              lpOperation ? lpOperation : L"open",
                              OrEmpty(lpFile),
                              OrEmpty(lpParameters),
                              OrEmpty(lpDirectory),
                              {}};
    request.argv = px::SplitArguments(request.parameters);
    // The file takes the argv[0] place, so a recorded request has the same layout as one from
    // CreateProcessW.
    request.argv.insert(request.argv.begin(), request.file);
    if (Recorded(request)) return 42;
    if (lpOperation && !px::EqualNoCase(lpOperation, L"open") && !px::EqualNoCase(lpOperation, L"explore"))
        return SE_ERR_NOASSOC;
    if (!lpFile || !*lpFile) return ERROR_FILE_NOT_FOUND;
    const std::wstring file = lpFile;
    // URLs go straight to the opener, before anything below treats the text as a path.
    if (IsUrl(file)) return OpenOnDesktop(px::ToUtf8(file));
    // An .exe name that leads to no native program is not an error yet; it goes on below as an
    // ordinary file.
    if (EndsWithExe(file) && px::FindProgramFile(file)) {
        // The quotes keep a path with blanks as one word: C:\a b\x.exe with /q becomes "C:\a
        // b\x.exe" /q.
        std::wstring commandLine = L"\"" + file + L"\" " + (lpParameters ? lpParameters : L"");
        PROCESS_INFORMATION info;
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, lpDirectory,
                            nullptr, &info))
            return GetLastError();
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
        return 42;
    }
    const std::string native = px::NativePath(file);
    struct stat st {};
    if (native.empty() || ::stat(native.c_str(), &st) != 0)
        return native.empty() ? GetLastError() : px::Win32Error(errno, native);
    return OpenOnDesktop(native);
}

px::BoundedRun px::RunWithin(const std::string& program, const std::vector<std::string>& args, DWORD waitMs,
                             bool quiet) {
    BoundedRun run;
    auto process = std::make_shared<Process>();
    pid_t pid = 0;
    run.startError = Spawn(program, args, {}, process, pid, quiet);
    if (run.startError) return run;
    // Running out of time does not stop the child. It carries on, ended stays false, and status is
    // filled in only when the wait succeeded.
    run.ended = px::WaitForObjects({process}, false, waitMs, px::CurrentClock()) == WAIT_OBJECT_0;
    if (run.ended) run.status = process->Status();
    return run;
}

void px::SetLaunchHook(std::function<void(const LaunchRequest&)> hook) {
    // Passing an empty function removes the hook, and launches are real again. The lock pairs with
    // the copy made in Recorded.
    std::lock_guard lock(LaunchHookMutex());
    LaunchHook() = std::move(hook);
}
