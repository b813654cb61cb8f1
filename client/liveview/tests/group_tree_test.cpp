// The group tree on the headless backend against a small host: devices dropped on groups and
// members (the cap, a device already grouped, tour modes), member drags with the mouse (order,
// other groups, Escape, capture loss, a release off the items), the menus per item and play
// mode with their commands, double clicks, and the property dialog.
#include "group_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/language.h"
#include "drag_block.h"
#include "global_memory.h"
#include "group_model.h"
#include "live_view_host.h"
#include "ostrel_resource.h"
#include "px_mfc_testing/framework_test.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/menu_script.h"
#include "px_ui_testing/message_boxes.h"
#include "suite_common_testing/program_folder.h"
#include "wall_fixture.h"
#include "win_display.h"

namespace {

using liveview::CGroupTree;
using liveview::kGroupMemberLimit;
using liveview::test::FakeDevice;
using px::ui_testing::MenuScript;
using px::ui_testing::MessageBoxScript;

// Stands in for the live view: it hands the tree its devices, groups, play mode and monitor count,
// and writes down each request the tree makes so that a test can compare them afterwards.
class Host : public liveview::IGroupHost {
public:
    // references keeps to devices, so devices must stay declared ahead of it.
    Host() : references(devices) {}
    CRegistryReferences& References() override { return references; }
    const DeviceMap& Devices() const override { return devices; }
    int PlayMode() const override { return playMode; }
    int MonitorCount() const override { return monitors; }
    void OpenGroup(int record) override { opened.push_back(record); }
    void TourToGroup(int record) override { toured.push_back(record); }
    void LogOperation(const CString& type, const CString& detail) override {
        log.emplace_back(type.GetString(), detail.GetString());
    }

