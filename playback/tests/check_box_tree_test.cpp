// The query panel's device tree and channel picker, clicked as the operator clicks them.
#include <gtest/gtest.h>

#include "brindle_resource.h"
#include "check_box_tree.h"
#include "nvr_channel_dlg.h"
#include "playback_fixture.h"

namespace {

using playback::test::PlaybackTest;
using playback::test::Received;

// The tree is created as a child of host_, so the base SetUp has to open the host first, and the
// WM_TREE_CHECK messages the tests count are those host_ records. Both nodes sit at the top level.
class CheckBoxTreeTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 310, 410), &host_, 1075));
        tree_.LoadImages();
        tree_.SetItemHeight(20);
        a_ = tree_.AddNode(L"Door", 10);
        b_ = tree_.AddNode(L"Garage", 20);
        Pump();
    }
    // A click in an item's row, `x` pixels from its start, a second before the next.
    void ClickItem(HTREEITEM item, int x) {
        // FALSE asks for the whole row, not just the label, so `x` counts from the row's left
        // edge: the tests use 5 to hit the check box and 40 to land beside it.
        CRect row;
        ASSERT_TRUE(tree_.GetItemRect(item, &row, FALSE));
        Click(tree_.m_hWnd, row.left + x, row.CenterPoint().y);
        Advance(1000);  // the next click is no double click
    }
    // The node is dereferenced unchecked, so pass only items made by AddNode, not ones from a bare
    // InsertItem.
    bool Checked(HTREEITEM item) const { return tree_.NodeOf(item)->checked; }

    CCheckBoxTree tree_;
    HTREEITEM a_ = 0;
    HTREEITEM b_ = 0;
};

TEST_F(CheckBoxTreeTest, OneDeviceIsCheckedAtATimeAndEachCheckClickIsReported) {
    ClickItem(a_, 5);
    ClickItem(b_, 5);
    EXPECT_FALSE(Checked(a_));
    EXPECT_TRUE(Checked(b_));
    // The click changes no state but is still reported, which is why b_ appears twice in the
    // messages below.
    ClickItem(b_, 5);
    EXPECT_TRUE(Checked(b_)) << "a checked node stays checked";
    const auto posted = host_.Of(WM_TREE_CHECK);
    EXPECT_EQ(posted, (std::vector<Received>{{WM_TREE_CHECK, 0, reinterpret_cast<LPARAM>(a_)},
                                             {WM_TREE_CHECK, 0, reinterpret_cast<LPARAM>(b_)},
                                             {WM_TREE_CHECK, 0, reinterpret_cast<LPARAM>(b_)}}));
    EXPECT_EQ(tree_.CurrentItem(), b_);

    std::vector<int> ids;
    std::vector<CString> texts;
    int count = 0;
    // The 0 is the return value; the number of checked nodes comes back through `count`, 1 here.
    EXPECT_EQ(tree_.GetChecked(ids, texts, count), 0) << "top-level nodes have no parent";
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ids, std::vector<int>{20});
    EXPECT_EQ(texts, std::vector<CString>{L"Garage"});
    EXPECT_EQ(tree_.FindNodeId(a_), 10);
}

