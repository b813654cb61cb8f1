/*
 * Shows a text message in a small topmost window at a corner of the screen and closes it after
 * five seconds. ShowAtCorner places the window and starts the timer, OnPaint draws the text in
 * lines cut by BreakLines, and OnTimer sends the close message.
 */
#include "msg_wnd.h"

#include <algorithm>

namespace {

constexpr int kCornerWidth = 240;
constexpr int kCornerHeight = 160;
constexpr UINT kCornerDelayMs = 5000;
// The character the text box keeps free at its right: a wide (CJK) one.
constexpr wchar_t kWideCharacter[] = L"\u9648";

}  // namespace

BEGIN_MESSAGE_MAP(CMsgWnd, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

std::vector<CMsgWnd::Line> CMsgWnd::BreakLines(const CString& text, int width,
                                               const std::function<int(int from, int to)>& measure) {
    std::vector<Line> lines;
    const int length = text.GetLength();
    int start = 0;
    for (int i = 0; i < length; ++i) {
        // measure(start, i) leaves out character i, so the last one before a line break or the
        // text's end is never measured; the strip OnPaint keeps free at the right takes it up. For
        // "ab\r\ncd" the lines are {0, 2} and {4, 2}. Two breaks in a row give an empty line.
        if (text[i] == L'\n') {
            const int end = i > start && text[i - 1] == L'\r' ? i - 1 : i;
            lines.push_back(Line{start, end - start});
            start = i + 1;
        } else if (measure(start, i) > width) {
            // Two characters back, but never behind the line's start and never an empty line.
            const int end = std::max(i - 2, start + 1);
            lines.push_back(Line{start, end - start});
            start = end;
        }
    }
    if (start < length) lines.push_back(Line{start, length - start});
    return lines;
}

void CMsgWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(0, 0, 0));
    CFont font;
    font.CreatePointFont(90, L"MS Shell Dlg");
    const HGDIOBJ previous = dc.SelectObject(font.GetSafeHandle());
    dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    const CSize wide = dc.GetTextExtent(kWideCharacter, 1);
    CRect box = client;
    box.left += 2;
    box.top += 2;
    box.right -= wide.cx;
    const LPCWSTR text = m_strMessage.GetString();
    int y = box.top;
    for (const Line& line : BreakLines(m_strMessage, box.Width(), [&](int from, int to) {
             return dc.GetTextExtent(text + from, to - from).cx;
         })) {
        CRect at(box.left, y, client.right, client.bottom);
        // DT_NOPREFIX draws "&" as it is, which agrees with the widths measured for the line
        // breaks.
        dc.DrawText(text + line.start, line.length, &at, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_NOCLIP);
        y += wide.cy;
    }
    // `font` is destroyed before `dc`, so it must be out of the DC by then.
    dc.SelectObject(previous);
}

void CMsgWnd::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kCloseTimer) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    KillTimer(kCloseTimer);
    // Keep this last: WM_CLOSE is handled before SendMessage returns, and by default it destroys
    // the window.
    SendMessage(WM_CLOSE);
}

void CMsgWnd::ShowAtCorner() {
    // A call while the window is still up starts the five seconds afresh.
    KillTimer(kCloseTimer);
    RECT work{};
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    MoveWindow(work.right - work.left - kCornerWidth, work.bottom - work.top - kCornerHeight, kCornerWidth,
               kCornerHeight, TRUE);
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Invalidate();
    ShowWindow(SW_SHOW);
    SetTimer(kCloseTimer, kCornerDelayMs);
}
