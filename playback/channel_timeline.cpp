/*
 * Sorts a day's pieces of recording into buckets by minute and uses them to decide which piece
 * plays at a play time and where the play time goes over a gap. The buckets hold positions in the
 * row's segment list, so Build must run again after that list changes and before tracking.
 * TrackPlayTime first tests the piece already playing, then its follow-on, and searches the index
 * only when both fail. Marking the minute maps and choosing the first hour work on the pieces
 * themselves, without the index.
 */
#include "channel_timeline.h"

#include <algorithm>
#include <cmath>

namespace {

// Second 3725 gives minute 62. Times outside the day land in its first or last minute: -30 gives 0
// and 86400 gives 1439, so the result can index the buckets and maps directly.
int MinuteOf(double seconds) {
    return std::clamp(static_cast<int>(std::floor(seconds / 60)), 0, kMinutesPerDay - 1);
}

bool InMask(const RecordSegment& segment, int mask) { return (segment.type & mask) != 0; }

bool Contains(const RecordSegment& segment, double t) { return segment.start <= t && t < segment.end; }

}  // namespace

// Codes and bits share values, so a piece may be converted only once: code 1 becomes bit 2, and a
// second pass would read that 2 as motion and return 4.
int FilterBitOf(int typeCode) {
    switch (typeCode) {
        case 9: return kFilterManual;
        case 1: return kFilterAuto;
        case 8: return kFilterIoAlarm;
        case 2: return kFilterMotion;
        case 4: return kFilterSignalLoss;
        case 7: return kFilterIpcAlarm;
        default: return typeCode;
    }
}

void SegmentIndex::Build(const std::vector<RecordSegment>& segments) {
    for (auto& bucket : byMinute_) bucket.clear();
    for (size_t i = 0; i < segments.size(); ++i) {
        const RecordSegment& segment = segments[i];
        const int first = MinuteOf(segment.start);
        // The end is exclusive, so a piece from 60 to 120 is listed in minute 1 only. A piece that
        // does not end after its start is listed in its starting minute alone.
        const int last = segment.end > segment.start ? MinuteOf(segment.end - 1) : first;
        for (int minute = first; minute <= last; ++minute)
            byMinute_[static_cast<size_t>(minute)].push_back(static_cast<int>(i));
    }
}

// Where pieces overlap, the first in row order wins, because Build fills each bucket in ascending
// position.
int SegmentIndex::FindPlaying(const std::vector<RecordSegment>& segments, int mask, double t) const {
    for (int index : byMinute_[static_cast<size_t>(MinuteOf(t))]) {
        const RecordSegment& segment = segments[static_cast<size_t>(index)];
        if (InMask(segment, mask) && Contains(segment, t)) return index;
    }
    return -1;
}

int SegmentIndex::FindFollowOn(const std::vector<RecordSegment>& segments, int mask, int after) const {
    // A piece ending at 600 is followed by one starting at exactly 601, looked up in minute 10. A
    // larger or smaller distance does not count as a follow-on.
    const int start = segments[static_cast<size_t>(after)].end + 1;
    for (int index : byMinute_[static_cast<size_t>(MinuteOf(start))]) {
        const RecordSegment& segment = segments[static_cast<size_t>(index)];
        if (index != after && InMask(segment, mask) && segment.start == start) return index;
    }
    return -1;
}

std::optional<int> SegmentIndex::NextStart(const std::vector<RecordSegment>& segments, int mask,
                                           double t) const {
    // A piece is listed from the minute it starts in, so the first minute listing one that starts
    // after t holds the earliest of them.
    for (int minute = MinuteOf(t); minute < kMinutesPerDay; ++minute) {
        std::optional<int> earliest;
        for (int index : byMinute_[static_cast<size_t>(minute)]) {
            const RecordSegment& segment = segments[static_cast<size_t>(index)];
            // The bucket also lists pieces begun earlier. With t = 130, minute 2 holds both a
            // piece from 100 to 200 and one from 170 to 300, and only 170 is a candidate.
            if (InMask(segment, mask) && segment.end > t && segment.start > t &&
                (!earliest || segment.start < *earliest))
                earliest = segment.start;
        }
        if (earliest) return earliest;
    }
    return std::nullopt;
}

// Also gives each map its filter bit, which MarkMinutes needs to find it; a map still at bit 0
// takes no marks.
void ChannelTimeline::ClearMaps() {
    for (size_t i = 0; i < maps.size(); ++i) {
        maps[i].bit = kMapBits[i];
        maps[i].minutes.fill(0);
    }
}

