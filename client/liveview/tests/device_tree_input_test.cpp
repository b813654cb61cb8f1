// The device tree as the operator uses it, in the test frame on the headless backend with
// injected mouse input: clicks, double clicks that open a device in the pane, drags that offer
// the device's drag block, the context menu per kind of item and its commands, and the frame's
// routing of the device events into the tree's images.
#include <gtest/gtest.h>

#include <memory>

#include "core/device_events.h"
#include "device_tree.h"
#include "drag_block.h"
#include "global_memory.h"
#include "ostrel_liveview_testing/live_view_test_frame.h"
#include "ostrel_resource.h"
#include "px_mfc_testing/advancing_clock.h"
#include "px_mfc_testing/framework_test.h"
#include "px_ui_testing/menu_script.h"
#include "px_ui_testing/message_spy.h"
#include "px_ui_testing/pump.h"
#include "px_ui_testing/shell_recorder.h"
#include "suite_common_testing/program_folder.h"
#include "tree_images.h"
#include "wall_fixture.h"
#include "winclock.h"

namespace {

using liveview::test::FakeChannel;
using liveview::test::FakeDevice;
using liveview::test::FakeServer;
using liveview::testing::CLiveViewTestFrame;
using liveview::testing::IFramePane;

// A pane with a wall of devices and no tile windows.
class CWallPane : public CWnd, public IFramePane {
public:
    // view_ and walls_ are passed to wall_'s constructor, so they must stay declared above it:
    // members are built in the order of declaration.
    CWallPane(liveview::ILiveViewHost& host) : wall_(host, view_, walls_, 0) {}
    CWnd& Window() override { return *this; }
    liveview::TileWall* Wall() override { return &wall_; }
    // Keeps just the ids, in order of arrival, so a test can tell which devices had their title
    // refreshed and how often.
    void UpdateTitle(CIDevice* device) override { titled.push_back(device->GetID()); }

    std::vector<int> titled;

private:
    liveview::test::FakeView view_;
    liveview::WallSet walls_;
    liveview::TileWall wall_;
};

// Takes the drag block dropped on it, when the block names a device a tile may show.
class CBlockTarget : public COleDropTarget {
public:
    explicit CBlockTarget(const DeviceMap& devices) : devices_(devices) {}
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint) override { return Answer(data); }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint) override { return Answer(data); }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint) override {
        // A refused block sets dropped back to null, so a result from an earlier drop cannot
        // remain.
        dropped = Accepted(data);
        return dropped != nullptr;
    }
    CIDevice* dropped = nullptr;

private:
    // Runs the block through the same check on entering, hovering and dropping, so the cursor's
    // answer and the final drop cannot disagree. GetGlobalData hands out memory that the caller
    // must free. The device returned is one from devices_ and not part of that memory, so it may
    // be used after GlobalFree.
    CIDevice* Accepted(COleDataObject* data) const {
        const HGLOBAL copy = data->GetGlobalData(CF_TEXT);
        if (!copy) return nullptr;
        CIDevice* device = liveview::AcceptDragBlock(static_cast<const uint8_t*>(GlobalLock(copy)),
                                                     GlobalSize(copy), devices_);
        GlobalFree(copy);
        return device;
    }
    DROPEFFECT Answer(COleDataObject* data) const {
        return Accepted(data) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    }
    const DeviceMap& devices_;
};

