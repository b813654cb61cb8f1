// The library's diagnostic log "c:\lw_log.txt" (on the C: volume of the volume table). Each
// line written through a writer starts with the local time "hh-mm-ss  "; callers supply the
// line end.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace pallox {

// Opens, appends one line and closes the file; lines from several threads do not mix.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends through the file kept open until CloseKeptLog (the snapshot code's writer).
void LogKept(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends the text without a time prefix, only when the kept file is already open (NET_Log).
void LogToKeptIfOpen(const char* format, va_list args);
void CloseKeptLog();

// Bytes from outside (a device's answer) as one line of the log: at most maxBytes of them, line
// ends and other control or non-ASCII bytes as escapes, and the whole length when cut.
std::string LogSafeText(std::string_view bytes, size_t maxBytes = 64);

}  // namespace pallox
