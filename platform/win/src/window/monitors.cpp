// Monitors (from the display backend), system metrics and system parameters.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "window_system.h"

using namespace px::win;

namespace {

// HMONITOR is the monitor's position in the backend's list, plus one.
std::vector<MonitorDesc> Monitors() { return Backend().Monitors(); }

// Handles are list positions plus one, so 0 stays free to mean "no monitor". When no entry is
// flagged primary the first monitor stands in, and only an empty list gives 0, which callers must
// test before indexing with the handle minus one.
HMONITOR Primary(const std::vector<MonitorDesc>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].primary) return static_cast<HMONITOR>(i + 1);
    return list.empty() ? 0 : 1;
}

// Squared distance from p to the nearest pixel of r, or 0 when p is inside. Right and bottom are
// exclusive, hence the + 1: with right = 1024, a point at x = 1024 is already one pixel away. No
// root is taken because callers only compare distances.
long Distance(const RECT& r, POINT p) {
    long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

// The monitor sharing the largest area with r wins, and the strict comparison leaves a tie with
// the earlier one in the list. The flags matter only when nothing overlaps; with neither default
// flag set the result is then 0.
HMONITOR FromRect(const RECT& r, DWORD flags) {
    auto list = Monitors();
    HMONITOR best = 0;
    long bestArea = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        RECT overlap;
        // IntersectRect fails for an empty intersection, so an r of zero width or height never
        // matches here and goes on to the flags.
        if (IntersectRect(&overlap, &r, &list[i].bounds)) {
            long area = static_cast<long>(overlap.right - overlap.left) * (overlap.bottom - overlap.top);
            if (area > bestArea) {
                bestArea = area;
                best = static_cast<HMONITOR>(i + 1);
            }
        }
    }
    if (best) return best;
    if (flags == MONITOR_DEFAULTTOPRIMARY) return Primary(list);
    if (flags == MONITOR_DEFAULTTONEAREST) {
        // Nearness is measured from the centre of r, not its edges. For r = {1100, 100, 1300, 200}
        // and a monitor {0, 0, 1024, 768}, the centre is (1200, 150), dx is 177, dy is 0 and the
        // distance is 31329.
        POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        long bestDistance = LONG_MAX;
        for (size_t i = 0; i < list.size(); ++i)
            if (long d = Distance(list[i].bounds, centre); d < bestDistance) {
                bestDistance = d;
                best = static_cast<HMONITOR>(i + 1);
            }
    }
    return best;
}

// UnionRect ignores empty rectangles, so starting from all zeros does not drag the origin into the
// result: a lone monitor starting at x = 1024 gives left = 1024. With no monitors the result stays
// all zeros.
RECT VirtualScreen() {
    RECT all{};
    for (const MonitorDesc& m : Monitors()) UnionRect(&all, &all, &m.bounds);
    return all;
}

// The list is fetched once, so the handle from Primary indexes the same snapshot it was computed
// from. Without monitors a fixed 1024 by 768 screen is reported, so screen-size metrics do not
// drop to zero.
RECT PrimaryBounds(bool work) {
    auto list = Monitors();
    HMONITOR p = Primary(list);
    if (!p) return RECT{0, 0, 1024, 768};
    return work ? list[p - 1].workArea : list[p - 1].bounds;
}

void GuiFont(LOGFONTW& lf, bool bold = false) {
    lf = LOGFONTW{};
    // A negative height asks for the character height, without internal leading, rather than the
    // cell height.
    lf.lfHeight = -11;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    std::wcscpy(lf.lfFaceName, L"Tahoma");
}

}  // namespace

// Walks a snapshot of the monitor list and passes each callback a null device context. A callback
// returning FALSE ends the walk, but the result is still TRUE.
BOOL EnumDisplayMonitors(HDC, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) {
    if (!proc) return FALSE;
    auto list = Monitors();
    for (size_t i = 0; i < list.size(); ++i) {
        RECT r = list[i].bounds;
        // With a clip rectangle, monitors outside it are skipped and the callback receives only
        // the visible part of the others; without one it receives the full bounds.
        if (clip && !IntersectRect(&r, &r, clip)) continue;
        if (!proc(static_cast<HMONITOR>(i + 1), 0, &r, data)) break;
    }
    return TRUE;
}

