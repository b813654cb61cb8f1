/*
 * Turns each message into one UTF-8 line and appends it to the current day's file. StartUpLog
 * makes and stores the folder but opens nothing; Log opens the file on its first call and again
 * when the local date differs from g_day. Formatting and the clock reading happen before g_mutex
 * is taken; the lock covers the folder, date and descriptor, which StartUpLog and CleanUpLog
 * change too.
 */
#include "log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "codepage.h"
#include "crash_handler.h"
#include "volumes.h"
#include "wformat.h"
#include "winclock.h"

namespace {

std::mutex g_mutex;
std::string g_folder;  // native; empty while logging is off
std::string g_day;     // the date of the open file
int g_fd = -1;

// The caller holds g_mutex. The emptied g_day equals no date, so the next Log opens a file again.
void CloseFile() {
    // The crash handler stops writing to the file before it closes.
    px::SetCrashLogFile(-1);
    if (g_fd >= 0) ::close(g_fd);
    g_fd = -1;
    g_day.clear();
}

// The wide formatter takes %s as wide text; a narrow format means char text by %s and %c.
std::wstring AsWideFormat(LPCSTR format) {
    const std::wstring narrow = px::FromUtf8(format);
    std::wstring wide;
    for (size_t i = 0; i < narrow.size(); ++i) {
        wide += narrow[i];
        if (narrow[i] != L'%') continue;
        if (i + 1 < narrow.size() && narrow[i + 1] == L'%') {
            wide += narrow[++i];
            continue;
        }
        size_t j = i + 1;
        while (j < narrow.size() &&
               std::wstring_view(L"-+ #0123456789.*").find(narrow[j]) != std::wstring_view::npos)
            ++j;
        const bool sized =
            j < narrow.size() && std::wstring_view(L"hlwI").find(narrow[j]) != std::wstring_view::npos;
        wide.append(narrow, i + 1, j - i - 1);
        // The loop's next pass copies the conversion letter itself, so %-8s becomes %-8hs by
        // adding only the h; for %S the ls is already written and ++i skips the S.
        i = j - 1;
        if (sized || j >= narrow.size()) continue;
        switch (narrow[j]) {
            case L's':
            case L'c': wide += L'h'; break;
            case L'S':
                wide += L"ls";
                ++i;
                break;
            case L'C':
                wide += L"lc";
                ++i;
                break;
            default: break;
        }
    }
    return wide;
}

}  // namespace

BOOL StartUpLog(LPCSTR folder) {
    const std::string native = px::NativePath(folder);
    if (native.empty()) return FALSE;
    std::string path;
    // Makes the parents in turn: /a/b gives /a, then /a/b once find returns npos. Failures are
    // ignored because mkdir also fails on existing folders; the access check below decides the
    // result.
    for (size_t at = 0; at != std::string::npos;) {
        at = native.find('/', at + 1);
        path = native.substr(0, at);
        ::mkdir(path.c_str(), 0777);
    }
    std::lock_guard lock(g_mutex);
    CloseFile();
    g_folder = native;
    return ::access(native.c_str(), W_OK) == 0;
}

void Log(LPCSTR format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::wstring text = px::FormatWideV(AsWideFormat(format).c_str(), args);
    va_end(args);
    if (text.empty() || text.back() != L'\n') text += L'\n';

    SYSTEMTIME now;
    GetLocalTime(&now);
    char day[32], time[32];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d ", now.wHour, now.wMinute, now.wSecond,
                  now.wMilliseconds);
    const std::string line = time + px::ToUtf8(text);

    std::lock_guard lock(g_mutex);
    if (g_folder.empty()) return;
    if (g_day != day) {
        CloseFile();
        g_fd =
            ::open((g_folder + "/" + day + ".log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        // g_day stays empty here, so this line is dropped and the next call tries to open again.
        if (g_fd < 0) return;
        g_day = day;
        px::SetCrashLogFile(g_fd);
    }
    (void)!::write(g_fd, line.data(), line.size());
}

void CleanUpLog() {
    std::lock_guard lock(g_mutex);
    CloseFile();
    g_folder.clear();
}

void OutputDebugStringW(LPCWSTR lpOutputString) {
    // The text is an argument, not the format, so a % in it is kept as it is.
    if (lpOutputString) Log("%S", lpOutputString);
}

void OutputDebugStringA(LPCSTR lpOutputString) {
    if (lpOutputString) Log("%s", lpOutputString);
}
