/*
 * Shows a notice on a dark static control and opens recordings for drawing into a window. The
 * notice is held as the window text alone, so no second copy has to be kept in step.
 */
#include "pane_video.h"

#include <sys/stat.h>

#include "common/helpers.h"
#include "pane_strip.h"
#include "volumes.h"

BEGIN_MESSAGE_MAP(PaneVideo, CStatic)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

BOOL PaneVideo::Create(CWnd* parent) {
    return CStatic::Create(L"", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, CRect(0, 0, 0, 0), parent,
                           kControlId);
}

void PaneVideo::SetNotice(LPCWSTR text) {
    // An unchanged notice causes no repaint.
    if (Notice() == text) return;
    SetWindowText(text);
    Invalidate();
}

CString PaneVideo::Notice() const {
    CString text;
    GetWindowText(text);
    return text;
}

HBRUSH PaneVideo::CtlColor(CDC* pDC, UINT) {
    // Kept as a member because the window still paints with the brush after this returns.
    if (!background_.GetSafeHandle()) background_.CreateSolidBrush(PaneStrip::kVideoColor);
    pDC->SetBkColor(PaneStrip::kVideoColor);
    pDC->SetTextColor(RGB(222, 222, 222));
    return static_cast<HBRUSH>(background_.GetSafeHandle());
}

std::string LibraryPath(LPCWSTR path) {
    // Room for 258 bytes and the terminator.
    char converted[259] = {};
    if (!WideToAnsi(converted, sizeof(converted), path)) return {};
    return converted;
}

NET_CLIENT OpenPlayableFile(LPCWSTR path, HWND window, int startSeconds) {
    const std::string converted = LibraryPath(path);
    if (converted.empty()) return nullptr;
    const std::string native = px::NativePath(converted);
    struct stat info {};
    // stat examines the file without opening it, so a FIFO cannot block here. It takes the native
    // path, while the library gets the converted one.
    if (native.empty() || ::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    return NET_OpenFile(converted.c_str(), static_cast<uint32_t>(window), startSeconds, 0);
}
