// The time line's rules without windows: which piece plays at a play time, how the play time
// goes over gaps, which minutes a piece marks, where the window of hours starts.
#include "channel_timeline.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int H = 3600;

// What the time line asked of the player, one line per call.
struct PlayerLog : TimelinePlayer {
    void RequestPlay(int channel, int index, int pieceStart, int playSecond,
                     const std::wstring& path) override {
        // Gives lines such as "play 1 #0 from 28800 at 28800", with the path added only if there
        // is one. The path is narrowed character by character, which is enough for the plain ASCII
        // paths used here.
        calls.push_back("play " + std::to_string(channel) + " #" + std::to_string(index) + " from " +
                        std::to_string(pieceStart) + " at " + std::to_string(playSecond) +
                        (path.empty() ? "" : " " + std::string(path.begin(), path.end())));
    }
    void CloseChannel(int channel) override { calls.push_back("close " + std::to_string(channel)); }
    std::vector<std::string> calls;
};

RecordSegment Piece(int start, int end, int type = kFilterAuto, const wchar_t* path = L"") {
    RecordSegment piece;
    piece.channel = 1;
    piece.start = start;
    piece.end = end;
    piece.type = type;
    piece.path = path;
    return piece;
}

ChannelTimeline Row(std::vector<RecordSegment> pieces) {
    ChannelTimeline row;
    row.Reset();
    row.channel = 1;
    row.visible = true;
    row.segments = std::move(pieces);
    // The index is built from the finished segments and has to be rebuilt whenever they change,
    // because finding a piece goes through it.
    row.index.Build(row.segments);
    return row;
}

// 08:00:00-08:59:59 and 09:00:00-09:30:00, the second one second after the first's end.
ChannelTimeline TwoAdjacent() { return Row({Piece(8 * H, 9 * H - 1), Piece(9 * H, 9 * H + 1800)}); }

TEST(TrackPlayTimeTest, GapsAreSkippedToTheNextPieceAndTheEndOfTheRecordingsEndsTheDay) {
    struct Case {
        const char* what;
        float t;
        int mask;
        // What the play time must be after the call: unchanged inside a piece, the next start in a
        // gap, 86399 when nothing is left to play.
        float movedTo;
        int playing;
        std::vector<std::string> calls;
    };
    // Seven o'clock lies before the first piece and moves to 8 * 3600 = 28800, where that piece is
    // requested from its beginning. A piece whose type does not pass the mask is treated as if it
    // were not there, so the last two cases end the day like an empty row.
    const Case cases[] = {
        {"before the first piece", 7 * H, kFilterAll, 8 * H, 1, {"play 1 #0 from 28800 at 28800"}},
        {"inside the second", 9 * H + 5, kFilterAll, 9 * H + 5, 1, {"play 1 #1 from 32400 at 32405"}},
        {"after the last", 10 * H, kFilterAll, 86399, 0, {}},
        {"nothing passes the filter", 8 * H, 0, 86399, 0, {}},
        {"only other types pass", 7 * H, kFilterMotion, 86399, 0, {}},
    };
    for (const Case& c : cases) {
        ChannelTimeline row = TwoAdjacent();
        PlayerLog player;
        float t = c.t;
        EXPECT_EQ(TrackPlayTime(row, c.mask, t, false, player), c.playing) << c.what;
        EXPECT_EQ(t, c.movedTo) << c.what;
        EXPECT_EQ(player.calls, c.calls) << c.what;
    }
}

TEST(TrackPlayTimeTest, WithoutFollowOnEachPieceIsRequestedAndTheSecondBetweenIsSkipped) {
    ChannelTimeline row = TwoAdjacent();
    PlayerLog player;
    // Three times within the same piece: only the first may cause a request, as the log at the end
    // shows.
    for (float t : {8.0f * H, 8.0f * H + 1, 9.0f * H - 2})
        EXPECT_EQ(TrackPlayTime(row, kFilterAll, t, false, player), 1);
    // A piece's end does not belong to it, so 32399 is already a gap of one second. The time moves
    // on to 32400, the first piece is closed and the second requested.
    float t = 9 * H - 1;
    EXPECT_EQ(TrackPlayTime(row, kFilterAll, t, false, player), 1);
    EXPECT_EQ(t, 9 * H);
    EXPECT_EQ(player.calls, (std::vector<std::string>{"play 1 #0 from 28800 at 28800", "close 1",
                                                      "play 1 #1 from 32400 at 32400"}));
}

