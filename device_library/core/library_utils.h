// Small helpers of the library: output folders and the private base-64 encoder.
#pragma once

#include <cstddef>

namespace pallox {

// Non-zero when the folder that will hold path exists afterwards; creates the missing folders.
// A bare file name is held by the current folder. A regular file standing where a folder goes
// gives 0.
int EnsureFolderOfPath(const char* path);

// Base-64 grouping with the library's own alphabet; output holds at least 4 * ceil(length / 3)
// + 1 bytes and receives the text and a NUL. Returns output.
char* EncodeBase64Private(const unsigned char* data, size_t length, char* output);

}  // namespace pallox