// Holds two cameras and two servers with one channel each, all entered in devices_, from which the
// frame fills its tree. Tests act through injected mouse or key input and then read the tree, the
// wall or the requests the frame has recorded. Time is virtual, so the spacing of clicks does not
// depend on the machine's speed.
class DeviceTreeInputTest : public px::mfc::test::FrameworkTest {
protected:
    DeviceTreeInputTest() {
        // The servers learn of their channels here because each channel needs its server's address
        // at construction and is therefore declared after it.
        nvr_.channels = {&nvrChannel_};
        dvs_.channels = {&dvsChannel_};
        // The one camera that does not start online; several tests use it as the device that may
        // not open or be dragged.
        gate_.SetConnectState(kConnecting);
        for (FakeDevice* device :
             std::initializer_list<FakeDevice*>{&lobby_, &gate_, &nvr_, &nvrChannel_, &dvs_, &dvsChannel_})
            devices_[device->GetID()] = device;
    }
    void SetUp() override {
        FrameworkTest::SetUp();
        const liveview::testing::PaneFactory wallOnly = [this](CWnd& frame, liveview::ILiveViewHost& host) {
            auto pane = std::make_unique<CWallPane>(host);
            pane->CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &frame, 1);
            // A plain pointer for the tests; the returned unique_ptr owns the pane, so pane_ must
            // not be used once the frame has let it go.
            pane_ = pane.get();
            return pane;
        };
        // A derived fixture may have set paneFactory_. In that case wallOnly never runs and pane_
        // stays null, so such tests must reach the wall through frame_.Pane().
        ASSERT_TRUE(frame_.Create(CRect(0, 0, 800, 500), true, paneFactory_ ? paneFactory_ : wallOnly));
        frame_.LoadDevices();
        Pump();
    }
    void TearDown() override {
        frame_.DestroyWindow();
        FrameworkTest::TearDown();
    }

    // Gives null for a device that is not in the tree, which the release test relies on.
    HTREEITEM Item(const CIDevice* device) { return frame_.Tree().FindDeviceItem(device); }
    // TRUE asks for the label's rectangle alone, so the click lands on the text and not on the
    // fold button. An item hidden in a folded branch has no rectangle, and the expectation then
    // fails.
    CPoint Centre(HTREEITEM item) {
        CRect label;
        EXPECT_TRUE(frame_.Tree().GetItemRect(item, &label, TRUE));
        return label.CenterPoint();
    }
    // A click of the button at the point, a second later than the last, so clicks never pair up
    // by chance; `twice` makes it a double click.
    void Click(CPoint at, UINT down, UINT up, bool twice = false) {
        clock_.Advance(1000);
        const HWND tree = frame_.Tree().m_hWnd;
        // The clock stands still between the two rounds, so both presses fall within the
        // double-click time at the same point.
        for (int i = 0; i < (twice ? 2 : 1); ++i) {
            px::win::InjectMouse(tree, at.x, at.y, down);
            px::win::InjectMouse(tree, at.x, at.y, up);
        }
        Pump();
    }
    void LeftClick(const CIDevice* device) { Click(Centre(Item(device)), WM_LBUTTONDOWN, WM_LBUTTONUP); }
    void DoubleClick(const CIDevice* device) {
        Click(Centre(Item(device)), WM_LBUTTONDOWN, WM_LBUTTONUP, true);
    }
    // Takes a point rather than a device so that it can also hit the root or the blank area. A
    // menu opens while Click pumps, so the MenuScript must have its answer before this call.
    void RightClick(CPoint at) { Click(at, WM_RBUTTONDOWN, WM_RBUTTONUP); }
    int Image(const CIDevice* device) {
        int image = -1, selected = -1;
        frame_.Tree().GetItemImage(Item(device), image, selected);
        return image;
    }
    // The commands of the menu shown last, in order; a greyed one with a leading '-'.
    static std::vector<int> Entries(const px::ui_testing::TrackedMenu& menu) {
        std::vector<int> entries;
        // The sign carries the greyed flag, which lets one list of numbers check order, presence
        // and state together. It works because command ids are positive.
        for (const auto& item : menu.items)
            entries.push_back((item.flags & MF_GRAYED) ? -static_cast<int>(item.id)
                                                       : static_cast<int>(item.id));
        return entries;
    }

    client::test::ProgramFolder folder_;
    CWinApp app_{L"tree"};  // the frame becomes its main window
    px::VirtualClock clock_;
    // Refers to clock_, so it must be declared after it and thus be destroyed first.
    px::ScopedClock clockScope_{clock_};
    FakeDevice lobby_{10, L"Lobby", nullptr};
    FakeDevice gate_{20, L"Gate", nullptr};
    FakeServer nvr_{30, L"Vault", kDeviceNvr};
    FakeChannel nvrChannel_{31, L"Door", &nvr_, 3};
    FakeServer dvs_{40, L"Server", kDeviceDvs};
    FakeChannel dvsChannel_{41, L"Yard", &dvs_, 2};
    DeviceMap devices_;
    CLiveViewTestFrame frame_{devices_};
    liveview::testing::PaneFactory paneFactory_;  // empty: a wall without tile windows
    CWallPane* pane_ = nullptr;
};