TEST(TrackPlayTimeTest, AFollowOnPieceGoesOnWithoutANewRequestAndEndsWithItsOwnEnd) {
    ChannelTimeline row = TwoAdjacent();
    PlayerLog player;
    float t = 8 * H;
    // With follow-on allowed, the row also remembers the piece that starts one second after the
    // current one ends, because the camera runs on into it by itself.
    ASSERT_EQ(TrackPlayTime(row, kFilterAll, t, true, player), 1);
    EXPECT_EQ(row.followOn, 1) << "the second piece starts one second after the first ends";
    // The first piece's end, the follow-on's start and a time inside the follow-on. Even at 32399,
    // where the previous test jumped, the time must stay as it is and nothing may be closed or
    // requested.
    for (float later : {9.0f * H - 1, 9.0f * H, 9.0f * H + 600}) {
        t = later;
        EXPECT_EQ(TrackPlayTime(row, kFilterAll, t, true, player), 1) << later;
        EXPECT_EQ(t, later) << "the camera plays on: nothing moves";
    }
    EXPECT_EQ(row.current, 1) << "the follow-on became the piece playing";
    EXPECT_EQ(row.followOn, -1);
    // The follow-on's own end, again outside the piece. No third piece continues it, so the replay
    // is closed and the day ends.
    t = 9 * H + 1800;
    EXPECT_EQ(TrackPlayTime(row, kFilterAll, t, true, player), 0)
        << "past the follow-on's end nothing plays on";
    EXPECT_EQ(t, 86399);
    EXPECT_EQ(player.calls, (std::vector<std::string>{"play 1 #0 from 28800 at 28800", "close 1"}));

    // A jump past the follow-on closes and requests the piece there.
    ChannelTimeline jumped = Row({Piece(0, 99), Piece(100, 200), Piece(500, 600)});
    PlayerLog jumps;
    t = 10;
    TrackPlayTime(jumped, kFilterAll, t, true, jumps);
    t = 550;
    EXPECT_EQ(TrackPlayTime(jumped, kFilterAll, t, true, jumps), 1);
    EXPECT_EQ(jumps.calls,
              (std::vector<std::string>{"play 1 #0 from 0 at 10", "close 1", "play 1 #2 from 500 at 550"}));
}

