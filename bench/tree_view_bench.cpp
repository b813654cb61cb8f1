// A tree view of 2000 items against one of 100, through the window layer on the headless
// backend: inserting every item (groups of 20 children, as a device tree has), scrolling
// through the rows one line at a time with a paint after each, and repainting the whole
// window. Prints the time per operation at both sizes and their ratio; every ratio must stay
// at or below the ratio of the sizes (20), and near 1 where the work does not depend on the
// count (a scroll step or a repaint draws only the rows shown). Build with the release preset.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "commctrl.h"
#include "win_display.h"
#include "winuser.h"

namespace {

using Clock = std::chrono::steady_clock;

void pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

double microseconds(Clock::time_point since, int operations) {
    return std::chrono::duration<double, std::micro>(Clock::now() - since).count() / operations;
}

struct Figures {
    double insert;   // per item
    double scroll;   // per line scrolled and painted
    double repaint;  // per whole repaint
};

Figures measure(int count) {
    HWND top = CreateWindowEx(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 320, 440, 0, 0, 0, nullptr);
    HWND tree = CreateWindowEx(0, WC_TREEVIEW, L"",
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | TVS_HASBUTTONS | TVS_HASLINES |
                                   TVS_LINESATROOT | TVS_CHECKBOXES | TVS_SHOWSELALWAYS,
                               0, 0, 320, 440, top, 0, 0, nullptr);
    SendMessage(tree, TVM_SETITEMHEIGHT, 20, 0);
    pump();
    Figures f{};

    auto start = Clock::now();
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
    pump();
    UpdateWindow(tree);
    f.insert = microseconds(start, count);

    const int lines = std::max(1, count - static_cast<int>(SendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0)));
    start = Clock::now();
    for (int i = 0; i < lines; ++i) {
        SendMessage(tree, WM_VSCROLL, SB_LINEDOWN, 0);
        UpdateWindow(tree);
    }
    f.scroll = microseconds(start, lines);

    constexpr int kRepaints = 100;
    start = Clock::now();
    for (int i = 0; i < kRepaints; ++i) RedrawWindow(tree, nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW);
    f.repaint = microseconds(start, kRepaints);

    DestroyWindow(top);
    pump();
    return f;
}

// The best of three runs of each figure: the machine may be shared.
Figures best(int count) {
    Figures f = measure(count);
    for (int run = 1; run < 3; ++run) {
        const Figures next = measure(count);
        f.insert = std::min(f.insert, next.insert);
        f.scroll = std::min(f.scroll, next.scroll);
        f.repaint = std::min(f.repaint, next.repaint);
    }
    return f;
}

}  // namespace

int main() {
    px::win::SelectDisplayBackend("headless");
    measure(100);  // warm up fonts and caches
    const Figures small = best(100);
    const Figures large = best(2000);
    std::printf("tree view, time per operation (us): 100 items | 2000 items | ratio (limit 20)\n");
    std::printf("  insert   %9.2f | %9.2f | %5.2f\n", small.insert, large.insert,
                large.insert / small.insert);
    std::printf("  scroll   %9.2f | %9.2f | %5.2f\n", small.scroll, large.scroll,
                large.scroll / small.scroll);
    std::printf("  repaint  %9.2f | %9.2f | %5.2f\n", small.repaint, large.repaint,
                large.repaint / small.repaint);
    const bool linear = large.insert / small.insert <= 20 && large.scroll / small.scroll <= 20 &&
                        large.repaint / small.repaint <= 20;
    std::printf("%s\n", linear ? "at most linear: yes" : "at most linear: NO");
    return linear ? 0 : 1;
}
