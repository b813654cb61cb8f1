// The query panel's device tree with 2 000 cameras against 100, on the headless backend: a
// whole repaint (the rows shown only) and a click on a check box (checking it, unchecking the
// last). Each must stay within twice the small tree's. Build with the release preset.
#include <string>

#include "afxwin.h"
#include "check_box_tree.h"
#include "playback_bench.h"

namespace {

struct Figures {
    double repaint = 0, click = 0;
};

Figures Measure(int cameras) {
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 260, 600), nullptr,
                  0);
    CCheckBoxTree tree;
    tree.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 260, 600), &host, 1075);
    tree.LoadImages();
    tree.SetItemHeight(20);
    for (int i = 0; i < cameras; ++i) tree.AddNode((L"Camera " + std::to_wstring(i)).c_str(), i + 1);
    bench::Pump();
    Figures f;
    f.repaint = bench::BestMicroseconds(5, 1, [&] {
        tree.Invalidate();
        tree.UpdateWindow();
    });
    constexpr int kClicks = 200;
    f.click = bench::BestMicroseconds(3, kClicks, [&] {
        for (int i = 0; i < kClicks; ++i) {
            const int y = 20 * (i % 20) + 10;  // the check boxes of the rows shown, in turn
            tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, y));
            tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, y));
            tree.UpdateWindow();
        }
        bench::Pump();
    });
    tree.DestroyWindow();
    host.DestroyWindow();
    bench::Pump();
    return f;
}

}  // namespace

int main() {
    return bench::RunHeadless([] {
        const Figures small = Measure(100);
        const Figures large = Measure(2000);
        bench::Header("device tree: 100 cameras against 2 000", "100", "2 000");
        bool ok = bench::Report("whole repaint", small.repaint, large.repaint, 2);
        ok &= bench::Report("check-box click", small.click, large.click, 2);
        return ok;
    });
}