// The tree beside the program's own wall, as the main window holds them.
class DeviceTreeBesideTheVideoWallTest : public DeviceTreeInputTest {
protected:
    // Set in the constructor because SetUp, which runs next, already reads it.
    DeviceTreeBesideTheVideoWallTest() { paneFactory_ = liveview::testing::VideoWallPane(); }
};

TEST_F(DeviceTreeInputTest, AClickSelectsTheItemAndNamesItsDeviceToTheMainWindow) {
    px::ui_testing::MessageSpy spy({frame_.m_hWnd});
    LeftClick(&lobby_);
    EXPECT_EQ(frame_.Tree().GetCurrentItem(), Item(&lobby_));
    EXPECT_EQ(frame_.Tree().GetSelectedItem(), Item(&lobby_));
    const auto selected = spy.Messages(liveview::WM_DEVICE_SELECTED);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].wParam, 10u);
    // Sent, not posted: the main window has dealt with the selection before the tree goes on.
    EXPECT_FALSE(selected[0].posted);

    // The root has no device to name; a click beside every item leaves no current item.
    Click(Centre(frame_.Tree().GetRootItem()), WM_LBUTTONDOWN, WM_LBUTTONUP);
    EXPECT_EQ(frame_.Tree().GetCurrentItem(), frame_.Tree().GetRootItem());
    // The point lies inside the tree window but on no item.
    Click(CPoint(200, 400), WM_LBUTTONDOWN, WM_LBUTTONUP);
    EXPECT_EQ(frame_.Tree().GetCurrentItem(), nullptr);
    // Still the one message from the first click: neither the root nor the blank area named a
    // device.
    EXPECT_EQ(spy.Messages(liveview::WM_DEVICE_SELECTED).size(), 1u);
}

