// A tree view of 2000 items against one of 100, through the window layer on the headless
// backend: inserting every item (groups of 20 children, as a device tree has), scrolling
// through the rows one line at a time with a paint after each, and repainting the whole
// window (control_bench.h). Build with the release preset.

#include <string>

#include "commctrl.h"
#include "control_bench.h"

namespace {

bench::ControlUnderTest MakeTree() {
    bench::ControlUnderTest subject;
    subject.top = CreateWindowEx(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 320, 440, 0, 0, 0, nullptr);
    const HWND tree = CreateWindowEx(0, WC_TREEVIEW, L"",
                                     WS_CHILD | WS_VISIBLE | WS_VSCROLL | TVS_HASBUTTONS | TVS_HASLINES |
                                         TVS_LINESATROOT | TVS_CHECKBOXES | TVS_SHOWSELALWAYS,
                                     0, 0, 320, 440, subject.top, 0, 0, nullptr);
    SendMessage(tree, TVM_SETITEMHEIGHT, 20, 0);
    subject.control = tree;
    subject.fill = [tree](int count) {
        HTREEITEM group = nullptr;
        for (int i = 0; i < count; ++i) {
            const std::wstring text = (i % 20 == 0 ? L"Group " : L"Camera ") + std::to_wstring(i);
            TVINSERTSTRUCTW insert;
            insert.hParent = i % 20 == 0 ? TVI_ROOT : group;
            insert.hInsertAfter = TVI_LAST;
            insert.item.mask = TVIF_TEXT | TVIF_PARAM;
            insert.item.pszText = const_cast<LPWSTR>(text.c_str());
            insert.item.lParam = i;
            auto item = reinterpret_cast<HTREEITEM>(
                SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
            if (i % 20 == 0) group = item;
            if (i % 20 == 19) SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group));
        }
    };
    subject.scrollLines = [tree](int count) {
        return count - static_cast<int>(SendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0));
    };
    return subject;
}

}  // namespace

int main() { return bench::CompareCounts("tree view", 100, 2000, MakeTree); }
