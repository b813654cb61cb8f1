// Small helpers of the library: host paths, output folders and the private base-64 encoder.
#pragma once

#include "Pallox.h"

#include <cstddef>
#include <optional>
#include <string>

namespace pallox {

// A path a host gave, when it holds at most maxBytes bytes (NET_MAX_*_PATH). A longer one is refused
// (nullopt, last error ERROR_FILENAME_EXCED_RANGE), never cut: its first maxBytes bytes name another file.
std::optional<std::string> HostPath(const char* path, size_t maxBytes);

// Non-zero when the folder that will hold path exists afterwards; creates the missing folders.
// A bare file name is held by the current folder. A regular file standing where a folder goes
// gives 0.
int EnsureFolderOfPath(const char* path);

// Base-64 grouping with the library's own alphabet; output holds at least 4 * ceil(length / 3)
// + 1 bytes and receives the text and a NUL. Returns output.
char* EncodeBase64Private(const unsigned char* data, size_t length, char* output);

}  // namespace pallox