TEST_F(DeviceTreeInputTest, ADoubleClickOpensAnOnlineCameraInTheFirstFreeTileOnce) {
    liveview::TileWall& wall = *pane_->Wall();
    DoubleClick(&lobby_);
    EXPECT_EQ(wall.Current(wall.TileAt(0)), &lobby_);
    EXPECT_EQ(lobby_.GetWindowIndex(), 0);
    // Shown already: not opened again, and the item stays unfolded.
    px::ui_testing::MessageSpy spy({frame_.m_hWnd});
    DoubleClick(&lobby_);
    EXPECT_EQ(wall.FindTile(&lobby_), wall.TileAt(0));
    EXPECT_EQ(wall.Current(wall.TileAt(1)), nullptr);
    // The spy was set up after the first double click, so this is the second one's message. The
    // tree still asks for the video, and it is the receiving side that declines to open it twice.
    ASSERT_EQ(spy.Messages(liveview::WM_DEVICE_OPEN_VIDEO).size(), 1u);

    // The gate is still connecting: nothing opens until the pool reports it online.
    DoubleClick(&gate_);
    EXPECT_EQ(wall.FindTile(&gate_), -1);
    // The message number carries the device: the base plus id 20 means the gate.
    frame_.PostMessage(kDeviceNotifyBase + 20, NET_DEVICE_ONLINE, 0);
    Pump();
    EXPECT_EQ(Image(&gate_), liveview::kItemImageOnline);
    DoubleClick(&gate_);
    EXPECT_EQ(wall.Current(wall.TileAt(1)), &gate_);
    EXPECT_EQ(gate_.GetWindowIndex(), 1);

    // Servers open through their channels; in a tour nothing opens from the tree.
    DoubleClick(&nvr_);
    EXPECT_EQ(wall.FindTile(&nvr_), -1);
    frame_.playMode = liveview::kPlayTourGroups;
    DoubleClick(&nvrChannel_);
    EXPECT_EQ(wall.FindTile(&nvrChannel_), -1);
    frame_.playMode = liveview::kPlayFree;
    DoubleClick(&nvrChannel_);
    // Tile 2 follows the lobby in 0 and the gate in 1, so the refused double clicks have used up
    // no tile.
    EXPECT_EQ(wall.Current(wall.TileAt(2)), &nvrChannel_);
    // A tree control by default folds or unfolds an item on a double click; the server must still
    // be open after its own.
    EXPECT_TRUE(frame_.Tree().GetItemState(Item(&nvr_), TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(DeviceTreeInputTest, TheKeyboardOpensTheSelectedCameraAndShowsItsMenu) {
    // Keys go through the panel's dialog navigation, as in the program's loop.
    const auto press = [&](std::initializer_list<UINT> keys) {
        // Keys go down in the given order and come up in reverse, so Shift is still held when F10
        // is pressed.
        for (const UINT key : keys) px::win::InjectKey(key, true);
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) px::win::InjectKey(*key, false);
        // IsDialogMessage sees each message first and may consume it. Return would normally become
        // the dialog's default command there, so this also proves that the tree gets the key.
        px::ui_testing::PumpUntilIdle(
            {[&](MSG& msg) { return ::IsDialogMessage(frame_.TreePanel().m_hWnd, &msg) != 0; }});
    };
    LeftClick(&gate_);
    press({VK_UP});
    ASSERT_EQ(frame_.Tree().GetSelectedItem(), Item(&lobby_));
    press({VK_RETURN});
    liveview::TileWall& wall = *pane_->Wall();
    EXPECT_EQ(wall.Current(wall.TileAt(0)), &lobby_);
    EXPECT_EQ(frame_.Tree().GetSelectedItem(), Item(&lobby_));

    px::ui_testing::MenuScript script;
    script.Pick(ID_TREE_REMOTE_CONFIG);
    press({VK_SHIFT, VK_F10});
    ASSERT_EQ(script.Menus().size(), 1u);
    // The last click was on the gate, so the keyboard menu must have made the selected item the
    // current one. Otherwise the command would go to the wrong device.
    EXPECT_EQ(frame_.Tree().GetCurrentItem(), Item(&lobby_));
    EXPECT_EQ(frame_.Requests(), std::vector<std::string>{"remote 10"});
}

TEST_F(DeviceTreeInputTest, ADragOffersTheDevicesIdAndOnlyForAnOnlineCameraOrChannel) {
    CBlockTarget target(devices_);
    ASSERT_TRUE(target.Register(&pane_->Window()));
    struct Case {
        const CIDevice* device;
        const CIDevice* dropped;
    };
    // The gate is refused because it is still connecting, and the recorder because it is a server;
    // its channel is accepted.
    for (const Case& c : {Case{&lobby_, &lobby_}, Case{&gate_, nullptr}, Case{&nvr_, nullptr},
                          Case{&nvrChannel_, &nvrChannel_}}) {
        SCOPED_TRACE(c.device->GetID());
        target.dropped = nullptr;
        const CPoint press = Centre(Item(c.device));
        CPoint drop(CLiveViewTestFrame::kTreeWidth + 100, 100);
        // The drop point is reckoned in the frame, 100 pixels right of the tree, but the input is
        // aimed at the tree and needs its client coordinates.
        frame_.MapWindowPoints(&frame_.Tree(), &drop, 1);
        // Keeps this press from pairing with the previous case's into a double click.
        clock_.Advance(1000);
        // The drag loop takes the input queued after the move that starts it.
        const HWND tree = frame_.Tree().m_hWnd;
        px::win::InjectMouse(tree, press.x, press.y, WM_LBUTTONDOWN);
        // Moves 20 pixels both ways, far enough from the press to count as a drag and not as a
        // shaky click.
        px::win::InjectMouse(tree, press.x + 20, press.y + 20, WM_MOUSEMOVE);
        px::win::InjectMouse(tree, drop.x, drop.y, WM_MOUSEMOVE);
        px::win::InjectMouse(tree, drop.x + 5, drop.y, WM_MOUSEMOVE);
        px::win::InjectMouse(tree, drop.x + 5, drop.y, WM_LBUTTONUP);
        {
            // Acts on clock_ for this pump only; in the rest of the test the clock moves just
            // through Advance.
            px::mfc::test::AdvancingClock advancing(clock_);
            Pump();
        }
        EXPECT_EQ(target.dropped, c.dropped);
        // Pressing selects the item even where no drag is offered.
        EXPECT_EQ(frame_.Tree().GetSelectedItem(), Item(c.device));
    }
    // The target is a local, so it is unregistered while both it and the pane still exist.
    target.Revoke();
}

TEST_F(DeviceTreeInputTest, TheContextMenuOffersWhatTheItemsKindAllows) {
    using Menu = std::vector<int>;
    FakeDevice offline(50, L"Dark", nullptr);
    offline.SetConnectState(kLoginFailed);
    devices_[50] = &offline;
    // The frame has filled the tree in SetUp, so entering the device in the map alone would not
    // give it an item.
    frame_.Tree().AddDevice(&offline);
    struct Case {
        HTREEITEM item;
        UserRights rights;
        Menu entries;
    };
    const HTREEITEM root = frame_.Tree().GetRootItem();
    // A minus marks an entry that is shown greyed; an entry not listed must be missing altogether.
    // The root, for example, keeps its configuration entry without the right to it, but greyed.
    const Case cases[] = {
        {root, kSuperAdministrator, {ID_TREE_DEVICE_CONFIG}},
        {root, kRightRecording, {-ID_TREE_DEVICE_CONFIG}},
        {Item(&lobby_),
         kSuperAdministrator,
         {ID_TREE_DEVICE_CONFIG, ID_TREE_REMOTE_CONFIG, ID_TREE_PLAYBACK, ID_TREE_SD_DOWNLOAD}},
        {Item(&offline),
         kRightDeviceConfig,
         {ID_TREE_DEVICE_CONFIG, -ID_TREE_REMOTE_CONFIG, ID_TREE_PLAYBACK}},
        {Item(&nvrChannel_),
         kSuperAdministrator,
         {ID_TREE_REFRESH_CHANNELS, ID_TREE_PLAYBACK, ID_TREE_SD_DOWNLOAD}},
        {Item(&dvsChannel_), kSuperAdministrator, {ID_TREE_WEB_PAGE, ID_TREE_PLAYBACK, ID_TREE_SD_DOWNLOAD}},
        // Servers stand at the top level (they have no root of their own), so they also lose
        // what a root goes without.
        {Item(&nvr_), kSuperAdministrator, {ID_TREE_NVR_CONFIG, ID_TREE_SD_DOWNLOAD}},
        {Item(&dvs_), kSuperAdministrator, {ID_TREE_DEVICE_CONFIG, ID_TREE_SD_DOWNLOAD}},
    };
    px::ui_testing::MenuScript script;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(frame_.Tree().GetItemText(c.item).GetString()));
        frame_.rights = c.rights;
        // Cancel makes the menu close without a choice, so no command runs and the cases do not
        // affect one another.
        script.Cancel();
        const size_t before = script.Menus().size();
        RightClick(Centre(c.item));
        ASSERT_EQ(script.Menus().size(), before + 1);
        const auto& menu = script.Menus().back();
        EXPECT_EQ(menu.owner, frame_.Tree().m_hWnd);
        EXPECT_EQ(Entries(menu), c.entries);
        // Owner-drawn entries still carry their text, which the check after the loop reads.
        for (const auto& item : menu.items) EXPECT_TRUE(item.flags & MF_OWNERDRAW);
        EXPECT_EQ(frame_.Tree().GetSelectedItem(), c.item);
    }
    EXPECT_EQ(script.Menus().back().items[0].text, L"设备配置");
    // Beside every item: no menu, and no current item for a command that arrives later.
    RightClick(CPoint(200, 400));
    EXPECT_EQ(script.Menus().size(), std::size(cases));
    EXPECT_EQ(frame_.Tree().GetCurrentItem(), nullptr);
    // Sends the command directly, as if it came late from a menu: with no current item it must be
    // dropped, not applied to the last device.
    frame_.Tree().SendMessage(WM_COMMAND, ID_TREE_DEVICE_CONFIG, 0);
    Pump();
    EXPECT_TRUE(frame_.Requests().empty());
}