    DeviceMap devices;
    CRegistryReferences references;
    // Tests change this and monitors directly. A new play mode counts from the next action,
    // whereas a new monitor count is followed here by a Rebuild.
    int playMode = liveview::kPlayFree;
    int monitors = 1;
    std::vector<int> opened;
    std::vector<int> toured;
    std::vector<std::pair<std::wstring, std::wstring>> log;
};

// Puts the real tree into a plain frame window and drives it in three ways: injected mouse
// messages for drags, the add-device message for drops, and notifications for clicks. The last two
// carry no position, so the helpers place the cursor first.
class GroupTreeTest : public px::mfc::test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Ten cameras, Cam10 to Cam100. Larger ids used in the tests have no device behind them.
        for (int id = 10; id <= 100; id += 10) {
            cameras_.push_back(
                std::make_unique<FakeDevice>(id, (L"Cam" + std::to_wstring(id)).c_str(), nullptr));
            host_.devices[id] = cameras_.back().get();
        }
        // The window is much taller than the rows of one monitor, which leaves empty space at the
        // bottom for releasing a drag off the items.
        ASSERT_TRUE(frame_.CreateEx(0, nullptr, L"frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 700, 0, 0));
        ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_SHOWSELALWAYS,
                                 CRect(0, 0, 300, 700), &frame_, 20003));
    }
    void TearDown() override {
        // The child goes before its parent, and both go before the framework is taken down.
        tree_.DestroyWindow();
        frame_.DestroyWindow();
        FrameworkTest::TearDown();
    }

    GroupInfo& Group(int record) { return host_.references.m_groups[record]; }
    // Assigns the record behind the tree's back and then rebuilds, since the tree does not notice
    // a direct change. Look items up after this call and not before.
    void SetMembers(int record, std::vector<int> members) {
        Group(record).members = std::move(members);
        tree_.Rebuild();
    }
    HTREEITEM GroupItem(int record) {
        // Records run through the monitors one after another: with ten groups each, record 13 is
        // group 3 of monitor 1.
        return tree_.GetGroupItem(record / kGroupsPerMonitor, record % kGroupsPerMonitor);
    }
    // Lists the texts in tree order, which lets a test compare the shown order with the member
    // order.
    std::vector<std::wstring> Children(HTREEITEM parent) {
        std::vector<std::wstring> texts;
        for (HTREEITEM child = tree_.GetChildItem(parent); child; child = tree_.GetNextSiblingItem(child))
            texts.emplace_back(tree_.GetItemText(child).GetString());
        return texts;
    }
    CPoint Centre(HTREEITEM item) {
        // Scroll first, then measure: EnsureVisible can expand the parent and scroll the tree, and
        // a rectangle taken earlier would be out of date.
        tree_.EnsureVisible(item);
        CRect rect;
        // TRUE asks for the rectangle of the text alone, so the centre lies on the label and not
        // on the empty part of the row.
        tree_.GetItemRect(item, &rect, TRUE);
        return rect.CenterPoint();
    }
    // Moves the real cursor, because the add-device message and the click notifications tell the
    // tree nothing about where they happened.
    void PointAt(HTREEITEM item) {
        CPoint point = Centre(item);
        tree_.ClientToScreen(&point);
        ::SetCursorPos(point.x, point.y);
    }
    // Takes client coordinates of the tree. Pump lets the tree handle the message before the test
    // goes on.
    void Mouse(CPoint point, UINT message) {
        px::win::InjectMouse(tree_.m_hWnd, point.x, point.y, message);
        Pump();
    }
    // Presses on the member, drags it past the threshold and onto `target`. Each press is a few
    // pixels right of the last, so two presses never make a double click.
    void DragOnto(HTREEITEM member, HTREEITEM target) {
        // The shift runs through 6, 12, 18, 24, 0 and again, so the presses lie at -9, -3, 3, 9
        // and -15 pixels from the centre.
        pressShift_ = (pressShift_ + 6) % 30;
        const CPoint from = Centre(member) + CPoint(pressShift_ - 15, 0);
        Mouse(from, WM_LBUTTONDOWN);
        // The drag begins on this first move; the second move then takes it to the target. The
        // button is still down on return, so the caller decides how the drag ends.
        Mouse(from + CPoint(0, 12), WM_MOUSEMOVE);
        // A failed ASSERT here leaves just this helper, and the calling test carries on.
        ASSERT_TRUE(tree_.IsDragging());
        Mouse(Centre(target), WM_MOUSEMOVE);
    }
    void Drop(int deviceId, HTREEITEM target) {
        PointAt(target);
        // The message carries the device id and no target; the item is the one under the cursor.
        tree_.SendMessage(liveview::WM_GROUPTREE_ADD_DEVICE, deviceId, 0);
        Pump();
    }
    void Notify(UINT code, HTREEITEM item) {
        PointAt(item);
        NMHDR header{tree_.m_hWnd, 20003, code};
        // Sent to the parent, as the control itself would do, and reflected by MFC back to the
        // tree. SendMessage returns after handling, so the header may live on the stack.
        frame_.SendMessage(WM_NOTIFY, 20003, reinterpret_cast<LPARAM>(&header));
        Pump();
    }
    int pressShift_ = 0;
    // Counts the members in the record, not the items in the tree.
    int SavedWithCount(int record) { return static_cast<int>(Group(record).members.size()); }

    client::test::ProgramFolder folder_;
    Host host_;
    std::vector<std::unique_ptr<FakeDevice>> cameras_;
    CWnd frame_;
    // Declared last because it holds a pointer to host_: it is destroyed first, while the host
    // still exists.
    CGroupTree tree_{&host_};
};