void ChannelTimeline::Reset() {
    channel = 0;
    reserved = -1;
    visible = false;
    device.reset();
    current = followOn = -1;
    name.clear();
    segments.clear();
    // Building from the emptied list drops the old positions from the index.
    index.Build(segments);
    ClearMaps();
}

void MarkMinutes(ChannelTimeline& row, const RecordSegment& segment, double pixelsPerHour,
                 bool emptyTakesRange) {
    // Written as a negated comparison so that a NaN width is turned away too.
    if (!(pixelsPerHour > 0)) return;
    // The type must equal a single filter bit, so it has to be converted before marking; a piece
    // of any other type leaves no mark.
    const auto map = std::find_if(row.maps.begin(), row.maps.end(),
                                  [&](const MinuteMap& m) { return m.bit == segment.type && m.bit != 0; });
    if (map == row.maps.end()) return;
    const double secondsPerPixel = 3600 / pixelsPerHour;
    const bool empty = segment.end <= segment.start;
    if (segment.end - segment.start < secondsPerPixel && !(emptyTakesRange && empty)) {
        map->minutes[static_cast<size_t>(MinuteOf(segment.start))] = 1;
        return;
    }
    // Both ends round to the nearest minute. At 60 pixels an hour, a piece from 90 to 200 starts
    // at minute 2 and has its limit at 3.83, so minutes 2 and 3 are marked.
    const double last = segment.end / 60.0 + 0.5;
    for (int minute = std::max(0, static_cast<int>(std::floor(segment.start / 60.0 + 0.5)));
         minute <= last && minute < kMinutesPerDay; ++minute)
        map->minutes[static_cast<size_t>(minute)] = 1;
}

int TrackPlayTime(ChannelTimeline& row, int mask, float& t, bool follow, TimelinePlayer& player) {
    // Only the row forgets its pieces here; the player gets no CloseChannel call.
    if (t <= -1) {
        if (row.channel != 0) row.current = row.followOn = -1;
        t = 0;
        return 0;
    }
    const auto& segments = row.segments;
    // A pass either returns or moves t to a later start, so the loop ends.
    for (;;) {
        if (row.channel != 0 && row.visible) {
            // Runs at most once: each path through the body returns or sets current to -1.
            while (row.current >= 0) {
                const RecordSegment& current = segments[static_cast<size_t>(row.current)];
                if (Contains(current, t)) return 1;
                if (row.followOn >= 0) {
                    const RecordSegment& next = segments[static_cast<size_t>(row.followOn)];
                    // The second between a piece and its follow-on still belongs to the piece.
                    if (t >= current.end && t < next.start) return 1;
                    if (Contains(next, t)) {
                        row.current = row.followOn;
                        // Searched from the new current piece, so current has to change first.
                        row.followOn = follow ? row.index.FindFollowOn(segments, mask, row.current) : -1;
                        return 1;
                    }
                }
                // The old piece is closed before the search below can request another on the same
                // channel.
                player.CloseChannel(row.channel);
                row.current = row.followOn = -1;
            }
            const int playing = row.index.FindPlaying(segments, mask, t);
            if (playing >= 0) {
                const RecordSegment& segment = segments[static_cast<size_t>(playing)];
                row.current = playing;
                row.followOn = follow ? row.index.FindFollowOn(segments, mask, playing) : -1;
                player.RequestPlay(row.channel, playing, segment.start, static_cast<int>(t), segment.path);
                return 1;
            }
        }
        if (row.channel == 0 || !row.visible || segments.empty()) {
            t = kSecondsPerDay - 1;
            return 0;
        }
        const std::optional<int> next = row.index.NextStart(segments, mask, t);
        if (!next || *next <= t || *next >= kSecondsPerDay) {
            t = kSecondsPerDay - 1;
            return 0;
        }
        // With pieces from 0 to 600 and 900 to 1200, t = 600 closes the first, jumps to 900, and
        // the next pass requests the second from second 900.
        t = static_cast<float>(*next);
    }
}

int ComputeStartHour(const ChannelTimeline& row, int mask, int lastTracked, int span) {
    if (row.channel == 0 || !row.visible || row.segments.empty() || span <= 0) return 0;
    std::optional<int> earliest;
    for (const RecordSegment& segment : row.segments)
        if (InMask(segment, mask) && segment.end > lastTracked && (!earliest || segment.start < *earliest))
            earliest = segment.start;
    if (!earliest) return 0;
    const int hour = std::clamp(*earliest, 0, kSecondsPerDay - 1) / 3600;
    // Rounds down to a whole window: a piece starting at 10:20 with a span of 6 gives hour 6, so
    // the window runs from 6 to 12.
    return hour - hour % span;
}
