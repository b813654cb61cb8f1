// Starting the suite's other programs and the watchdog. A launcher first looks for a running
// instance by its window title (any process of the user) and raises it; only when there is none
// does it start the program from the program folder, named by Data\config.ini, with its
// arguments as a vector: no shell and no command text to split, so blanks and any other
// characters in names and arguments arrive as they are.
#pragma once

#include <functional>
#include <vector>

#include "core/device.h"
#include "cstring.h"
#include "wintypes.h"

// Where a launcher finds its names in Data\config.ini: the section of "window text" (the
// title, `defaultTitle` when missing or empty) and the section of "app name" (the program in
// the program folder, `defaultProgram` when missing). A NULL program section makes the title
// the program's name.
struct LauncherNames {
    LPCWSTR titleSection;
    LPCWSTR defaultTitle;
    LPCWSTR programSection;
    LPCWSTR defaultProgram;
};

inline constexpr LauncherNames kPlaybackLauncher{L"Replay", L"   _Replay", L"Replay", L""};
inline constexpr LauncherNames kPlaybackV2Launcher{L"Replay", L" Replay", L"Replay_v2", L"Brindle_v2.exe"};
inline constexpr LauncherNames kQuilletLauncher{L"Quillet", L"Quillet", L"Quillet", L""};
inline constexpr LauncherNames kTarrowLauncher{L"Tarrow", L"Tarrow", L"Tarrow", L""};
inline constexpr LauncherNames kMosselLauncher{L"Mossel", L"Mossel", L"Mossel", L""};
inline constexpr LauncherNames kClaveringLauncher{L"Clavering", L"Clavering", L"Clavering", L""};
inline constexpr LauncherNames kPimburyLauncher{L"Pimbury", L"Pimbury", L"Pimbury", L""};
inline constexpr LauncherNames kGrennickLauncher{L"Grennick", L"Grennick", nullptr, nullptr};
inline constexpr LauncherNames kFennickLauncher{L"FENNICK", L" FENNICK", L"FENNICK", L""};

// The argument that tells the playback program it was started by Ostrel.
inline constexpr LPCWSTR kSoftArgument = L"-Soft";

enum class LaunchOutcome {
    kRaised,      // a window of that title exists and was brought to the front
    kStarted,     // the program was started
    kNoProgram,   // no program named: nothing started (logged)
    kStartFailed  // the program could not be started (logged)
};

// `iniFile`: the program's Data\config.ini.
LaunchOutcome LaunchProgram(const LauncherNames& names, const std::vector<CString>& arguments,
                            LPCWSTR iniFile);

// The arguments of the device tree's record playback: "-Soft-ID=<id>&CHANNEL=<n>" with a
// camera's id and channel number, or a channel's device id and its own number; none for any
// other device (NULL included).
std::vector<CString> PlaybackArguments(const CIDevice* device);

// The watchdog: a program beside Ostrel that Ostrel starts, tells that it is up, and asks to
// quit, all through message WM_GUARDIAN.
constexpr UINT WM_GUARDIAN = 0xDC4;
constexpr WPARAM kGuardianStarted = 0;
constexpr WPARAM kGuardianHeartbeat = 1;
constexpr WPARAM kGuardianQuit = 2;
inline constexpr LPCWSTR kGuardianTitle = L"OstrelGuardian-zu";
inline constexpr LPCWSTR kGuardianClass = L"WATCHDOGAPP";
inline constexpr LPCWSTR kGuardianProgram = L"OstrelGuardian.exe";
constexpr int kGuardianStopTries = 100;
constexpr DWORD kGuardianStopPauseMs = 100;

// Starts the watchdog program of the program folder unless its window exists; a failure is
// logged. Posts WM_GUARDIAN `code` to the window of the watchdog's class, when there is one.
void StartGuardian();
void NotifyGuardian(WPARAM code);

// Runs the calling thread's messages until `milliseconds` have passed on px::CurrentClock(); a
// WM_QUIT met meanwhile is posted again for the thread's own loop.
void PumpMessagesFor(DWORD milliseconds);
// Posts the quit request to the watchdog's window until that window is gone, at most
// kGuardianStopTries times, running `pause` (kGuardianStopPauseMs) after each; the caller's
// window stays responsive with the default. TRUE when no watchdog window is left.
BOOL StopGuardian(const std::function<void(DWORD)>& pause = PumpMessagesFor);
