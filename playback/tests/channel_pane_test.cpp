// The channel pane in a host window: the set-time dialog its clock button opens, and a card
// replay that gets no handle from the library (no UID, or one too long for the start record).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "brindle_resource.h"
#include "chn_video_form.h"
#include "commctrl.h"
#include "playback_fixture.h"
#include "px_ui_testing/dialog_driver.h"

namespace {

using playback::test::PlaybackTest;
using playback::test::Received;

class ChannelPaneTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        ASSERT_TRUE(pane_.Create(&host_));
        pane_.MoveWindow(0, 0, 640, 360);
        pane_.ShowWindow(SW_SHOW);
        Pump();
    }
    void TearDown() override {
        if (pane_.GetSafeHwnd()) pane_.DestroyWindow();
        PlaybackTest::TearDown();
    }
    void ClickButton(int code) {
        // The strip's rectangles are in the pane's client coordinates, so the centre can be
        // clicked on the pane directly.
        const CPoint centre = pane_.Strip().RectOf(code).CenterPoint();
        Click(pane_.m_hWnd, centre.x, centre.y);
    }

    CChnVideoForm pane_{&host_};
};

SYSTEMTIME TimeOfDay(WORD hour, WORD minute, WORD second) {
    SYSTEMTIME time{};
    // The date matches the one the test sets as current time; only the time of day goes into the
    // expected command.
    time.wYear = 2024;
    time.wMonth = 3;
    time.wDay = 1;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    return time;
}

TEST_F(ChannelPaneTest, TheSetTimeDialogStartsAtThePlayTimeAndOkGoesToThePickedSecond) {
    struct Case {
        const char* name;
        std::optional<SYSTEMTIME> picked;  // none: left as shown
        int button;
        std::vector<Received> commands;
    };
    // Commands carry seconds since midnight: 10:20:30 is 36000 + 1200 + 30 = 37230, and the
    // untouched 9:14:47 is 32400 + 840 + 47 = 33287. Cancelling sends nothing, even after a time
    // was picked.
    const Case cases[] = {
        {"a picked time", TimeOfDay(10, 20, 30), IDOK, {{WM_PLAY_COMMAND, kPlayGoTo, 37230}}},
        {"the shown time", std::nullopt, IDOK, {{WM_PLAY_COMMAND, kPlayGoTo, 33287}}},
        {"the last second of the day", TimeOfDay(23, 59, 59), IDOK, {{WM_PLAY_COMMAND, kPlayGoTo, 86399}}},
        {"midnight", TimeOfDay(0, 0, 0), IDOK, {{WM_PLAY_COMMAND, kPlayGoTo, 0}}},
        {"cancelled", TimeOfDay(10, 20, 30), IDCANCEL, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Advance(1000);  // a click of its own, not the second of a double click
        pane_.SetCurrentTime(COleDateTime(2024, 3, 1, 9, 14, 47));
        host_.received.clear();
        SYSTEMTIME shown{};
        px::ui_testing::DialogDriver driver;
        // Registered before the click, since the dialog opens during it. The handler reads the
        // picker first and changes it afterwards, so `shown` holds what the dialog offered by
        // itself.
        driver.OnDialogShown(IDD_SET_TIME, [&](px::ui_testing::DialogActions& dialog) {
            ::SendMessage(dialog.Item(IDC_SET_TIME), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown));
            if (c.picked) dialog.SetDateTime(IDC_SET_TIME, *c.picked);
            dialog.Click(c.button);
        });
        ClickButton(kButtonSetTime);
        EXPECT_EQ(std::vector<int>({shown.wHour, shown.wMinute, shown.wSecond}),
                  std::vector<int>({9, 14, 47}))
            << "the picker shows the play time";
        EXPECT_EQ(host_.Of(WM_PLAY_COMMAND), c.commands);
    }
}

TEST_F(ChannelPaneTest, ACardReplayWithoutAHandleStaysIdleAndTellsTheView) {
    const std::wstring tooLong(128, L'U');  // one byte more than the start record's UID takes
    // Both UIDs must end alike: no stream, a notice in the pane, and exactly one WM_PLAY_FAILED
    // that carries the pane's channel.
    for (const std::wstring& uid : {std::wstring(), tooLong}) {
        SCOPED_TRACE(uid.size());
        host_.received.clear();
        pane_.PlayRemote(uid.c_str(), pane_.Channel(), L"admin", L"admin", L"2024-03-01 10:00:00");
        Pump();
        EXPECT_EQ(pane_.Stream(), nullptr);
        EXPECT_FALSE(pane_.IsPlaying());
        EXPECT_FALSE(pane_.Video().Notice().IsEmpty()) << "the pane says it cannot play";
        EXPECT_EQ(host_.Of(WM_PLAY_FAILED),
                  (std::vector<Received>{{WM_PLAY_FAILED, static_cast<WPARAM>(pane_.Channel()), 0}}));
    }
    host_.received.clear();
    // The empty UID would fail here as well, so the missing message shows that the channel is
    // compared before anything is tried.
    pane_.PlayRemote(L"", pane_.Channel() + 1, L"admin", L"admin", L"2024-03-01 10:00:00");
    Pump();
    EXPECT_TRUE(host_.Of(WM_PLAY_FAILED).empty()) << "another channel's replay is not this pane's";
}

}  // namespace
