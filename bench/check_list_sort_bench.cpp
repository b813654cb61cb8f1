// The configuration dialogs' check-box list (CListCtrlEx) sorted by a column on the headless
// backend: 10000 rows against 100, time per row of one column sort (texts taken into the
// records, arrow, the list's merge sort), for a column of addresses and one of serial numbers
// longer than any integer. The cost per row may grow with log n but at most 3 times. Beside
// it, the reference: std::stable_sort of the same texts with the same comparison, without a
// list. Build with the release preset.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "list_ctrl_ex.h"
#include "win_display.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSmall = 100;
constexpr int kLarge = 10000;
constexpr double kLimit = 3.0;

// Row i's text in column 0 (an address) or 1 (a 24-digit serial number), in a scrambled order.
std::wstring Text(int column, int row) {
    const unsigned mixed = static_cast<unsigned>(row) * 2654435761u;
    if (column == 0)
        return L"192.168." + std::to_wstring((mixed >> 8) % 256) + L"." + std::to_wstring(mixed % 256);
    return L"8000" + std::to_wstring(100000000000ull + mixed % 1000000000ull) + L"0000000";
}

void Pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// Microseconds per row of one sort of the column (both directions in turn), the best of three.
double ListSort(int rows, int column) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        CWnd top;
        top.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 480, 440, 0, 0);
        CListCtrlEx list;
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 480, 440), &top, 1376);
        list.CreateHeaderCheckBox();
        list.InsertColumn(0, L"IP", LVCFMT_LEFT, 150);
        list.InsertColumn(1, L"Serial", LVCFMT_LEFT, 250);
        for (int row = 0; row < rows; ++row) {
            list.InsertSortItem(row, Text(0, row).c_str());
            list.SetItemText(row, 1, Text(1, row).c_str());
        }
        Pump();
        constexpr int kSorts = 2;
        const auto start = Clock::now();
        for (int sort = 0; sort < kSorts; ++sort) list.SortByColumn(column);
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        best = std::min(best, us / kSorts / rows);
        list.DestroyWindow();
        top.DestroyWindow();
        Pump();
    }
    return best;
}

// The reference: the same texts sorted with the same comparison in a vector.
double VectorSort(int rows, int column) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        std::vector<std::wstring> texts;
        for (int row = 0; row < rows; ++row) texts.push_back(Text(column, row));
        const auto start = Clock::now();
        std::stable_sort(texts.begin(), texts.end(), [](const std::wstring& a, const std::wstring& b) {
            return CListCtrlEx::CompareTexts(a.c_str(), b.c_str()) < 0;
        });
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        best = std::min(best, us / rows);
    }
    return best;
}

}  // namespace

int main() {
    px::win::SelectDisplayBackend("headless");
    ListSort(kSmall, 0);  // warm up
    std::printf(
        "check-box list sorted by a column, time per row (us): %d rows | %d rows | ratio (limit %g)"
        " | reference at %d rows | list / reference\n",
        kSmall, kLarge, kLimit, kLarge);
    bool within = true;
    const char* names[] = {"addresses", "serials"};
    for (int column = 0; column < 2; ++column) {
        const double low = ListSort(kSmall, column), high = ListSort(kLarge, column);
        const double reference = VectorSort(kLarge, column);
        std::printf("  %-9s %8.3f | %8.3f | %5.2f | %8.3f | %5.2f\n", names[column], low, high, high / low,
                    reference, high / reference);
        within = within && high / low <= kLimit;
    }
    std::printf("cost per row within %gx: %s\n", kLimit, within ? "yes" : "NO");
    return within ? 0 : 1;
}
