// A device dragged from a tree in one top-level window to a tile in another, as the programs do
// it: the tree offers a block carrying the device's id on its begin-drag notification, the
// tile's drop target answers copy, move or none and reads the id on the drop. Input comes in
// steps from a thread timer on the virtual clock, so each step comes after the drag loop took
// everything the one before caused.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>

#include "afxwin.h"
#include "global_memory.h"
#include "px_mfc_testing/advancing_clock.h"
#include "px_mfc_testing/framework_test.h"

namespace px::mfc::test {
namespace {

std::deque<std::function<void()>>& Steps() {
    static std::deque<std::function<void()>> steps;
    return steps;
}

void RunStep(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(0, id);
    if (Steps().empty()) return;
    auto step = std::move(Steps().front());
    Steps().pop_front();
    if (!Steps().empty()) ::SetTimer(0, 0, 10, RunStep);
    step();
}

constexpr BYTE kMarker = 0xF8;

// The source: on the begin-drag notification it offers the item's device id (never an address)
// behind the two marker bytes, copy only.
class CDeviceTree : public CTreeCtrl {
public:
    HGLOBAL offered = 0;
    DROPEFFECT result = 0xFF;

    afx_msg void OnBeginDrag(NMHDR* header, LRESULT* answer) {
        const auto* info = reinterpret_cast<const NMTREEVIEW*>(header);
        const auto id = static_cast<uint32_t>(GetItemData(info->itemNew.hItem));
        offered = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 6);
        auto* block = static_cast<BYTE*>(GlobalLock(offered));
        block[0] = block[1] = kMarker;
        std::memcpy(block + 2, &id, 4);
        auto* source = new COleDataSource;
        source->CacheGlobalData(CF_TEXT, offered);
        result = source->DoDragDrop(DROPEFFECT_COPY);
        source->InternalRelease();
        *answer = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDeviceTree, CTreeCtrl)
ON_NOTIFY_REFLECT(TVN_BEGINDRAG, &CDeviceTree::OnBeginDrag)
END_MESSAGE_MAP()

// The target: a fixed answer while hovering; on the drop it reads the id from a copy of the block.
class CTileDropTarget : public COleDropTarget {
public:
    DROPEFFECT answer = DROPEFFECT_COPY;

    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* data, DWORD keys, CPoint point) override {
        Calls().Add("enter", Name(pWnd), point.x, point.y, (keys & MK_LBUTTON) ? "L" : "-");
        return data->IsDataAvailable(CF_TEXT) ? answer : DROPEFFECT_NONE;
    }
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* data, DWORD, CPoint point) override {
        Calls().Add("over", Name(pWnd), point.x, point.y);
        return data->IsDataAvailable(CF_TEXT) ? answer : DROPEFFECT_NONE;
    }
    void OnDragLeave(CWnd* pWnd) override { Calls().Add("leave", Name(pWnd)); }
    BOOL OnDrop(CWnd* pWnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override {
        EXPECT_FALSE(data->IsDataAvailable(2));
        EXPECT_EQ(data->GetGlobalData(2), HGLOBAL(0));
        HGLOBAL copy = data->GetGlobalData(CF_TEXT);
        if (!copy || GlobalSize(copy) != 6) return FALSE;
        const auto* block = static_cast<const BYTE*>(GlobalLock(copy));
        uint32_t id = 0;
        std::memcpy(&id, block + 2, 4);
        const bool marked = block[0] == kMarker && block[1] == kMarker;
        GlobalFree(copy);
        Calls().Add("drop", Name(pWnd), point.x, point.y, effect, marked ? id : 0);
        return marked;
    }

    HWND tile = 0;

private:
    std::string Name(CWnd* pWnd) const { return pWnd && pWnd->m_hWnd == tile ? "tile" : "?"; }
};

class DragDropTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(AfxOleInit());
        ASSERT_TRUE(devices_.CreateEx(0, nullptr, L"Devices", WS_POPUP | WS_VISIBLE, 0, 0, 250, 300, 0, 0));
        ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT,
                                 CRect(0, 0, 250, 300), &devices_, 1));
        tree_.SetItemHeight(20);
        const HTREEITEM root = tree_.InsertItem(L"Cameras");
        door_ = tree_.InsertItem(L"Door", 0, 0, root);
        tree_.SetItemData(door_, 42);
        tree_.Expand(root, TVE_EXPAND);
        ASSERT_TRUE(wall_.CreateEx(0, nullptr, L"Wall", WS_POPUP | WS_VISIBLE, 400, 0, 400, 300, 0, 0));
        ASSERT_TRUE(
            tile_.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(100, 100, 300, 250), &wall_, 2));
        target_.tile = tile_.m_hWnd;
        ASSERT_TRUE(target_.Register(&tile_));
        Pump();
    }
    void TearDown() override {
        target_.Revoke();
        wall_.DestroyWindow();
        devices_.DestroyWindow();
        FrameworkTest::TearDown();
    }

    // Presses on the door's label and moves away far enough to start the drag; the steps run in
    // the drag loop.
    void Drag(std::vector<std::function<void()>> steps) {
        Calls().Clear();
        CRect label;
        ASSERT_TRUE(tree_.GetItemRect(door_, &label, TRUE));
        const CPoint press = label.CenterPoint();
        {
            AdvancingClock clock;
            Steps().assign(steps.begin(), steps.end());
            ::SetTimer(0, 0, 10, RunStep);
            // A click elsewhere first, so that the press is not taken for a double click.
            px::win::InjectMouse(wall_.m_hWnd, 5, 5, WM_LBUTTONDOWN);
            px::win::InjectMouse(wall_.m_hWnd, 5, 5, WM_LBUTTONUP);
            px::win::InjectMouse(tree_.m_hWnd, press.x, press.y, WM_LBUTTONDOWN);
            px::win::InjectMouse(tree_.m_hWnd, press.x + 20, press.y + 20, WM_MOUSEMOVE);
            Pump();
        }
        EXPECT_TRUE(Steps().empty()) << Steps().size() << " steps never ran";
        EXPECT_EQ(GlobalSize(tree_.offered), 0u) << "the data source frees its block";
        // Let go of what the steps left held.
        if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) px::win::InjectMouse(tile_.m_hWnd, 0, 0, WM_LBUTTONUP);
        if (GetAsyncKeyState(VK_RBUTTON) & 0x8000) px::win::InjectMouse(tile_.m_hWnd, 0, 0, WM_RBUTTONUP);
        if (GetAsyncKeyState(VK_ESCAPE) & 0x8000) px::win::InjectKey(VK_ESCAPE, false);
        Pump();
    }
    std::function<void()> OnTile(int x, int y, UINT message = WM_MOUSEMOVE) {
        return [this, x, y, message] { px::win::InjectMouse(tile_.m_hWnd, x, y, message); };
    }

    CWnd devices_, wall_, tile_;
    CDeviceTree tree_;
    HTREEITEM door_ = 0;
    CTileDropTarget target_;
};

