// The time line's data: the pieces of recording a search found for one day, the row that holds
// them with its minute maps (which minutes of the day hold recordings of each record type), and
// the rules that decide which piece plays at a play time and where the play time goes over a
// gap. No windows here: the channel form (channel_form.h) draws and drives it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/device_info.h"

// One piece of recording.
struct RecordSegment {
    int channel = 0;
    // Seconds of the searched day. A local file begun the evening before keeps its real start
    // (negative), so it plays from the right place; a memory-card piece's end may pass midnight.
    int start = 0;
    int end = 0;
    int type = 0;  // the search's record-type code, its filter bit once the time line took it
    int reserved = 0;
    std::wstring path;  // the local file; empty for a memory-card piece
};

// Filter bits of the record types.
constexpr int kFilterManual = 1;
constexpr int kFilterAuto = 2;
constexpr int kFilterMotion = 4;
constexpr int kFilterIoAlarm = 8;
constexpr int kFilterSignalLoss = 256;
constexpr int kFilterIpcAlarm = 512;
constexpr int kFilterAll = 783;

// The filter bit of a record-type code (9 manual, 1 auto, 8 I/O alarm, 2 motion, 4 signal
// loss, 7 camera alarm); other codes stay as they are.
int FilterBitOf(int typeCode);

constexpr int kMinutesPerDay = 1440;
constexpr int kSecondsPerDay = 86400;

struct MinuteMap {
    int bit = 0;
    std::array<uint8_t, kMinutesPerDay> minutes{};
};

// The six maps in drawing order, with their colours.
constexpr std::array<int, 6> kMapBits = {kFilterManual, kFilterAuto,       kFilterIoAlarm,
                                         kFilterMotion, kFilterSignalLoss, kFilterIpcAlarm};

// Which pieces contain a time, fast for rows of any length: per minute of the day, the pieces
// that reach into it, in row order.
class SegmentIndex {
public:
    void Build(const std::vector<RecordSegment>& segments);
    // The first piece in row order of a type in the mask with start <= t < end; -1 when none.
    int FindPlaying(const std::vector<RecordSegment>& segments, int mask, double t) const;
    // The first piece in row order, other than `after`, of a type in the mask that starts one
    // second after `after` ends; -1 when none.
    int FindFollowOn(const std::vector<RecordSegment>& segments, int mask, int after) const;
    // The smallest start after t of a piece of a type in the mask that ends after t; none when
    // there is no such piece.
    std::optional<int> NextStart(const std::vector<RecordSegment>& segments, int mask, double t) const;

private:
    std::array<std::vector<int>, kMinutesPerDay> byMinute_{};
};

// One channel's row of the time line.
struct ChannelTimeline {
    int channel = 0;  // 0: none
    int reserved = -1;
    bool visible = false;
    std::optional<DeviceInfo> device;  // the camera of a memory-card or local search
    int current = -1;                  // the piece playing, -1 none
    int followOn = -1;                 // the piece that goes on from it without a new request
    std::wstring name;
    std::array<MinuteMap, 6> maps{};
    std::vector<RecordSegment> segments;
    SegmentIndex index;

    int SegmentCount() const { return static_cast<int>(segments.size()); }
    // Channel 0, hidden, no pieces, no camera, nothing playing; the maps cleared.
    void Reset();
    void ClearMaps();
};

// Marks a piece's minutes in the map of its filter bit, for a time area of `pixelsPerHour`. A
// piece shorter than one pixel marks only its starting minute (with `emptyTakesRange`, a piece
// that does not end after its start takes the range rule instead); others every minute from
// their rounded start to their rounded end. Nothing is marked without a positive width.
void MarkMinutes(ChannelTimeline& row, const RecordSegment& segment, double pixelsPerHour,
                 bool emptyTakesRange);

// What the time line asks of the player when the play time moves.
class TimelinePlayer {
public:
    virtual ~TimelinePlayer() = default;
    virtual void RequestPlay(int channel, int index, int pieceStart, int playSecond,
                             const std::wstring& path) = 0;
    virtual void CloseChannel(int channel) = 0;
};

// Keeps the piece at play time `t` playing, moving t over gaps to the next piece (and to 86399
// when nothing follows); t <= -1 stops following and sets t to 0. `follow` lets a piece that
// starts one second after the playing one's end go on without a new request (the camera plays
// on through its recordings). Returns the number of pieces playing, 0 or 1.
int TrackPlayTime(ChannelTimeline& row, int mask, float& t, bool follow, TimelinePlayer& player);

// The first hour of a window of `span` hours that shows the earliest piece of a type in the
// mask ending after `lastTracked`; 0 when there is none.
int ComputeStartHour(const ChannelTimeline& row, int mask, int lastTracked, int span);