TEST_F(GroupTreeTest, BuildsMonitorsGroupsAndMembersAndKeepsInStepWithTheRegistry) {
    wcscpy(Group(2).GroupName, L"Hall");
    // 999 has no device. It still counts in the caption and keeps an item with an empty text, so
    // items and member positions stay in step.
    SetMembers(2, {10, 20, 999});
    const HTREEITEM monitor = tree_.GetRootItem();
    EXPECT_EQ(tree_.GetItemText(monitor), CString(L"视频监控"));
    EXPECT_EQ(tree_.GetNextSiblingItem(monitor), nullptr);
    EXPECT_EQ(Children(monitor).size(), 10u);
    EXPECT_EQ(tree_.GetItemText(GroupItem(2)), CString(L"Hall [3]"));
    EXPECT_EQ(Children(GroupItem(2)), (std::vector<std::wstring>{L"Cam10", L"Cam20", L""}));

    host_.monitors = 2;
    tree_.Rebuild();
    // The monitor's text gets a number once there is more than one monitor.
    EXPECT_EQ(tree_.GetItemText(tree_.GetRootItem()), CString(L"视频监控-1"));
    EXPECT_EQ(tree_.GetItemText(tree_.GetNextSiblingItem(tree_.GetRootItem())), CString(L"视频监控-2"));

    // The registry lets a deleted device go: the item goes, the rest are renumbered.
    host_.references.SetGroupTree(&tree_);
    // Works on the registry alone; the tree follows because it was registered with SetGroupTree
    // just before.
    EXPECT_TRUE(host_.references.RemoveDeviceFromGroups(10));
    EXPECT_EQ(Children(GroupItem(2)), (std::vector<std::wstring>{L"Cam20", L""}));
    // The item for 999 moved from position 2 to 1 when 10 went. Its item data must follow, as
    // later drags and removals find the member by it.
    EXPECT_EQ(tree_.GetItemData(tree_.FindMemberItem(2, 1)), 1u);
    EXPECT_EQ(tree_.GetItemText(GroupItem(2)), CString(L"Hall [2]"));
    // Unregistered again so that the registry does not go on calling this tree.
    host_.references.SetGroupTree(nullptr);
    EXPECT_EQ(tree_.GetGroupItem(0, -1), nullptr);
    // Two monitors are shown, so index 2 is one too many. Lookups outside the range give null and
    // do not fail.
    EXPECT_EQ(tree_.GetGroupItem(2, 0), nullptr);
    EXPECT_EQ(tree_.FindMemberItem(2, 5), nullptr);
}

TEST_F(GroupTreeTest, DroppedDevicesJoinTheGroupOrFollowTheMemberTheyLandOn) {
    SetMembers(1, {10, 20});
    Drop(30, GroupItem(1));
    // 30 was appended through the group item, giving 10, 20, 30. Dropping 40 on position 0 then
    // puts it right behind Cam10.
    Drop(40, tree_.FindMemberItem(1, 0));
    Drop(50, tree_.GetRootItem());  // a monitor takes nothing
    EXPECT_EQ(Group(1).members, (std::vector<int>{10, 40, 20, 30}));
    EXPECT_EQ(Children(GroupItem(1)), (std::vector<std::wstring>{L"Cam10", L"Cam40", L"Cam20", L"Cam30"}));
    // The insertion in the middle shifted the later members, so their item data must have been
    // renumbered.
    for (int position = 0; position < 4; ++position)
        EXPECT_EQ(tree_.GetItemData(tree_.FindMemberItem(1, position)), static_cast<DWORD_PTR>(position));
    // The group has no name, so the caption starts with the blank that would separate name and
    // count.
    EXPECT_EQ(tree_.GetItemText(GroupItem(1)), CString(L" [4]"));

    // Tours take no drops; unknown ids do nothing.
    for (const int mode : {liveview::kPlayTourGroups, liveview::kPlayTourInGroup}) {
        // Cam60 is known and in no group, and the group has room, so the tour is the one reason
        // left for refusing it.
        host_.playMode = mode;
        Drop(60, GroupItem(1));
    }
    host_.playMode = liveview::kPlayFree;
    // Back in free play, so this drop is ignored because of the unknown id and not because of the
    // mode.
    Drop(12345, GroupItem(1));
    EXPECT_EQ(Group(1).members.size(), 4u);
}