// The caller must set cbSize first. A larger structure is accepted, but only the base fields are
// written. The handle is checked against the current list, since it is just a position in it.
BOOL GetMonitorInfo(HMONITOR h, LPMONITORINFO mi) {
    auto list = Monitors();
    if (!mi || h == 0 || h > list.size() || mi->cbSize < sizeof(MONITORINFO)) return FALSE;
    const MonitorDesc& m = list[h - 1];
    mi->rcMonitor = m.bounds;
    mi->rcWork = m.workArea;
    mi->dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
    // The point becomes a one-pixel rectangle, because an empty one would intersect nothing.
    return FromRect(RECT{pt.x, pt.y, pt.x + 1, pt.y + 1}, flags);
}
HMONITOR MonitorFromRect(LPCRECT r, DWORD flags) { return r ? FromRect(*r, flags) : 0; }
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT r;
    // A window without a rectangle has no position to measure from, so both default flags lead to
    // the primary monitor here.
    if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? 0 : Primary(Monitors());
    return FromRect(r, flags);
}

int GetSystemMetrics(int index) {
    switch (index) {
        // Sizes are differences of edges because the primary monitor's rectangle need not start at
        // zero.
        case SM_CXSCREEN: return PrimaryBounds(false).right - PrimaryBounds(false).left;
        case SM_CYSCREEN: return PrimaryBounds(false).bottom - PrimaryBounds(false).top;
        case SM_CXFULLSCREEN: return PrimaryBounds(true).right - PrimaryBounds(true).left;
        // The 19 taken off the work area is the caption height reported for SM_CYCAPTION below;
        // the two must change together.
        case SM_CYFULLSCREEN: return PrimaryBounds(true).bottom - PrimaryBounds(true).top - 19;
        case SM_XVIRTUALSCREEN: return VirtualScreen().left;
        case SM_YVIRTUALSCREEN: return VirtualScreen().top;
        // With monitors spanning x = -1280 to 0 and 0 to 1024, left is -1280 and the width is
        // 2304.
        case SM_CXVIRTUALSCREEN: return VirtualScreen().right - VirtualScreen().left;
        case SM_CYVIRTUALSCREEN: return VirtualScreen().bottom - VirtualScreen().top;
        case SM_CMONITORS: return static_cast<int>(Monitors().size());
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CXHTHUMB: return 16;
        case SM_CYCAPTION: return 19;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 3;
        case SM_CXFRAME:
        case SM_CYFRAME: return 4;
        case SM_CXEDGE:
        case SM_CYEDGE: return 2;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CYMENU: return 19;
        case SM_CXSIZE:
        case SM_CYSIZE: return 18;
        case SM_CXMIN: return 112;
        case SM_CYMIN: return 27;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
        case SM_CXDRAG:
        case SM_CYDRAG: return 4;
        case SM_CXMENUCHECK:
        case SM_CYMENUCHECK: return 13;
        default: return 0;
    }
}

namespace {

// Atomic because any thread may read or set it through SystemParametersInfo.
std::atomic<bool> g_dragFullWindows{false};

// Tells top-level windows that a system parameter changed: sent to the calling thread's,
// posted to other threads' (a parameter id carries no pointer).
void AnnounceSettingChange(UINT action) {
    struct Top {
        HWND hwnd;
        bool own;
    };
    // The windows are collected before any message goes out, since a sent message runs window
    // procedures that may create or destroy windows during the walk.
    std::vector<Top> tops;
    EnumWindows(
        [](HWND h, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<Top>*>(list)->push_back(
                Top{h, GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()});
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tops));
    // Posting keeps the caller from waiting on another thread that may not be handling messages.
    for (const Top& t : tops) {
        if (t.own)
            SendMessage(t.hwnd, WM_SETTINGCHANGE, action, 0);
        else
            PostMessage(t.hwnd, WM_SETTINGCHANGE, action, 0);
    }
}

}  // namespace

