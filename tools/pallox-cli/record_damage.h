// What reading a record file had to pass over because of damage, as info and export tell it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "frame_walk.h"

namespace cli {

// "damage: none", or "damage: N bytes skipped in P place(s)" and a line "  at OFFSET: N bytes"
// for each place.
void PrintDamage(std::FILE* out, const std::vector<pallox::record::Gap>& skipped);

// What an export of seconds [startSeconds, endSeconds] of a record file passes over: read the same
// way as the library's export reads it. Empty for a file that cannot be read.
std::vector<pallox::record::Gap> SkippedByExport(const std::string& nativePath, int startSeconds,
                                                 int endSeconds);

}  // namespace cli
