// The time line window in a host window, used with the mouse: the hour window's zoom limits,
// clicks outside the time area, the cursor dragged out of the area, an empty row, pieces at
// both edges of the day, and a window too small for its time area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brindle_resource.h"
#include "channel_form.h"
#include "playback_fixture.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/pixel_checks.h"

namespace {

using playback::test::PlaybackTest;
using playback::test::Received;
using px::ui_testing::WindowPixel;

// Stands in for the playback view: play times and requests are recorded, play commands go to
// the host window.
class ViewLog : public TimelineHost {
public:
    explicit ViewLog(CWnd& commands) : commands_(commands) {}
    // Play commands reach the fixture's host window, where Commands() reads them back; only play
    // times and requests end up in this log.
    CWnd* CommandWindow() override { return &commands_; }
    void SetPlayTime(int second) override { playTimes.push_back(second); }
    // Channel and path are dropped: the tests use a single row with channel 1 and pieces without a
    // path.
    void RequestPlay(int, int index, int pieceStart, int playSecond, const std::wstring&) override {
        requests.push_back({index, pieceStart, playSecond});
    }
    void CloseChannel(int) override {}

    std::vector<int> playTimes;
    std::vector<std::vector<int>> requests;  // index, piece start, play second

private:
    CWnd& commands_;
};

RecordSegment Piece(int start, int end, int type = kFilterAuto) {
    RecordSegment piece;
    piece.channel = 1;
    piece.start = start;
    piece.end = end;
    piece.type = type;
    return piece;
}

class ChannelFormTest : public PlaybackTest {
protected:
    // 1030 pixels wide: a time area of 900, 37.5 pixels an hour over the whole day.
    void SetUp() override {
        // The base class comes first, since it provides the host window that the form is created
        // in.
        PlaybackTest::SetUp();
        // Room for the form, with screen around it for the mouse to leave it.
        host_.MoveWindow(200, 200, kWidth + 100, 400);
        ASSERT_TRUE(form_.Create(&host_));
        form_.SetView(&view_);
        form_.MoveWindow(0, 0, kWidth, 170);
        form_.ShowWindow(SW_SHOW);
        Pump();
    }
    void TearDown() override {
        // The form is a child of the host window, so it goes before the base class takes the host
        // down. The check covers a SetUp that failed before the form had a window.
        if (form_.GetSafeHwnd()) form_.DestroyWindow();
        PlaybackTest::TearDown();
    }
    void Fill(std::vector<RecordSegment> pieces) {
        ChannelTimeline& row = form_.Row();
        // The row is written directly, past the form's own ways of loading it. Reset comes before
        // the fields so that nothing of the previous case remains, and the minute maps must be
        // rebuilt afterwards because the row's drawing comes from them.
        row.Reset();
        row.channel = 1;
        row.visible = true;
        row.name = L"Door";
        row.segments = std::move(pieces);
        form_.RebuildMinuteMaps(1, FALSE);
        Pump();
    }
    // A click of its own (not the second of a double click), and a double click.
    void SingleClick(int x, int y) {
        // One second is longer than the usual double-click time of 500 ms, so this click cannot
        // pair with an earlier one.
        Advance(1000);
        Click(form_.m_hWnd, x, y);
    }
    void DoubleClick(int x, int y) {
        Advance(1000);
        // No time passes between the two clicks, which makes them a pair; the Advance before them
        // keeps the first from pairing with an older click.
        Click(form_.m_hWnd, x, y);
        Click(form_.m_hWnd, x, y);
    }
    int RowMiddle() const { return form_.RowRect().CenterPoint().y; }
    std::vector<Received> Commands() const { return host_.Of(WM_PLAY_COMMAND); }