TEST(TrackPlayTimeTest, StoppingHiddenRowsOverlapsAndPiecesBegunTheDayBefore) {
    ChannelTimeline row = TwoAdjacent();
    PlayerLog player;
    float t = 8 * H;
    TrackPlayTime(row, kFilterAll, t, true, player);
    // A negative time means stop: the row forgets its piece and its follow-on, and the time comes
    // back as 0.
    t = -1;
    EXPECT_EQ(TrackPlayTime(row, kFilterAll, t, true, player), 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(row.current, -1) << "the row stops following";
    EXPECT_EQ(row.followOn, -1);

    row.visible = false;
    t = 8 * H;
    EXPECT_EQ(TrackPlayTime(row, kFilterAll, t, false, player), 0);
    EXPECT_EQ(t, 86399) << "a hidden row plays nothing";

    // Both pieces contain 200. The one listed first wins, although the other began earlier.
    ChannelTimeline overlapping = Row({Piece(100, 300, kFilterMotion), Piece(0, 1000, kFilterAuto)});
    PlayerLog first;
    t = 200;
    TrackPlayTime(overlapping, kFilterAll, t, false, first);
    EXPECT_EQ(first.calls, std::vector<std::string>{"play 1 #0 from 100 at 200"}) << "the first in row order";
    // A fresh row, since the one above already follows a piece, which would affect the next call.
    ChannelTimeline autoOnly = Row({Piece(100, 300, kFilterMotion), Piece(0, 1000, kFilterAuto)});
    PlayerLog filtered;
    t = 200;
    TrackPlayTime(autoOnly, kFilterAuto, t, false, filtered);
    EXPECT_EQ(filtered.calls, std::vector<std::string>{"play 1 #1 from 0 at 200"});

    // The start stays negative in the request, so play second minus piece start gives the offset
    // into the file: 0 - (-600) = 600.
    ChannelTimeline evening = Row({Piece(-600, 1200, kFilterAuto, L"D:\\a.h265")});
    PlayerLog late;
    t = 0;
    EXPECT_EQ(TrackPlayTime(evening, kFilterAll, t, false, late), 1);
    EXPECT_EQ(late.calls, std::vector<std::string>{"play 1 #0 from -600 at 0 D:\\a.h265"})
        << "the view plays 600 s into the file";
}

// The index answers as a scan of the whole row would, for rows of every shape.
TEST(SegmentIndexTest, AnswersAsAScanOfTheRow) {
    // A fixed seed, so that a failure comes back with the same rows; the round and the time are
    // printed with it.
    std::mt19937 random(20240105);
    for (int round = 0; round < 20; ++round) {
        std::vector<RecordSegment> pieces;
        // At least one piece, which the remainder by pieces.size() further down relies on.
        const int count = 1 + static_cast<int>(random() % 300);
        for (int i = 0; i < count; ++i) {
            // Starts run from -2000 to 87999 and lengths from -100 to 3899, so the rows contain
            // pieces over both edges of the day, overlapping ones, and also empty and reversed
            // ones.
            const int start = static_cast<int>(random() % 90000) - 2000;
            const int length = static_cast<int>(random() % 4000) - 100;
            pieces.push_back(Piece(start, start + length, kMapBits[random() % kMapBits.size()]));
        }
        SegmentIndex index;
        index.Build(pieces);
        for (int probe = 0; probe < 300; ++probe) {
            // Odd probes add half a second, because play times are not whole seconds and the
            // comparisons at the edges must hold for them too.
            const double t = static_cast<double>(random() % 86400) + (probe % 2 ? 0.5 : 0);
            // Every third probe lets all types through; the others take one random type together
            // with automatic recordings.
            const int mask = probe % 3 == 0 ? kFilterAll : kMapBits[random() % kMapBits.size()] | kFilterAuto;
            int scanned = -1;
            std::optional<int> next;
            for (size_t i = 0; i < pieces.size(); ++i) {
                const RecordSegment& p = pieces[i];
                if (!(p.type & mask)) continue;
                // The start belongs to the piece and the end does not; the lowest index wins. An
                // empty or reversed piece can therefore never play.
                if (scanned < 0 && p.start <= t && t < p.end) scanned = static_cast<int>(i);
                // The earliest later start, whatever its place in the row. A reversed piece whose
                // end is not after t is no place to jump to.
                if (p.end > t && p.start > t && (!next || p.start < *next)) next = p.start;
            }
            ASSERT_EQ(index.FindPlaying(pieces, mask, t), scanned) << round << " " << t;
            // The next start matters only in a gap, so it is compared only where no piece plays.
            if (scanned < 0) {
                ASSERT_EQ(index.NextStart(pieces, mask, t), next) << round << " " << t;
            }
            const int after = static_cast<int>(random() % pieces.size());
            // The first piece that starts exactly one second after the chosen one ends. The chosen
            // piece itself has to be left out: with a length of -1 its start equals its own end
            // plus one. Its type is not tested against the mask, only that of the follower.
            int follow = -1;
            for (size_t i = 0; i < pieces.size() && follow < 0; ++i)
                if (static_cast<int>(i) != after && (pieces[i].type & mask) &&
                    pieces[i].start == pieces[static_cast<size_t>(after)].end + 1)
                    follow = static_cast<int>(i);
            ASSERT_EQ(index.FindFollowOn(pieces, mask, after), follow) << round;
        }
    }
}

std::vector<int> Marked(const ChannelTimeline& row, int bit) {
    std::vector<int> minutes;
    // Only the map with this bit is read, so a bit without a map gives an empty list.
    for (const MinuteMap& map : row.maps)
        if (map.bit == bit)
            for (int m = 0; m < kMinutesPerDay; ++m)
                if (map.minutes[static_cast<size_t>(m)]) minutes.push_back(m);
    return minutes;
}

// Both ends are included, and the list is empty if the last lies before the first.
std::vector<int> Range(int first, int last) {
    std::vector<int> minutes;
    for (int m = first; m <= last; ++m) minutes.push_back(m);
    return minutes;
}

TEST(MinuteMapTest, PiecesMarkTheirMinutesInTheirTypesMap) {
    const double wide = 1000.0 / 24;  // about 86 seconds a pixel
    struct Case {
        const char* what;
        RecordSegment piece;
        double pixelsPerHour;
        // Chooses the rule for a piece whose start equals its end: mark its start minute, or the
        // range from start to end. For such a piece both give the same single minute.
        bool emptyTakesRange;
        int bit;
        std::vector<int> minutes;
    };
    // At 86.4 s a pixel, a piece of 20 s marks only its start minute, 28810 / 60 = 480. One of 150
    // s runs from 480 to 482.5, rounded to 483. Minutes outside the day are cut off: -10 becomes
    // 0, and 1450 becomes 1439. In the range rule a reversed piece runs from 15 to 10 and marks
    // nothing.
    const Case cases[] = {
        {"shorter than a pixel: its start minute",
         Piece(8 * H + 10, 8 * H + 30),
         wide,
         false,
         kFilterAuto,
         {480}},
        {"longer: rounded start to rounded end", Piece(8 * H, 8 * H + 150, kFilterMotion), wide, false,
         kFilterMotion, Range(480, 483)},
        {"a whole hour", Piece(8 * H, 9 * H - 1, kFilterManual), wide, false, kFilterManual, Range(480, 540)},
        {"begun the evening before", Piece(-600, 200), wide, false, kFilterAuto, Range(0, 3)},
        {"past midnight", Piece(85800, 87000), wide, false, kFilterAuto, Range(1430, 1439)},
        {"no width: nothing", Piece(8 * H, 9 * H), 0, false, kFilterAuto, {}},
        {"empty piece, start rule", Piece(600, 600), wide, false, kFilterAuto, {10}},
        {"empty piece, range rule", Piece(600, 600), wide, true, kFilterAuto, {10}},
        {"reversed piece, range rule", Piece(900, 600), wide, true, kFilterAuto, {}},
        {"a code without a map", Piece(0, 9000, 3), wide, false, kFilterAuto, {}},
    };
    for (const Case& c : cases) {
        // The piece is handed over directly and is not in the row's segments; only the row's empty
        // maps are needed.
        ChannelTimeline row = Row({});
        MarkMinutes(row, c.piece, c.pixelsPerHour, c.emptyTakesRange);
        EXPECT_EQ(Marked(row, c.bit), c.minutes) << c.what;
    }
}

TEST(StartHourTest, TheWindowStartsAtTheEarliestPieceStillToCome) {
    struct Case {
        const char* what;
        std::vector<RecordSegment> pieces;
        int mask, lastTracked, span, firstHour;
    };
    // The hour of the earliest piece is rounded down to a multiple of the span: 13 gives 12 with 6
    // hours, 7 gives 6 with 3 hours, 20 gives 18. Pieces that ended by the last tracked time or
    // that the mask leaves out do not count. A start before midnight gives 0, and so does a row
    // with nothing left.
    const Case cases[] = {
        {"13:20 in a 6-hour window", {Piece(13 * H + 1200, 14 * H)}, kFilterAll, 0, 6, 12},
        {"13:20 in a 24-hour window", {Piece(13 * H + 1200, 14 * H)}, kFilterAll, 0, 24, 0},
        {"the earliest of several", {Piece(20 * H, 21 * H), Piece(7 * H, 8 * H)}, kFilterAll, 0, 3, 6},
        {"pieces already played pass",
         {Piece(7 * H, 8 * H), Piece(20 * H, 21 * H)},
         kFilterAll,
         8 * H,
         3,
         18},
        {"filtered pieces pass",
         {Piece(7 * H, 8 * H, kFilterMotion), Piece(20 * H, 21 * H)},
         kFilterAuto,
         0,
         12,
         12},
        {"begun the evening before", {Piece(-600, 600)}, kFilterAll, 0, 3, 0},
        {"nothing left", {Piece(7 * H, 8 * H)}, kFilterAll, 9 * H, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeStartHour(Row(c.pieces), c.mask, c.lastTracked, c.span), c.firstHour) << c.what;
    ChannelTimeline hidden = Row({Piece(13 * H, 14 * H)});
    // Visible, this row would give 12; hidden, it counts as having no pieces.
    hidden.visible = false;
    EXPECT_EQ(ComputeStartHour(hidden, kFilterAll, 0, 6), 0);
}

TEST(FilterBitTest, RecordTypeCodesAndTheirBits) {
    // The record type code stands on the left, the filter bit on the right. Codes 3 and 0 have no
    // bit of their own and come back unchanged, which is how a piece can carry a type that no
    // minute map takes.
    const std::pair<int, int> cases[] = {{9, kFilterManual},
                                         {1, kFilterAuto},
                                         {8, kFilterIoAlarm},
                                         {2, kFilterMotion},
                                         {4, kFilterSignalLoss},
                                         {7, kFilterIpcAlarm},
                                         {3, 3},
                                         {0, 0}};
    for (const auto& [code, bit] : cases) EXPECT_EQ(FilterBitOf(code), bit) << code;
}

}  // namespace