BOOL SystemParametersInfo(UINT action, UINT uiParam, PVOID param, UINT winIni) {
    // Handled before the null check because the new value travels in uiParam and param may be
    // null.
    if (action == SPI_SETDRAGFULLWINDOWS) {
        // Stored before the announcement, so a window that reads the setting back while handling
        // the message sees the new value.
        g_dragFullWindows = uiParam != 0;
        if (winIni & SPIF_SENDCHANGE) AnnounceSettingChange(action);
        return TRUE;
    }
    if (!param) return FALSE;
    switch (action) {
        case SPI_GETWORKAREA: *static_cast<RECT*>(param) = PrimaryBounds(true); return TRUE;
        case SPI_GETDRAGFULLWINDOWS:
            *static_cast<BOOL*>(param) = g_dragFullWindows ? TRUE : FALSE;
            return TRUE;
        case SPI_GETNONCLIENTMETRICS: {
            auto* m = static_cast<NONCLIENTMETRICS*>(param);
            // The size is checked before anything is written, so a structure of another layout is
            // left untouched.
            if (m->cbSize != sizeof(NONCLIENTMETRICS)) return FALSE;
            *m = NONCLIENTMETRICS{};
            GuiFont(m->lfCaptionFont, true);
            GuiFont(m->lfSmCaptionFont, true);
            GuiFont(m->lfMenuFont);
            GuiFont(m->lfStatusFont);
            GuiFont(m->lfMessageFont);
            return TRUE;
        }
        default: return FALSE;
    }
}

// ---- key names ------------------------------------------------------------------------------

namespace {

struct KeyName {
    UINT vk;
    UINT scan;
    bool extended;
    const wchar_t* name;
};

// Scan codes of the standard keyboard; the keys that share a scan code with a num-pad key are
// told apart by the extended bit, as on Windows.
constexpr KeyName kKeys[] = {
    {VK_ESCAPE, 0x01, false, L"Esc"},        {VK_BACK, 0x0E, false, L"Backspace"},
    {VK_TAB, 0x0F, false, L"Tab"},           {VK_RETURN, 0x1C, false, L"Enter"},
    {VK_CONTROL, 0x1D, false, L"Ctrl"},      {VK_SHIFT, 0x2A, false, L"Shift"},
    {VK_MENU, 0x38, false, L"Alt"},          {VK_SPACE, 0x39, false, L"Space"},
    {VK_CAPITAL, 0x3A, false, L"Caps Lock"}, {VK_PAUSE, 0x45, false, L"Pause"},
    {VK_NUMLOCK, 0x45, true, L"Num Lock"},   {VK_MULTIPLY, 0x37, false, L"Num *"},
    {VK_SUBTRACT, 0x4A, false, L"Num -"},    {VK_ADD, 0x4E, false, L"Num +"},
    {VK_DIVIDE, 0x35, true, L"Num /"},       {VK_DECIMAL, 0x53, false, L"Num Del"},
    {VK_HOME, 0x47, true, L"Home"},          {VK_UP, 0x48, true, L"Up"},
    {VK_PRIOR, 0x49, true, L"PgUp"},         {VK_LEFT, 0x4B, true, L"Left"},
    {VK_RIGHT, 0x4D, true, L"Right"},        {VK_END, 0x4F, true, L"End"},
    {VK_DOWN, 0x50, true, L"Down"},          {VK_NEXT, 0x51, true, L"PgDn"},
    {VK_INSERT, 0x52, true, L"Ins"},         {VK_DELETE, 0x53, true, L"Del"},
    {VK_NUMPAD0 + 7, 0x47, false, L"Num 7"}, {VK_NUMPAD0 + 8, 0x48, false, L"Num 8"},
    {VK_NUMPAD0 + 9, 0x49, false, L"Num 9"}, {VK_NUMPAD0 + 4, 0x4B, false, L"Num 4"},
    {VK_NUMPAD0 + 5, 0x4C, false, L"Num 5"}, {VK_NUMPAD0 + 6, 0x4D, false, L"Num 6"},
    {VK_NUMPAD0 + 1, 0x4F, false, L"Num 1"}, {VK_NUMPAD0 + 2, 0x50, false, L"Num 2"},
    {VK_NUMPAD0 + 3, 0x51, false, L"Num 3"}, {VK_NUMPAD0, 0x52, false, L"Num 0"},
};

// Letters, digits and function keys by their rows of the standard keyboard.
constexpr const char* kLetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
// Scan code of the first key in each row; the rest follow consecutively, so S, second in its row,
// is 0x1E + 1 = 0x1F.
constexpr UINT kLetterRowScan[] = {0x10, 0x1E, 0x2C};

// Expects upper-case letters, as virtual key codes are, and returns 0 for a key it does not know.
// Zero has its own test because it sits after 9 on the keyboard: 1 is 0x02, 9 is 0x0A and 0 is
// 0x0B.
UINT ScanOfPrintable(UINT vk) {
    if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
    if (vk == '0') return 0x0B;
    // strchr also finds the terminating null, so the test on vk keeps code 0 from matching the end
    // of a row.
    for (int row = 0; row < 3; ++row)
        if (const char* at = std::strchr(kLetterRows[row], static_cast<int>(vk)); at && vk)
            return kLetterRowScan[row] + static_cast<UINT>(at - kLetterRows[row]);
    // F1 to F10 run on from 0x3B to 0x44, while F11 and F12 sit apart at 0x57 and 0x58.
    if (vk >= VK_F1 && vk <= VK_F1 + 9) return 0x3B + (vk - VK_F1);
    if (vk == VK_F1 + 10 || vk == VK_F12) return 0x57 + (vk - (VK_F1 + 10));
    return 0;
}

// Inverts ScanOfPrintable by trying candidate keys, so the layout is described in one place only.
// Scan code 0x1F, for example, comes back as S.
UINT VkOfPrintable(UINT scan) {
    for (UINT vk = '0'; vk <= 'Z'; ++vk)
        if (ScanOfPrintable(vk) == scan) return vk;
    for (UINT vk = VK_F1; vk <= VK_F12; ++vk)
        if (ScanOfPrintable(vk) == scan) return vk;
    return 0;
}

}  // namespace