TEST_F(GroupTreeTest, AGroupTakesSeventyTwoMembersAndAGroupedDeviceIsRefused) {
    std::vector<int> members;
    // 71 ids, one short of the cap.
    for (int id = 1000; id < 1000 + kGroupMemberLimit - 1; ++id) members.push_back(id);
    SetMembers(4, members);
    // The last free place is filled through a member, not the group item: 10 lands behind position
    // 3, at position 4.
    Drop(10, tree_.FindMemberItem(4, 3));
    EXPECT_EQ(SavedWithCount(4), kGroupMemberLimit);
    {
        MessageBoxScript boxes;
        // Two answers, since the drop on the group and the drop on a member check the cap
        // separately and give the same text.
        boxes.Answer(L"分组已满", IDOK).Answer(L"分组已满", IDOK);
        Drop(20, GroupItem(4));
        Drop(20, tree_.FindMemberItem(4, 0));
    }
    EXPECT_EQ(SavedWithCount(4), kGroupMemberLimit);
    // 4 << 8 | 4 is 1028: record 4, position 4.
    EXPECT_EQ(host_.references.FindDeviceGroup(10), 4 << 8 | 4);

    // The refusal below names the group, so it needs a name to show. The Rebuild brings the
    // caption up to date.
    wcscpy(Group(4).GroupName, L"Yard");
    tree_.Rebuild();
    {
        MessageBoxScript boxes;
        // The text names the place as monitor:group, and the device stays where it was.
        boxes.Answer(L"设备已经在分组 视频监控:Yard 中", IDOK);
        Drop(10, GroupItem(0));
    }
    EXPECT_EQ(host_.references.FindDeviceGroup(10), 4 << 8 | 4);
}

// With one monitor shown, record 13 is out of the user's sight. Refusing the drop would point to a
// group that cannot be seen, so the device is moved.
TEST_F(GroupTreeTest, ADeviceInAGroupOfAMonitorNotShownMovesToTheDrop) {
    Group(13).members = {20};
    Group(13).Is_Patrol = 1;
    tree_.Rebuild();
    Drop(20, GroupItem(0));
    EXPECT_TRUE(Group(13).members.empty());
    // The move emptied the hidden group, so its tour ends as with any other removal.
    EXPECT_EQ(Group(13).Is_Patrol, 0);
    EXPECT_EQ(Group(0).members, (std::vector<int>{20}));
}

TEST_F(GroupTreeTest, TheDropTargetAnswersCopyOrMoveAndAddsTheBlocksDevice) {
    // Here for its Rebuild, so that there is a group item to drop on.
    SetMembers(0, {});
    liveview::CGroupTreeDrop target(&tree_);
    // The effect follows the key state: copy with Ctrl held, move without it.
    EXPECT_EQ(target.OnDragEnter(&tree_, nullptr, MK_CONTROL, CPoint()), DROPEFFECT_COPY);
    EXPECT_EQ(target.OnDragOver(&tree_, nullptr, 0, CPoint()), DROPEFFECT_MOVE);
    const auto block = liveview::EncodeDragBlock(30);
    // Sized from the encoded block, which is then copied in whole. The memory belongs to the test
    // and is freed at its end.
    const HGLOBAL memory = ::GlobalAlloc(GMEM_FIXED, block.size());
    std::copy(block.begin(), block.end(), static_cast<uint8_t*>(::GlobalLock(memory)));
    ::GlobalUnlock(memory);
    const px::win::DragData data{{CF_TEXT, memory}};
    COleDataObject object(&data);
    PointAt(GroupItem(0));
    // The point passed is (0, 0), yet the device lands in group 0: the target goes by the cursor
    // placed just before.
    EXPECT_TRUE(target.OnDrop(&tree_, &object, DROPEFFECT_COPY, CPoint()));
    EXPECT_EQ(Group(0).members, (std::vector<int>{30}));
    // Without the expected data OnDrop reports false, so the source learns that nothing was taken.
    const px::win::DragData none;
    COleDataObject empty(&none);
    EXPECT_FALSE(target.OnDrop(&tree_, &empty, DROPEFFECT_COPY, CPoint()));
    ::GlobalFree(memory);
}