    static constexpr int kWidth = 1030;
    // Declared before form_ and so destroyed after it: the form is given a pointer to this log in
    // SetUp.
    ViewLog view_{host_};
    CChannelForm form_{&host_};
};

TEST_F(ChannelFormTest, TheHourWindowMovesBySpansAndStopsAtTheDaysEnds) {
    struct Case {
        const char* name;
        int spanIndex;  // 24, 12, 6, 3 hours
        int pieceStart;
        int firstHour;
        std::string presses;  // R right, L left
        // The first hour after each press, so a press that must not move the window repeats the
        // previous value.
        std::vector<int> firstHours;
    };
    // The window starts at a multiple of its span: 13:20 with 6 hours gives 12, and 23:59 with 3
    // hours gives 21. Each press moves by one span and stops at 0 or at 24 minus the span, so from
    // 12 two presses to the right give 18 and 18.
    const Case cases[] = {
        {"the whole day", 0, 13 * 3600, 0, "RL", {0, 0}},
        {"6 hours", 2, 13 * 3600 + 20 * 60, 12, "RRLLLL", {18, 18, 12, 6, 0, 0}},
        {"3 hours at the day's last minute", 3, 86340, 21, "RL", {21, 18}},
        {"12 hours", 1, 60, 0, "RRLL", {12, 12, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill({Piece(c.pieceStart, c.pieceStart + 30)});
        // Chosen after Fill, because changing the span places the window anew by the pieces of the
        // row.
        px::ui_testing::DialogActions(form_.m_hWnd).SelectComboItem(IDC_TIME_SPAN, c.spanIndex);
        Pump();
        // The list runs from the longest span to the shortest: index 0 gives 3 << 3 = 24 hours,
        // index 3 gives 3 << 0 = 3.
        EXPECT_EQ(form_.Span(), 3 << (3 - c.spanIndex));
        EXPECT_EQ(form_.FirstHour(), c.firstHour);
        std::vector<int> firstHours;
        for (char press : c.presses) {
            // The two arrow buttons in the header, right and left. Each press is a click of its
            // own, so quick presses do not turn into double clicks.
            SingleClick(press == 'R' ? kWidth - 15 : 83, 12);
            firstHours.push_back(form_.FirstHour());
        }
        EXPECT_EQ(firstHours, c.firstHours);
    }
}

TEST_F(ChannelFormTest, ADoubleClickPlacesTheCursorOnlyInsideTheTimeArea) {
    Fill({Piece(36000, 36600)});
    const CRect area = form_.TimeArea();
    struct Case {
        const char* name;
        CPoint at;
        std::vector<Received> commands;
    };
    // At 37.5 pixels an hour the mouse at 452 puts the cursor at 450, which is 12 hours or 43200
    // s. At the left edge the cursor would start at -2 and is held at 0; at the right edge it is
    // held at 896, and 896 / 900 of 86400 s is 86016.
    const Case cases[] = {
        // The cursor's left edge is two pixels left of the mouse.
        {"noon", {area.left + 452, RowMiddle()}, {{WM_PLAY_COMMAND, kPlayStop, 43200}}},
        {"the area's left edge", {area.left, RowMiddle()}, {{WM_PLAY_COMMAND, kPlayStop, 0}}},
        // The cursor's right edge ends at the area's: 896 pixels, 1433.6 minutes.
        {"the area's right edge", {area.right - 1, RowMiddle()}, {{WM_PLAY_COMMAND, kPlayStop, 86016}}},
        {"the label column", {50, RowMiddle()}, {}},
        {"the header", {area.left + 450, 10}, {}},
        {"the footer above the filters", {area.left + 450, area.bottom + 2}, {}},
        {"right of the area", {area.right + 10, RowMiddle()}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filling the row or the previous case may have sent commands too; only those of this
        // double click may count.
        host_.received.clear();
        DoubleClick(c.at.x, c.at.y);
        EXPECT_EQ(Commands(), c.commands);
    }
}

TEST_F(ChannelFormTest, TheCursorDraggedOutOfTheAreaStaysAtItsEnds) {
    Fill({Piece(36000, 36600)});
    // Ten o'clock lies inside the piece, so the time is left alone and the cursor stands away from
    // both ends, ready to be gripped.
    float t = 36000;
    form_.TrackPlayTime(t, false);
    Pump();
    const CRect area = form_.TimeArea();
    const CPoint grip = form_.CursorRect().CenterPoint();
    host_.received.clear();
    view_.playTimes.clear();
    px::win::InjectMouse(form_.m_hWnd, grip.x, grip.y, WM_MOUSEMOVE);
    px::win::InjectMouse(form_.m_hWnd, grip.x, grip.y, WM_LBUTTONDOWN);
    Pump();
    ASSERT_TRUE(form_.IsDragging());
    EXPECT_EQ(Commands(), (std::vector<Received>{{WM_PLAY_COMMAND, kPlayStop, 0}})) << "the view stops";
    // Left of the form, beyond its right edge and above it, and below it at noon. Only the
    // horizontal position counts, which is why the third point still gives 43200 although it lies
    // under the form.
    for (const CPoint to : {CPoint(-150, grip.y), CPoint(kWidth + 80, -150), CPoint(area.left + 452, 300)}) {
        px::win::InjectMouse(form_.m_hWnd, to.x, to.y, WM_MOUSEMOVE);
        Pump();  // each move on its own (queued moves merge)
    }
    EXPECT_EQ(view_.playTimes, (std::vector<int>{0, 86016, 43200}));
    host_.received.clear();
    // Released outside the form: the drag must end there too, and the last position, not the one
    // of the press, is where play starts.
    px::win::InjectMouse(form_.m_hWnd, -150, grip.y, WM_MOUSEMOVE);
    px::win::InjectMouse(form_.m_hWnd, -150, grip.y, WM_LBUTTONUP);
    Pump();
    EXPECT_FALSE(form_.IsDragging());
    EXPECT_EQ(form_.CursorRect().left, area.left);
    EXPECT_EQ(view_.playTimes.back(), 0);
    EXPECT_EQ(Commands(), (std::vector<Received>{{WM_PLAY_COMMAND, kPlayStart, 0}}))
        << "and plays from there";
}

TEST_F(ChannelFormTest, AnEmptyRowDrawsNoRunsAndPlaysNothing) {
    Fill({});
    const CRect area = form_.TimeArea();
    // The row's plain background, at a point well away from the cursor, which stands at 00:00
    // here.
    EXPECT_EQ(WindowPixel(form_.m_hWnd, area.left + 460, RowMiddle()), RGB(222, 222, 222));
    float t = 36000;
    // The result is the number of pieces playing, and the time is passed by reference: with no
    // piece left to jump to it is moved to the end of the day.
    EXPECT_EQ(form_.TrackPlayTime(t, false), 0);
    EXPECT_EQ(t, 86399) << "nothing to play: the day's last second";
    EXPECT_TRUE(view_.requests.empty());
    Advance(1000);
    // Over the label column the tooltip gives the row's name, which does not depend on there being
    // recordings.
    px::win::InjectMouse(form_.m_hWnd, 50, RowMiddle(), WM_MOUSEMOVE);
    Pump();
    EXPECT_EQ(form_.TooltipText(), L"Door");
    DoubleClick(area.left + 452, RowMiddle());
    EXPECT_EQ(Commands(), (std::vector<Received>{{WM_PLAY_COMMAND, kPlayStop, 43200}}))
        << "a time may be chosen without recordings";
}

TEST_F(ChannelFormTest, PiecesOverTheDaysEdgesMarkAndPlayWithinTheDay) {
    // Begun ten minutes before midnight, and a card piece that passes the next midnight.
    Fill({Piece(-600, 1800, kFilterManual), Piece(86000, 86700, kFilterAuto)});
    const ChannelTimeline& row = form_.Row();
    // Map 0 holds manual recordings and map 1 automatic ones. The first piece is cut at minute 0
    // and ends at 1800 / 60 = 30; the second begins at 86000 / 60 = 1433 and is cut at the day's
    // last minute, 1439.
    const auto& manual = row.maps[0].minutes;
    const auto& automatic = row.maps[1].minutes;
    EXPECT_TRUE(manual[0] && manual[30]);
    EXPECT_FALSE(manual[31]);
    EXPECT_FALSE(automatic[1432]);
    EXPECT_TRUE(automatic[1433] && automatic[1439]);
    const CRect area = form_.TimeArea();
    // Clear of the cursor at 00:00.
    EXPECT_EQ(WindowPixel(form_.m_hWnd, area.left + 10, RowMiddle()), CChannelForm::MapColor(kFilterManual));
    EXPECT_EQ(WindowPixel(form_.m_hWnd, area.right - 2, RowMiddle()), CChannelForm::MapColor(kFilterAuto));

    struct Case {
        float t;
        std::vector<int> request;  // index, piece start, play second
    };
    for (const Case& c : {Case{0, {0, -600, 0}}, Case{86399, {1, 86000, 86399}}}) {
        view_.requests.clear();
        float t = -1;
        // While the row follows a piece, a time inside that piece causes no new request. The
        // negative time ends this, so that each case sees a request of its own.
        form_.TrackPlayTime(t, false);  // stop following
        t = c.t;
        EXPECT_EQ(form_.TrackPlayTime(t, false), 1);
        EXPECT_EQ(t, c.t);
        // The piece start is handed on uncut, -600 and not 0, because the player needs it to find
        // the offset into the recording.
        EXPECT_EQ(view_.requests, (std::vector<std::vector<int>>{c.request}));
    }
}

TEST_F(ChannelFormTest, AFormTooSmallForItsTimeAreaMarksDrawsAndMovesNothing) {
    Fill({Piece(36000, 36600)});
    // No area at all, too narrow, barely wide enough, and too low. The strict checks below apply
    // where the area has no width; the other sizes only have to get through painting, tracking and
    // dragging.
    for (const CSize size : {CSize(0, 0), CSize(110, 170), CSize(131, 80), CSize(kWidth, 60)}) {
        SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy);
        form_.MoveWindow(0, 0, size.cx, size.cy);
        form_.RebuildMinuteMaps(1, FALSE);
        // Paints at once, so that drawing at this size is really exercised before the next one is
        // set.
        form_.UpdateWindow();
        Pump();
        float t = 36100;
        form_.TrackPlayTime(t, false);
        host_.received.clear();
        view_.playTimes.clear();
        // For the empty form the last point is (-1, -1), just outside the window.
        for (const CPoint at : {CPoint(100, 30), CPoint(0, 0), CPoint(size.cx - 1, size.cy - 1)}) {
            DoubleClick(at.x, at.y);
            // An attempted drag of 40 pixels, with no cursor to grip where there is no time area.
            px::win::InjectMouse(form_.m_hWnd, at.x, at.y, WM_LBUTTONDOWN);
            px::win::InjectMouse(form_.m_hWnd, at.x + 40, at.y, WM_MOUSEMOVE);
            px::win::InjectMouse(form_.m_hWnd, at.x + 40, at.y, WM_LBUTTONUP);
            Pump();
        }
        if (form_.TimeArea().Width() <= 0) {
            int marked = 0;
            for (const MinuteMap& map : form_.Row().maps)
                for (uint8_t minute : map.minutes) marked += minute;
            EXPECT_EQ(marked, 0) << "nothing marked without a pixel";
            EXPECT_TRUE(Commands().empty());
            EXPECT_TRUE(view_.playTimes.empty()) << "no cursor to drag";
        }
    }
    // Neither Fill nor RebuildMinuteMaps is called here: the resize itself must mark the row
    // again. Minute 600 is the piece's start, 36000 / 60.
    form_.MoveWindow(0, 0, kWidth, 170);
    Pump();
    EXPECT_TRUE(form_.Row().maps[1].minutes[600]) << "room again: marked again";
}

}  // namespace
