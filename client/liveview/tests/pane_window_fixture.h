// A video pane of 300 x 200 pixels on a borderless frame (headless backend) with a fake host.
#pragma once

#include "px_mfc_testing/framework_test.h"
#include "video_pane.h"
#include "wall_fixture.h"

namespace liveview::test {

class PaneWindowTest : public px::mfc::test::FrameworkTest {
public:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(frame_.CreateEx(0, nullptr, L"frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0));
        ASSERT_TRUE(pane_.Create(&frame_));
        pane_.MoveWindow(0, 0, 300, 200);
        pane_.ShowWindow(SW_SHOW);
        Pump();
    }
    void TearDown() override {
        pane_.DestroyWindow();
        frame_.DestroyWindow();
        FrameworkTest::TearDown();
    }

    // The rectangle of the tile at a display position, in the pane's client area.
    CRect TileRect(int position) {
        CRect rect;
        pane_.Tile(pane_.Wall().TileAt(position)).GetWindowRect(&rect);
        pane_.ScreenToClient(&rect);
        return rect;
    }

    FakeHost host_;
    WallSet walls_;
    CWnd frame_;
    CVideoPane pane_{host_, walls_, 0};
};

}  // namespace liveview::test
