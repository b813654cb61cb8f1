// A list view of 10000 rows against one of 100, through the window layer on the headless
// backend: inserting every row (three columns, full-row selection, grid lines and check boxes,
// as the suite's record and log lists have), scrolling through the rows one line at a time with
// a paint after each, and repainting the whole window (control_bench.h). Build with the release
// preset.

#include <string>

#include "commctrl.h"
#include "control_bench.h"

namespace {

bench::ControlUnderTest MakeList() {
    bench::ControlUnderTest subject;
    subject.top = CreateWindowEx(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 480, 440, 0, 0, 0, nullptr);
    const HWND list =
        CreateWindowEx(0, WC_LISTVIEW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 480,
                       440, subject.top, 0, 0, nullptr);
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
    const wchar_t* headings[] = {L"Time", L"Device", L"Event"};
    for (int i = 0; i < 3; ++i) {
        LVCOLUMNW column;
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<LPWSTR>(headings[i]);
        column.cx = 150;
        SendMessage(list, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&column));
    }
    subject.control = list;
    subject.fill = [list](int count) {
        for (int i = 0; i < count; ++i) {
            const std::wstring time = L"2024-05-15 12:" + std::to_wstring(i % 60);
            const std::wstring device = L"Camera " + std::to_wstring(i % 16);
            LVITEMW item;
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = i;
            item.pszText = const_cast<LPWSTR>(time.c_str());
            item.lParam = i;
            SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
            item.iSubItem = 1;
            item.pszText = const_cast<LPWSTR>(device.c_str());
            SendMessage(list, LVM_SETITEMTEXT, i, reinterpret_cast<LPARAM>(&item));
            item.iSubItem = 2;
            item.pszText = const_cast<LPWSTR>(L"Motion detected");
            SendMessage(list, LVM_SETITEMTEXT, i, reinterpret_cast<LPARAM>(&item));
        }
    };
    subject.scrollLines = [list](int count) {
        return count - static_cast<int>(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
    };
    return subject;
}

}  // namespace

int main() { return bench::CompareCounts("list view", 100, 10000, MakeList); }