UINT MapVirtualKey(UINT code, UINT mapType) {
    switch (mapType) {
        case MAPVK_VK_TO_VSC: {
            for (const KeyName& k : kKeys)
                if (k.vk == code) return k.scan;
            return ScanOfPrintable(code);
        }
        case MAPVK_VSC_TO_VK: {
            // A bare scan code has no extended bit, so the non-extended key is chosen: 0x47 gives
            // the num-pad 7, although VK_HOME also maps to 0x47 in the other direction.
            for (const KeyName& k : kKeys)
                if (k.scan == code && !k.extended) return k.vk;
            return VkOfPrintable(code);
        }
        case MAPVK_VK_TO_CHAR:
            // The virtual key codes of digits and upper-case letters equal their character codes,
            // so they are returned unchanged.
            if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return code;
            if (code == VK_SPACE) return L' ';
            return 0;
        default: return 0;
    }
}

int GetKeyNameText(LONG lParam, LPWSTR out, int size) {
    if (!out || size <= 0) return 0;
    // Takes the lParam of a key message: scan code in bits 16 to 23, extended flag in bit 24.
    // 0x01470000 yields "Home" and 0x00470000 yields "Num 7".
    const UINT scan = (static_cast<UINT>(lParam) >> 16) & 0xFF;
    const bool extended = (lParam & (1 << 24)) != 0;
    std::wstring name;
    // The loop needs no early exit, as each pair of scan code and extended flag occurs once in the
    // table.
    for (const KeyName& k : kKeys)
        if (k.scan == scan && k.extended == extended) name = k.name;
    if (name.empty()) {
        const UINT vk = VkOfPrintable(scan);
        if (vk >= VK_F1 && vk <= VK_F12)
            name = L"F" + std::to_wstring(vk - VK_F1 + 1);
        else if (vk)
            name = std::wstring(1, static_cast<wchar_t>(vk));
    }
    // One place is kept for the terminator, and longer names are cut: "Backspace" with size 5
    // becomes "Back" and returns 4. An unknown key gives an empty string and 0.
    const int n = std::min(static_cast<int>(name.size()), size - 1);
    std::wmemcpy(out, name.data(), static_cast<size_t>(n));
    out[n] = 0;
    return n;
}
