// Monitors (from the display backend), system metrics and system parameters.
#include <climits>
#include <cstring>

#include "window_system.h"

using namespace px::win;

namespace {

// HMONITOR is the monitor's position in the backend's list, plus one.
std::vector<MonitorDesc> monitors() { return Backend().monitors(); }

HMONITOR primary(const std::vector<MonitorDesc>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].primary) return static_cast<HMONITOR>(i + 1);
    return list.empty() ? 0 : 1;
}

long distance(const RECT& r, POINT p) {
    long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

HMONITOR fromRect(const RECT& r, DWORD flags) {
    auto list = monitors();
    HMONITOR best = 0;
    long bestArea = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        RECT overlap;
        if (IntersectRect(&overlap, &r, &list[i].bounds)) {
            long area = static_cast<long>(overlap.right - overlap.left) * (overlap.bottom - overlap.top);
            if (area > bestArea) {
                bestArea = area;
                best = static_cast<HMONITOR>(i + 1);
            }
        }
    }
    if (best) return best;
    if (flags == MONITOR_DEFAULTTOPRIMARY) return primary(list);
    if (flags == MONITOR_DEFAULTTONEAREST) {
        POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        long bestDistance = LONG_MAX;
        for (size_t i = 0; i < list.size(); ++i)
            if (long d = distance(list[i].bounds, centre); d < bestDistance) {
                bestDistance = d;
                best = static_cast<HMONITOR>(i + 1);
            }
    }
    return best;
}

RECT virtualScreen() {
    RECT all{};
    for (const MonitorDesc& m : monitors()) UnionRect(&all, &all, &m.bounds);
    return all;
}

RECT primaryBounds(bool work) {
    auto list = monitors();
    HMONITOR p = primary(list);
    if (!p) return RECT{0, 0, 1024, 768};
    return work ? list[p - 1].workArea : list[p - 1].bounds;
}

void guiFont(LOGFONTW& lf, bool bold = false) {
    lf = LOGFONTW{};
    lf.lfHeight = -11;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    std::wcscpy(lf.lfFaceName, L"Tahoma");
}

}  // namespace

BOOL EnumDisplayMonitors(HDC, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) {
    if (!proc) return FALSE;
    auto list = monitors();
    for (size_t i = 0; i < list.size(); ++i) {
        RECT r = list[i].bounds;
        if (clip && !IntersectRect(&r, &r, clip)) continue;
        if (!proc(static_cast<HMONITOR>(i + 1), 0, &r, data)) break;
    }
    return TRUE;
}

BOOL GetMonitorInfo(HMONITOR h, LPMONITORINFO mi) {
    auto list = monitors();
    if (!mi || h == 0 || h > list.size() || mi->cbSize < sizeof(MONITORINFO)) return FALSE;
    const MonitorDesc& m = list[h - 1];
    mi->rcMonitor = m.bounds;
    mi->rcWork = m.workArea;
    mi->dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
    return fromRect(RECT{pt.x, pt.y, pt.x + 1, pt.y + 1}, flags);
}
HMONITOR MonitorFromRect(LPCRECT r, DWORD flags) { return r ? fromRect(*r, flags) : 0; }
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT r;
    if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? 0 : primary(monitors());
    return fromRect(r, flags);
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return primaryBounds(false).right - primaryBounds(false).left;
        case SM_CYSCREEN: return primaryBounds(false).bottom - primaryBounds(false).top;
        case SM_CXFULLSCREEN: return primaryBounds(true).right - primaryBounds(true).left;
        case SM_CYFULLSCREEN: return primaryBounds(true).bottom - primaryBounds(true).top - 19;
        case SM_XVIRTUALSCREEN: return virtualScreen().left;
        case SM_YVIRTUALSCREEN: return virtualScreen().top;
        case SM_CXVIRTUALSCREEN: return virtualScreen().right - virtualScreen().left;
        case SM_CYVIRTUALSCREEN: return virtualScreen().bottom - virtualScreen().top;
        case SM_CMONITORS: return static_cast<int>(monitors().size());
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

BOOL SystemParametersInfo(UINT action, UINT, PVOID param, UINT) {
    if (!param) return FALSE;
    switch (action) {
        case SPI_GETWORKAREA: *static_cast<RECT*>(param) = primaryBounds(true); return TRUE;
        case SPI_GETDRAGFULLWINDOWS: *static_cast<BOOL*>(param) = FALSE; return TRUE;
        case SPI_GETNONCLIENTMETRICS: {
            auto* m = static_cast<NONCLIENTMETRICS*>(param);
            if (m->cbSize != sizeof(NONCLIENTMETRICS)) return FALSE;
            *m = NONCLIENTMETRICS{};
            guiFont(m->lfCaptionFont, true);
            guiFont(m->lfSmCaptionFont, true);
            guiFont(m->lfMenuFont);
            guiFont(m->lfStatusFont);
            guiFont(m->lfMessageFont);
            return TRUE;
        }
        default: return FALSE;
    }
}
