/*
 * Starts companion programs from the application folder, or raises the window of one that is
 * already running, and starts, notifies and stops the guardian program. A window found by title or
 * class is the only sign used that a program runs. Program names and titles come from an INI file
 * with defaults from the caller. Stopping the guardian is a loop of request and pause, with the
 * pause passed in by the caller.
 */
#include "core/program_launcher.h"

#include <string>

#include "command_line.h"
#include "common/helpers.h"
#include "log.h"
#include "process.h"
#include "profile.h"
#include "winmsg.h"
#include "winuser.h"

namespace {

// The profile buffers of the names.
constexpr DWORD kNameChars = 255;

// A value longer than 254 characters is cut, as one place is needed for the terminator.
CString ReadName(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, LPCWSTR iniFile) {
    wchar_t value[kNameChars] = {};
    GetPrivateProfileString(section, key, fallback, value, kNameChars, iniFile);
    return value;
}

BOOL StartProgram(const CString& path, const std::vector<CString>& arguments) {
    // The path is quoted because it may contain spaces, which would otherwise split it into
    // several arguments.
    std::wstring commandLine = L"\"" + std::wstring(path.GetString()) + L"\"";
    for (const CString& argument : arguments) commandLine += L" " + px::QuoteArgument(argument.GetString());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process{};
    // CreateProcess may write into the command line, so it gets the string's own writable buffer
    // and not a constant.
    if (!CreateProcess(path, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process))
        return FALSE;
    // Closing the handles does not end the new program; it only gives up this process's hold on
    // it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return TRUE;
}

}  // namespace

// If a window with the title exists, it is brought to the front and the arguments are not passed
// on. Otherwise the program is looked up and started.
LaunchOutcome LaunchProgram(const LauncherNames& names, const std::vector<CString>& arguments,
                            LPCWSTR iniFile) {
    CString title = ReadName(names.titleSection, L"window text", L"", iniFile);
    if (title.IsEmpty()) title = names.defaultTitle;
    if (const HWND running = FindWindow(nullptr, title)) {
        SetForegroundWindow(running);
        return LaunchOutcome::kRaised;
    }
    // Without a program section the window title doubles as the file name of the program.
    const CString program = names.programSection
                                ? ReadName(names.programSection, L"app name", names.defaultProgram, iniFile)
                                : title;
    // No file name holds a double quote; such a value is no program.
    if (program.IsEmpty() || program.Find(L'"') >= 0) {
        Log("No program to start: [%S] \"app name\" is empty or not a file name",
            names.programSection ? names.programSection : names.titleSection);
        return LaunchOutcome::kNoProgram;
    }
    if (!StartProgram(GetAppPath() + program, arguments)) {
        Log("Program %S not started (error %lu)", program.GetString(), GetLastError());
        return LaunchOutcome::kStartFailed;
    }
    return LaunchOutcome::kStarted;
}

// A camera is addressed by its own id, a channel by the id of its parent. Channel 3 of device 7
// gives kSoftArgument followed by "-ID=7&CHANNEL=3". Null or another type of device gives no
// arguments.
std::vector<CString> PlaybackArguments(const CIDevice* device) {
    if (!device) return {};
    int id = 0;
    if (device->GetType() == kDeviceIpCamera)
        id = device->GetID();
    else if (device->GetType() == kDeviceChannel)
        id = device->GetParentID();
    else
        return {};
    CString argument;
    argument.Format(L"%s-ID=%d&CHANNEL=%d", kSoftArgument, id, device->GetChannelNum());
    return {argument};
}

// Does nothing if the guardian's window is already there, so repeated calls do not start a second
// one once it is up.
void StartGuardian() {
    if (FindWindow(nullptr, kGuardianTitle)) return;
    if (!StartProgram(GetAppPath() + kGuardianProgram, {}))
        Log("Watchdog %S not started (error %lu)", kGuardianProgram, GetLastError());
}

// The message is posted, so the caller does not wait for an answer. Without a guardian window the
// code is dropped.
void NotifyGuardian(WPARAM code) {
    if (const HWND guardian = FindWindow(kGuardianClass, nullptr))
        PostMessage(guardian, WM_GUARDIAN, code, 0);
}

// Waits without freezing the windows: messages are still handled until the timer fires. Handlers
// can therefore run during this call and change the caller's state.
void PumpMessagesFor(DWORD milliseconds) {
    const UINT_PTR timer = SetTimer(0, 0, milliseconds, nullptr);
    if (timer == 0) return;
    MSG msg;
    while (true) {
        const BOOL got = GetMessage(&msg, 0, 0, 0);
        if (got == 0) {
            // The quit message has been taken from the queue here, so it is posted again for the
            // outer message loop to end as well.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // The timer belongs to the thread and not to a window, so its message has no window
        // handle. Timers of windows are dispatched as usual.
        if (got < 0 || (msg.hwnd == 0 && msg.message == WM_TIMER && msg.wParam == timer)) break;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    KillTimer(0, timer);
}

// Each try looks for the window, asks it to quit and then pauses. TRUE means that the window is
// gone, including when it was never there.
BOOL StopGuardian(const std::function<void(DWORD)>& pause) {
    for (int attempt = 0; attempt < kGuardianStopTries; ++attempt) {
        const HWND guardian = FindWindow(nullptr, kGuardianTitle);
        if (!guardian) return TRUE;
        PostMessage(guardian, WM_GUARDIAN, kGuardianQuit, 0);
        pause(kGuardianStopPauseMs);
    }
    // The last request was followed by a pause, so its effect still has to be looked at.
    return FindWindow(nullptr, kGuardianTitle) ? FALSE : TRUE;
}