TEST_F(DeviceTreeInputTest, TheMenusCommandsAskTheMainWindowForTheCurrentDevice) {
    struct Case {
        const CIDevice* device;
        UINT command;
        std::string request;
    };
    // A channel is addressed through its server: channel 31 plays back as id 30 with channel 3,
    // and its refresh names 30 as well. A camera uses its own id with channel 0.
    const Case cases[] = {
        {&lobby_, ID_TREE_DEVICE_CONFIG, "config 10"},
        {&lobby_, ID_TREE_REMOTE_CONFIG, "remote 10"},
        {&lobby_, ID_TREE_SD_DOWNLOAD, "download 10"},
        {&lobby_, ID_TREE_PLAYBACK, "playback -Soft-ID=10&CHANNEL=0"},
        {&nvrChannel_, ID_TREE_PLAYBACK, "playback -Soft-ID=30&CHANNEL=3"},
        {&nvrChannel_, ID_TREE_REFRESH_CHANNELS, "resync 30"},
        {&nvr_, ID_TREE_NVR_CONFIG, "nvr config 30"},
        {&dvs_, ID_TREE_DEVICE_CONFIG, "config 40"},
    };
    px::ui_testing::MenuScript script;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        frame_.ClearRequests();
        // The choice is set before the click because the menu opens and returns within it. Once
        // RightClick is done, the request has been recorded.
        script.Pick(c.command);
        RightClick(Centre(Item(c.device)));
        EXPECT_EQ(frame_.Requests(), std::vector<std::string>{c.request});
    }
    // The web page of a DVS channel opens in the browser.
    px::ui_testing::ShellRecorder shell;
    dvsChannel_.SetHost(L"192.168.1.20");
    dvsChannel_.SetHttpPort(2081);  // the RTSP port, 2000 above the web page's
    script.Pick(ID_TREE_WEB_PAGE);
    RightClick(Centre(Item(&dvsChannel_)));
    const auto launches = shell.Launches();
    ASSERT_EQ(launches.size(), 1u);
    // Host and port come from the channel itself: 2081 - 2000 gives 81.
    EXPECT_EQ(launches[0].file, L"http://192.168.1.20:81");
}