TEST_F(CheckBoxTreeTest, ClicksBesideTheCheckBoxAndOnGroupsCheckNothing) {
    const HTREEITEM group = tree_.AddNode(L"Group", 30);
    // A child makes the node a group. It comes from InsertItem, as does the plain item, so neither
    // has a node behind it.
    tree_.InsertItem(L"Member", group);
    const HTREEITEM plain = tree_.InsertItem(L"Plain");
    Pump();
    ClickItem(a_, 40);
    ClickItem(group, 40);
    EXPECT_TRUE(host_.Of(WM_TREE_CHECK).empty());
    EXPECT_FALSE(Checked(a_));
    EXPECT_TRUE(tree_.GetItemState(group, TVIS_EXPANDED) & TVIS_EXPANDED) << "a group's text expands it";
    EXPECT_EQ(tree_.CurrentItem(), group);
    ClickItem(group, 40);
    EXPECT_FALSE(tree_.GetItemState(group, TVIS_EXPANDED) & TVIS_EXPANDED) << "and collapses it again";
    ClickItem(plain, 5);
    EXPECT_TRUE(host_.Of(WM_TREE_CHECK).empty()) << "an item without a node is left to the tree";
    EXPECT_EQ(tree_.CurrentItem(), group);
    EXPECT_EQ(tree_.FindNodeId(plain), 0) << "no node of the list";

    std::vector<int> ids;
    std::vector<CString> texts;
    int count = 0;
    EXPECT_EQ(tree_.GetChecked(ids, texts, count), 0);
    EXPECT_EQ(count, 0);
    tree_.Uncheck(a_);
    // a_ was not checked at any point in this test, so LastCheckedItem returning an item does not
    // mean that its box is or was ticked.
    EXPECT_EQ(tree_.LastCheckedItem(), a_);
    tree_.Clear();
    EXPECT_EQ(tree_.GetCount(), 0u);
    // The handle is stale after Clear; looking it up has to give 0, as for an item without a node.
    EXPECT_EQ(tree_.FindNodeId(a_), 0);
}

TEST_F(CheckBoxTreeTest, RowsShowTheirCheckBoxes) {
    ClickItem(b_, 5);
    // The checked box's blue mark, and the unchecked box's white inside (the tree's window
    // coordinates are its client's moved by its border).
    const auto pixel = [&](HTREEITEM item, int x, int y) {
        CRect row;
        tree_.GetItemRect(item, &row, FALSE);
        // Centres the 16 pixel box in its row: with rows of 20 it starts 2 below the row's top, so
        // y = 10 reads window line row.top + 2 + 10 + 1.
        const int top = row.top + (row.Height() - 16) / 2;
        return px::ui_testing::WindowPixel(tree_.m_hWnd, row.left + x + 1, top + y + 1);
    };
    EXPECT_EQ(pixel(b_, 7, 10), RGB(13, 120, 210));
    EXPECT_EQ(pixel(a_, 7, 10), RGB(255, 255, 255));
}

class ChannelPickerTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        dialog_.Open(std::make_unique<CNVRChannelDlg>(), &host_);
        dialog_->ShowWindow(SW_SHOW);
    }
    // Relies on consecutive control ids: channel 5 is IDC_CHANNEL_1 + 4.
    void Tick(int channel) { dialog_.Click(IDC_CHANNEL_1 + channel - 1); }
    // Reads the boxes themselves, not the dialog's `channels`, and returns channel numbers from 1.
    std::vector<int> Ticked() const {
        std::vector<int> ticked;
        for (int i = 0; i < CNVRChannelDlg::kChannels; ++i)
            if (dialog_->IsDlgButtonChecked(IDC_CHANNEL_1 + i)) ticked.push_back(i + 1);
        return ticked;
    }
    px::mfc::test::ModelessDialog<CNVRChannelDlg> dialog_;
};

TEST_F(ChannelPickerTest, AtMostFourChannelsAreTicked) {
    EXPECT_EQ(dialog_.Actions().Text(IDC_CHANNEL_1 + 11), L"12");
    // The fifth tick comes when four are set, so its box must end up clear.
    for (int channel : {1, 2, 3, 4, 5}) Tick(channel);
    EXPECT_EQ(Ticked(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(dialog_->tickedCount, 4);
    // Unticking 2 brings the count to three, which leaves room for 5.
    Tick(2);
    Tick(5);
    EXPECT_EQ(Ticked(), (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(dialog_->tickedCount, 4);
    // `channels` is indexed from 0: [4] is channel 5 and [1] is channel 2.
    EXPECT_TRUE(dialog_->channels[4]);
    EXPECT_FALSE(dialog_->channels[1]);
}

}  // namespace
