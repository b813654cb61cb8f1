/*
 * Finds and prints the byte ranges a frame walk passed over. SkippedByExport walks the clip's span
 * without writing anything, and PrintDamage lists the gaps of such a walk.
 */
#include "record_damage.h"

#include <cinttypes>

#include "record_reader.h"

namespace cli {

void PrintDamage(std::FILE* out, const std::vector<pallox::record::Gap>& skipped) {
    if (skipped.empty()) {
        std::fprintf(out, "damage: none\n");
        return;
    }
    int64_t bytes = 0;
    // The end offset is exclusive: a gap from 100 to 160 adds 60 bytes.
    for (const pallox::record::Gap& gap : skipped) bytes += gap.to - gap.from;
    std::fprintf(out, "damage: %" PRId64 " bytes skipped in %zu place%s\n", bytes, skipped.size(),
                 skipped.size() == 1 ? "" : "s");
    for (const pallox::record::Gap& gap : skipped)
        std::fprintf(out, "  at %" PRId64 ": %" PRId64 " bytes\n", gap.from, gap.to - gap.from);
}

std::vector<pallox::record::Gap> SkippedByExport(const std::string& nativePath, int startSeconds,
                                                 int endSeconds) {
    using namespace pallox::record;
    RecordReader reader;
    if (reader.Open(nativePath) != RecordReader::OpenResult::kOk) return {};
    const FrameSpan span = ClipSpan(reader, startSeconds, endSeconds);
    FrameWalk walk = reader.Walk();
    walk.Seek(span.from, span.to);
    FrameHeader header;
    // The frames are discarded; the walk has to reach the end of the span before its list of gaps
    // is complete.
    while (walk.Next(&header, nullptr)) {}
    return walk.Skipped();
}

}  // namespace cli