using Lines = std::vector<std::string>;

TEST_F(DragDropTest, ATreeItemDropsOnATileOfAnotherWindowAsACopyOrNotAtAll) {
    const struct {
        const char* name;
        DROPEFFECT answer;
        DROPEFFECT result;
        Lines calls;
    } cases[] = {
        {"copy",
         DROPEFFECT_COPY,
         DROPEFFECT_COPY,
         {"enter tile 10 20 L", "over tile 30 40", "drop tile 30 40 1 42"}},
        // The tile answers move; the tree offers copy only, so the drop is a copy.
        {"move",
         DROPEFFECT_MOVE,
         DROPEFFECT_COPY,
         {"enter tile 10 20 L", "over tile 30 40", "drop tile 30 40 1 42"}},
        {"none", DROPEFFECT_NONE, DROPEFFECT_NONE, {"enter tile 10 20 L", "over tile 30 40", "leave tile"}},
    };
    for (const auto& c : cases) {
        target_.answer = c.answer;
        Drag({OnTile(10, 20), OnTile(30, 40), OnTile(30, 40, WM_LBUTTONUP)});
        EXPECT_EQ(tree_.result, c.result) << c.name;
        EXPECT_EQ(Calls().Lines(), c.calls) << c.name;
    }
}

TEST_F(DragDropTest, EscRightButtonAndCaptureLossCancel) {
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 400, 50, 50, 0, 0));
    const struct {
        const char* name;
        std::function<void()> cancel;
    } cases[] = {
        {"Esc", [] { px::win::InjectKey(VK_ESCAPE, true); }},
        {"right button", OnTile(10, 20, WM_RBUTTONDOWN)},
        {"capture loss",
         [&other] {
             other.SetCapture();
             ::ReleaseCapture();
         }},
    };
    for (const auto& c : cases) {
        Drag({OnTile(10, 20), c.cancel});
        EXPECT_EQ(tree_.result, DROPEFFECT_NONE) << c.name;
        EXPECT_EQ(Calls().Lines(), (Lines{"enter tile 10 20 L", "leave tile"})) << c.name;
    }
    other.DestroyWindow();
}

}  // namespace
}  // namespace px::mfc::test