TEST_F(DeviceTreeInputTest, TheSortEntriesOrderAnItemsSiblingsByAddressOrName) {
    // Beta gets the gate's address on purpose, to test a tie: the gate was inserted first, so it
    // must stay ahead.
    FakeDevice alpha(60, L"Alpha", nullptr), beta(70, L"Beta", nullptr);
    alpha.SetHost(L"10.0.0.9");
    beta.SetHost(L"10.0.0.10");
    lobby_.SetHost(L"200.0.0.1");
    gate_.SetHost(L"10.0.0.10");
    for (FakeDevice* device : {&alpha, &beta}) {
        devices_[device->GetID()] = device;
        frame_.Tree().AddDevice(device);
    }
    const auto order = [&] {
        std::vector<std::wstring> names;
        const HTREEITEM root = frame_.Tree().GetRootItem();
        for (HTREEITEM child = frame_.Tree().GetChildItem(root); child;
             child = frame_.Tree().GetNextSiblingItem(child))
            names.emplace_back(frame_.Tree().GetItemText(child).GetString());
        return names;
    };
    // The sort works on the siblings of the current item. Clicking the gate picks the cameras
    // under the root; the servers stand outside that branch and do not appear in order().
    LeftClick(&gate_);
    // Equal addresses keep their order; 200.x sorts after 10.x, unlike a signed difference.
    frame_.Tree().SendMessage(WM_COMMAND, ID_TREE_SORT_BY_ADDRESS, 0);
    EXPECT_EQ(order(), (std::vector<std::wstring>{L"Alpha", L"Gate", L"Beta", L"Lobby"}));
    frame_.Tree().SendMessage(WM_COMMAND, ID_TREE_SORT_BY_NAME, 0);
    EXPECT_EQ(order(), (std::vector<std::wstring>{L"Alpha", L"Beta", L"Gate", L"Lobby"}));
    // The map belongs to the fixture and outlives these two locals, so their entries must go
    // before the test returns.
    devices_.erase(60);
    devices_.erase(70);
}