TEST_F(GroupTreeTest, DraggedMembersLandJustAfterTheDropItem) {
    struct Case {
        int fromRecord;
        int from;
        int toRecord;
        int onto;  // -1: the group item
        // The members expected afterwards in record 0, and below it those of record 1.
        std::vector<int> first;
        std::vector<int> second;
    };
    // A member dragged onto a group item goes to the front, as 30 does in the fourth case. A
    // device dropped there by message is appended instead.
    const Case cases[] = {
        {0, 0, 0, 2, {20, 30, 10, 40}, {50, 60}},  {0, 3, 0, 0, {10, 40, 20, 30}, {50, 60}},
        {0, 1, 0, 0, {10, 20, 30, 40}, {50, 60}},  // onto the member before it
        {0, 2, 0, -1, {30, 10, 20, 40}, {50, 60}}, {0, 0, 1, 0, {20, 30, 40}, {50, 10, 60}},
        {1, 1, 0, -1, {60, 10, 20, 30, 40}, {50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.fromRecord << ":" << c.from << " onto " << c.toRecord << ":" << c.onto);
        // Written without a rebuild, as SetMembers on the next line rebuilds the tree for both
        // records.
        Group(0).members = {10, 20, 30, 40};
        SetMembers(1, {50, 60});
        // Both groups are opened before the drag, so that Centre does not expand one and shift the
        // rows while the button is down.
        tree_.Expand(GroupItem(0), TVE_EXPAND);
        tree_.Expand(GroupItem(1), TVE_EXPAND);
        // Looked up after the rebuild above, so the handle belongs to the current items.
        const HTREEITEM target =
            c.onto < 0 ? GroupItem(c.toRecord) : tree_.FindMemberItem(c.toRecord, c.onto);
        DragOnto(tree_.FindMemberItem(c.fromRecord, c.from), target);
        EXPECT_EQ(tree_.DropItem(), target);
        Mouse(Centre(target), WM_LBUTTONUP);
        EXPECT_FALSE(tree_.IsDragging());
        // The tree must let go of the mouse, or the next click anywhere would still go to it.
        EXPECT_EQ(::GetCapture(), HWND{0});
        EXPECT_EQ(Group(0).members, c.first);
        EXPECT_EQ(Group(1).members, c.second);
        EXPECT_EQ(Children(GroupItem(0)).size(), c.first.size());
        // Checks the items too and not just the records, since the two are changed separately.
        EXPECT_EQ(tree_.GetItemText(tree_.FindMemberItem(0, 0)),
                  CString((L"Cam" + std::to_wstring(c.first[0])).c_str()));
    }
}

TEST_F(GroupTreeTest, DragsEndWithoutAChangeOnEscapeCaptureLossOrAReleaseOffTheItems) {
    const std::vector<int> order{10, 20, 30};
    SetMembers(0, order);
    tree_.Expand(GroupItem(0), TVE_EXPAND);

    DragOnto(tree_.FindMemberItem(0, 0), tree_.FindMemberItem(0, 2));
    px::win::InjectKey(VK_ESCAPE, true);
    Pump();
    EXPECT_FALSE(tree_.IsDragging());
    EXPECT_EQ(::GetCapture(), HWND{0});
    // The button is still down after Escape. Its release must not be taken for a drop.
    Mouse(Centre(tree_.FindMemberItem(0, 2)), WM_LBUTTONUP);
    EXPECT_EQ(Group(0).members, order);

    DragOnto(tree_.FindMemberItem(0, 0), tree_.FindMemberItem(0, 2));
    // Another window taking the capture ends the drag, as a box popping up would. No button
    // message tells the tree about it.
    frame_.SetCapture();
    Pump();
    EXPECT_FALSE(tree_.IsDragging());
    ::ReleaseCapture();
    Mouse(Centre(tree_.FindMemberItem(0, 2)), WM_LBUTTONUP);
    EXPECT_EQ(Group(0).members, order);

    // The last item under the pointer is forgotten once the pointer leaves the items.
    DragOnto(tree_.FindMemberItem(0, 0), tree_.FindMemberItem(0, 2));
    // One monitor, ten groups and three members end well above y 690, so this point has no item
    // under it.
    Mouse(CPoint(150, 690), WM_MOUSEMOVE);
    EXPECT_EQ(tree_.DropItem(), nullptr);
    Mouse(CPoint(150, 690), WM_LBUTTONUP);
    EXPECT_EQ(Group(0).members, order);

    // The dragged device deleted during the drag: the drop finds nothing to move.
    DragOnto(tree_.FindMemberItem(0, 0), tree_.FindMemberItem(0, 2));
    // Registered for this part, so that removing the device also takes its item out of the tree in
    // the middle of the drag.
    host_.references.SetGroupTree(&tree_);
    host_.references.RemoveDeviceFromGroups(10);
    Mouse(Centre(tree_.FindMemberItem(0, 1)), WM_MOUSEMOVE);
    Mouse(Centre(tree_.FindMemberItem(0, 1)), WM_LBUTTONUP);
    // Just the registry's removal shows. Position 0 now belongs to 20, which a drop that trusted
    // the old position would have moved.
    EXPECT_EQ(Group(0).members, (std::vector<int>{20, 30}));
    host_.references.SetGroupTree(nullptr);

    // No drags in a tour.
    host_.playMode = liveview::kPlayTourInGroup;
    // The press and move are written out because DragOnto expects a drag to begin.
    const CPoint from = Centre(tree_.FindMemberItem(0, 0));
    Mouse(from, WM_LBUTTONDOWN);
    Mouse(from + CPoint(0, 12), WM_MOUSEMOVE);
    EXPECT_FALSE(tree_.IsDragging());
    Mouse(from + CPoint(0, 12), WM_LBUTTONUP);
}

TEST_F(GroupTreeTest, MenusFollowTheItemAndThePlayMode) {
    SetMembers(0, {10});
    struct Case {
        int playMode;
        bool onMember;
        // Both lists together must name the whole menu, as the item count is compared with their
        // sum.
        std::vector<UINT> enabled;  // empty: no menu
        std::vector<UINT> greyed;
    };
    const Case cases[] = {
        {liveview::kPlayFree,
         false,
         {ID_GROUP_OPEN, ID_GROUP_REMOVE_ALL, ID_GROUP_PROPERTIES},
         {ID_GROUP_TOUR_TO}},
        {liveview::kPlayTourGroups,
         false,
         {ID_GROUP_TOUR_TO},
         {ID_GROUP_OPEN, ID_GROUP_REMOVE_ALL, ID_GROUP_PROPERTIES}},
        {liveview::kPlayTourInGroup,
         false,
         {ID_GROUP_TOUR_TO},
         {ID_GROUP_OPEN, ID_GROUP_REMOVE_ALL, ID_GROUP_PROPERTIES}},
        {liveview::kPlayFree, true, {ID_GROUP_REMOVE_MEMBER}, {}},
        {liveview::kPlayTourGroups, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.playMode << (c.onMember ? " member" : " group"));
        host_.playMode = c.playMode;
        MenuScript menus;
        // The script gets an answer just when a menu is expected. The menu is cancelled, so no
        // command runs and each case starts from the same group.
        if (!c.enabled.empty()) menus.Cancel();
        Notify(NM_RCLICK, c.onMember ? tree_.FindMemberItem(0, 0) : GroupItem(0));
        // An ASSERT, because the code below reads the first recorded menu.
        ASSERT_EQ(menus.Menus().size(), c.enabled.empty() ? 0u : 1u);
        if (c.enabled.empty()) continue;
        for (const auto& item : menus.Menus()[0].items) {
            const bool greyed = (item.flags & MF_GRAYED) != 0;
            if (std::count(c.enabled.begin(), c.enabled.end(), item.id)) {
                EXPECT_FALSE(greyed) << item.id;
            }
            if (std::count(c.greyed.begin(), c.greyed.end(), item.id)) {
                EXPECT_TRUE(greyed) << item.id;
            }
        }
        // Catches an entry that neither list names, which the loop above would pass over.
        EXPECT_EQ(menus.Menus()[0].items.size(), c.enabled.size() + c.greyed.size());
    }
    host_.playMode = liveview::kPlayFree;
    MenuScript none;
    Notify(NM_RCLICK, tree_.GetRootItem());  // a monitor has no menu
}

TEST_F(GroupTreeTest, CommandsRemoveOpenAndTourAfterTheirQuestions) {
    SetMembers(3, {10, 20, 30});
    Group(3).Is_Patrol = 1;
    {
        MenuScript menus;
        MessageBoxScript boxes;
        menus.Pick(ID_GROUP_REMOVE_MEMBER).Pick(ID_GROUP_REMOVE_MEMBER);
        // The first answer declines, so the member has to survive the first round; the second
        // confirms the same removal.
        boxes.Answer(L"确定移除设备吗?", IDCANCEL).Answer(L"确定移除设备吗?", IDOK);
        Notify(NM_RCLICK, tree_.FindMemberItem(3, 1));
        EXPECT_EQ(Group(3).members.size(), 3u);
        // Looked up again instead of keeping the earlier handle. Position 1 is still Cam20 because
        // the first removal was cancelled.
        Notify(NM_RCLICK, tree_.FindMemberItem(3, 1));
        EXPECT_EQ(boxes.Boxes().back().caption, L"警告");
    }
    EXPECT_EQ(Group(3).members, (std::vector<int>{10, 30}));
    EXPECT_EQ(Children(GroupItem(3)), (std::vector<std::wstring>{L"Cam10", L"Cam30"}));
    // Cam30 moved up from position 2, and its item data with it.
    EXPECT_EQ(tree_.GetItemData(tree_.FindMemberItem(3, 1)), 1u);
    {
        MenuScript menus;
        menus.Pick(ID_GROUP_OPEN);
        Notify(NM_RCLICK, GroupItem(3));
    }
    EXPECT_EQ(host_.opened, (std::vector<int>{3}));
    // The tree remembers the group it opened, apart from telling the host.
    EXPECT_EQ(tree_.OpenedGroup(), GroupItem(3));
    {
        MenuScript menus;
        MessageBoxScript boxes;
        menus.Pick(ID_GROUP_REMOVE_ALL);
        boxes.Answer(L"确定移除所有设备吗", IDOK);
        Notify(NM_RCLICK, GroupItem(3));
    }
    EXPECT_TRUE(Group(3).members.empty());
    // Emptying the group ends the tour that was switched on at the start.
    EXPECT_EQ(Group(3).Is_Patrol, 0);
    EXPECT_EQ(tree_.GetChildItem(GroupItem(3)), nullptr);
    EXPECT_EQ(tree_.GetItemText(GroupItem(3)), CString(L" [0]"));

    // The tour command is greyed in free play, so the mode has to change first.
    host_.playMode = liveview::kPlayTourGroups;
    {
        MenuScript menus;
        menus.Pick(ID_GROUP_TOUR_TO);
        Notify(NM_RCLICK, GroupItem(5));
    }
    // Group 5 has no members, and the menu command still reaches the host.
    EXPECT_EQ(host_.toured, (std::vector<int>{5}));
}

TEST_F(GroupTreeTest, DoubleClicksOpenGroupsWithMembersAndOnlyExpandMonitors) {
    SetMembers(2, {10});
    const HTREEITEM monitor = tree_.GetRootItem();
    // A real double click on the monitor's label collapses it and opens nothing.
    const CPoint point = Centre(monitor);
    // Both presses fall on the same point, so the second counts as a double click. DragOnto shifts
    // its presses to avoid this very effect.
    for (const UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP})
        Mouse(point, message);
    EXPECT_EQ(tree_.GetItemState(monitor, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
    EXPECT_TRUE(host_.opened.empty());
    // Opened again so that the groups below are back in view.
    tree_.Expand(monitor, TVE_EXPAND);

    // An empty group is not opened, so record 1 must be missing from both lists at the end.
    Notify(NM_DBLCLK, GroupItem(1));  // no members
    Notify(NM_DBLCLK, GroupItem(2));
    host_.playMode = liveview::kPlayTourGroups;
    // The same double click in a tour goes to TourToGroup. opened still holds a single 2, so it
    // does not open the group as well.
    Notify(NM_DBLCLK, GroupItem(2));
    EXPECT_EQ(host_.opened, (std::vector<int>{2}));
    EXPECT_EQ(host_.toured, (std::vector<int>{2}));
}

TEST_F(GroupTreeTest, PropertiesChangeTheGroupAndAreLogged) {
    SetMembers(6, {10});
    // These two values must turn up in the dialog's fields, which shows that it starts from the
    // group and not from defaults.
    Group(6).Layout = 16;
    Group(6).PatrolDelay = 20;
    px::ui_testing::DialogDriver driver;
    driver.OnDialogShown(IDD_GROUP_PROPERTY, [](px::ui_testing::DialogActions& dialog) {
        EXPECT_EQ(dialog.Text(IDC_GROUP_DWELL), L"20");
        EXPECT_EQ(dialog.Text(IDC_GROUP_LAYOUT), L"16");
        // The group has one member; for a group without members this option is disabled.
        EXPECT_TRUE(dialog.IsEnabled(IDC_GROUP_TOUR_GROUPS));
        // The blanks around the name are cut off before it is stored, as the comparisons below
        // expect.
        dialog.SetText(IDC_GROUP_NAME, L"  Front door  ");
        dialog.SetText(IDC_GROUP_DWELL, L"45");
        dialog.SelectComboItem(IDC_GROUP_LAYOUT, L"4");
        dialog.SetCheck(IDC_GROUP_TOUR_GROUPS, true);
        dialog.SetCheck(IDC_GROUP_TOUR_MEMBERS, true);  // turns the other option off
        EXPECT_FALSE(dialog.IsChecked(IDC_GROUP_TOUR_GROUPS));
        dialog.Click(IDOK);
    });
    MenuScript menus;
    menus.Pick(ID_GROUP_PROPERTIES);
    // Returns after the menu pick and the modal dialog are both through, so the driver and the
    // menu script must be ready before it.
    Notify(NM_RCLICK, GroupItem(6));
    const GroupInfo& group = Group(6);
    EXPECT_STREQ(group.GroupName, L"Front door");
    EXPECT_EQ(group.PatrolDelay, 45);
    EXPECT_EQ(group.Layout, 4);
    // The two tour options exclude each other and are stored apart: the tour between groups here,
    // the tour within the group in Field6.
    EXPECT_EQ(group.Is_Patrol, 0);
    EXPECT_EQ(group.Field6, 1);
    EXPECT_EQ(tree_.GetItemText(GroupItem(6)), CString(L"Front door [1]"));
    ASSERT_EQ(host_.log.size(), 1u);
    EXPECT_EQ(host_.log[0].first, L"修改 ");
    // The entry quotes the name as stored after the change, without the blanks.
    EXPECT_EQ(host_.log[0].second, L"修改  分组  \"Front door\"");
}

}  // namespace
