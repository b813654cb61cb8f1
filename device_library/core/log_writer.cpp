/*
 * Writes diagnostic text to one log file in two ways: opened and closed for each line, or kept
 * open between calls. One lock covers both, and LogSafeText prepares foreign bytes for either.
 */
#include "log_writer.h"

#include "volumes.h"
#include "winclock.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace pallox {
namespace {

constexpr const char* kLogPath = "c:\\lw_log.txt";

std::mutex gLogLock;  // orders the lines of both writers and guards the kept file
// Null until LogKept opens it, and again after CloseKeptLog.
FILE* gKept = nullptr;

FILE* OpenLog(const char* mode) {
    std::string path = px::NativePath(kLogPath);
    return path.empty() ? nullptr : std::fopen(path.c_str(), mode);
}

// Callers hold gLogLock. args is used up here and must not be read again afterwards.
void WriteLine(FILE* file, const char* format, va_list args) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::fprintf(file, "%02d-%02d-%02d  ", now.wHour, now.wMinute, now.wSecond);
    std::vfprintf(file, format, args);
    // Hands the line to the system at once, which matters for the file that stays open.
    std::fflush(file);
}

}  // namespace

void LogLine(const char* format, ...) {
    std::lock_guard lock(gLogLock);
    FILE* file = OpenLog("a");
    if (!file) return;
    va_list args;
    va_start(args, format);
    WriteLine(file, format, args);
    va_end(args);
    std::fclose(file);
}

void LogKept(const char* format, ...) {
    std::lock_guard lock(gLogLock);
    // A failed open is tried again at the next call.
    if (!gKept) gKept = OpenLog("ab");
    if (!gKept) return;
    va_list args;
    va_start(args, format);
    WriteLine(gKept, format, args);
    va_end(args);
}

void LogToKeptIfOpen(const char* format, va_list args) {
    std::lock_guard lock(gLogLock);
    if (!gKept) return;
    std::vfprintf(gKept, format, args);
    std::fflush(gKept);
}

std::string LogSafeText(std::string_view bytes, size_t maxBytes) {
    std::string text;
    // Unsigned, so bytes from 0x80 up compare as above 0x7E and print as two digits.
    for (unsigned char c : bytes.substr(0, maxBytes)) {
        if (c == '\n') {
            text += "\\n";
        } else if (c == '\r') {
            text += "\\r";
        } else if (c == '\\') {
            // Doubled, so a backslash in the data cannot pass for an escape made here.
            text += "\\\\";
        } else if (c < 0x20 || c > 0x7E) {
            // Four characters and the NUL: 0x1B becomes \x1B.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            text += escape;
        } else {
            text += static_cast<char>(c);
        }
    }
    if (bytes.size() > maxBytes) text += "... (" + std::to_string(bytes.size()) + " bytes)";
    return text;
}

void CloseKeptLog() {
    std::lock_guard lock(gLogLock);
    if (gKept) std::fclose(gKept);
    // Lets a later LogKept open the file anew and makes a second close harmless.
    gKept = nullptr;
}

}  // namespace pallox