TEST_F(DeviceTreeInputTest, DeviceEventsSetStatesAndImagesOnlyOnChange) {
    struct Case {
        WPARAM event;
        ConnectState state;
        int image;
    };
    // The lobby starts online, so beginning with connecting makes each event a real change of
    // state.
    for (const Case& c : {Case{NET_DEVICE_CONNECTING, kConnecting, liveview::kItemImageConnecting},
                          Case{NET_DEVICE_ONLINE, kOnline, liveview::kItemImageOnline},
                          Case{NET_DEVICE_LOGIN_REFUSED, kLoginFailed, liveview::kItemImageLoginFailed}}) {
        frame_.PostMessage(kDeviceNotifyBase + 10, c.event, 0);
        Pump();
        EXPECT_EQ(lobby_.GetConnectState(), c.state);
        EXPECT_EQ(Image(&lobby_), c.image);
    }
    // A repeated report leaves what the tree shows since.
    frame_.Tree().SetItemImage(Item(&lobby_), 2, 2);
    frame_.PostMessage(kDeviceNotifyBase + 10, NET_DEVICE_LOGIN_REFUSED, 0);
    // Unknown ids and kinds are ignored; a stream event refreshes the caption of the tile.
    frame_.PostMessage(kDeviceNotifyBase + 99, NET_DEVICE_ONLINE, 0);
    frame_.PostMessage(kDeviceNotifyBase + 20, 0x70000 | 0x0C, 0);
    frame_.PostMessage(kDeviceNotifyBase + 20, 0x10000 | 5, 1);
    Pump();
    EXPECT_EQ(Image(&lobby_), 2);
    EXPECT_EQ(gate_.GetConnectState(), kConnecting);
    // Exactly one entry, so of all these messages just the stream event refreshed a title.
    EXPECT_EQ(pane_->titled, std::vector<int>{20});

    // A playing device shows so whatever arrives; once its view stops, its connection state.
    lobby_.view = 0;
    // The cast to CIDevice* comes first so that the number holds the address of that base part,
    // which can differ from the FakeDevice's own.
    frame_.SendMessage(WM_DEVICE_STATE, reinterpret_cast<WPARAM>(static_cast<CIDevice*>(&lobby_)),
                       kDeviceViewStarted);
    EXPECT_EQ(Image(&lobby_), liveview::kItemImagePlaying);
    // The state before was a refused login. The event is recorded although the picture stays at
    // playing, which is why the item shows online, not refused, once the view stops.
    frame_.PostMessage(kDeviceNotifyBase + 10, NET_DEVICE_ONLINE, 0);
    Pump();
    EXPECT_EQ(Image(&lobby_), liveview::kItemImagePlaying);
    lobby_.view = -1;
    frame_.SendMessage(WM_DEVICE_STATE, reinterpret_cast<WPARAM>(static_cast<CIDevice*>(&lobby_)),
                       kDeviceViewStopped);
    EXPECT_EQ(Image(&lobby_), liveview::kItemImageOnline);
}

TEST_F(DeviceTreeInputTest, AReleasedDeviceLeavesTheTreeAndTheWall) {
    DoubleClick(&lobby_);
    liveview::TileWall& wall = *pane_->Wall();
    ASSERT_EQ(wall.Current(wall.TileAt(0)), &lobby_);
    // Makes the lobby the current item, so that its release has one to clear.
    LeftClick(&lobby_);
    frame_.ReleaseDevice(&lobby_);
    EXPECT_EQ(Item(&lobby_), nullptr);
    // A command that comes later finds no current item.
    EXPECT_EQ(frame_.Tree().GetCurrentItem(), nullptr);
    frame_.Tree().SendMessage(WM_COMMAND, ID_TREE_DEVICE_CONFIG, 0);
    EXPECT_TRUE(frame_.Requests().empty());
    EXPECT_EQ(wall.FindTile(&lobby_), -1);
    // The wall also remembers the device a tile showed last; after the release that must not lead
    // back to it either.
    EXPECT_EQ(wall.FindTileByLastDevice(&lobby_), -1);
    EXPECT_EQ(lobby_.view, -1);
}

// Runs with the program's own wall, so everything goes through frame_.Pane(); pane_ is null in
// this fixture.
TEST_F(DeviceTreeBesideTheVideoWallTest, ADoubleClickedCameraShowsInTheWallsFirstTile) {
    CWnd& pane = frame_.Pane().Window();
    EXPECT_TRUE(pane.IsWindowVisible());
    CRect place;
    pane.GetWindowRect(&place);
    frame_.ScreenToClient(&place);
    // The pane begins exactly where the tree ends, so the two neither overlap nor leave a gap.
    EXPECT_EQ(place.left, CLiveViewTestFrame::kTreeWidth);

    DoubleClick(&lobby_);
    liveview::TileWall& wall = *frame_.Pane().Wall();
    EXPECT_EQ(wall.Current(wall.TileAt(0)), &lobby_);
    EXPECT_EQ(lobby_.GetWindowIndex(), 0);
    frame_.ReleaseDevice(&lobby_);
    EXPECT_EQ(wall.FindTile(&lobby_), -1);
}

}  // namespace
