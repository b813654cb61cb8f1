// Making dialogs from templates: the window in pixels from dialog units, its font and
// controls, WM_INITDIALOG and the first focus.
#include <algorithm>
#include <utility>

#include "dialog_internal.h"

namespace px::win::dialog {
namespace {

// What the creating call prepared for the dialog window it is about to create.
struct Pending {
    DLGPROC proc = nullptr;
    DialogData data;
};
// Set only around the CreateWindowEx call in Create. One slot per thread is enough because
// WM_NCCREATE arrives inside that call, on the same thread.
thread_local Pending* t_pending = nullptr;

// Both edges are scaled from the origin, not the width by itself, so controls that touch in dialog
// units also touch in pixels. With units.cx 7, x 3 and cx 3 the edges are 5 and 11, so the width
// is 6, where scaling 3 alone would give 5.
RECT ToPixels(SIZE units, int x, int y, int cx, int cy) {
    return RECT{MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(x + cx, units.cx, 4),
                MulDiv(y + cy, units.cy, 8)};
}

RECT WorkAreaAt(POINT p) {
    MONITORINFO info;
    if (GetMonitorInfo(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &info)) return info.rcWork;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The screen position of a pop-up dialog of size w x h: relative to its owner's client area
// (the screen with DS_ABSALIGN or without an owner), centred on the owner with DS_CENTER, and
// kept inside the work area.
POINT PopupPosition(const Template& tpl, DWORD style, HWND owner, SIZE units, int w, int h) {
    POINT origin{0, 0};
    if (owner && !(style & DS_ABSALIGN)) ClientToScreen(owner, &origin);
    POINT at{origin.x + MulDiv(tpl.x, units.cx, 4), origin.y + MulDiv(tpl.y, units.cy, 8)};
    RECT work = WorkAreaAt(owner ? origin : at);
    if (style & DS_CENTER) {
        RECT around = work;
        if (owner) GetWindowRect(owner, &around);
        // An owner spanning 100 to 900 and a dialog 300 wide give 100 + (800 - 300) / 2 = 350.
        at = POINT{around.left + (around.right - around.left - w) / 2,
                   around.top + (around.bottom - around.top - h) / 2};
        // The centre may lie on another monitor than the owner's client origin, so the work area
        // is taken again there.
        work = WorkAreaAt(POINT{at.x + w / 2, at.y + h / 2});
    }
    // The left and top edges win when the dialog is larger than the work area: with work 0 to 1000
    // and w 1200, min gives at most -200 and max brings it back to 0.
    at.x = std::max(work.left, std::min<LONG>(at.x, work.right - w));
    at.y = std::max(work.top, std::min<LONG>(at.y, work.bottom - h));
    return at;
}

}  // namespace

void AdoptPendingDialog(HWND hDlg) {
    // Emptying the slot first keeps any further dialog-class window made during this creation from
    // taking the same data. A window made by a plain CreateWindowEx finds null and is left as it
    // is.
    Pending* pending = std::exchange(t_pending, nullptr);
    if (!pending) return;
    EnsureData(hDlg) = pending->data;
    // Zero also tells Create not to delete the font after CreateWindowEx; the dialog's state frees
    // it at WM_NCDESTROY.
    pending->data.font = 0;  // the dialog owns it now
    SetWindowLongPtr(hDlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(pending->proc));
}

HWND Create(HINSTANCE instance, const Template& tpl, HWND parent, DLGPROC proc, LPARAM param, bool modal,
            UINT templateId) {
    EnsureDialogClass();
    DWORD style = tpl.style;
    DWORD exStyle = tpl.exStyle;
    if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL) exStyle |= WS_EX_CONTROLPARENT;
    const bool visible = (style & WS_VISIBLE) != 0;
    const bool child = (style & WS_CHILD) != 0;
    style &= ~WS_VISIBLE;  // shown once initialised
    // Only a child needs a live parent; a pop-up may have no owner at all.
    if (child && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }

    Pending pending;
    pending.proc = proc;
    pending.data.fromTemplate = true;
    pending.data.templateId = templateId;
    pending.data.modal = modal;
    // Without a template font the base units stay at 8 x 16 and no WM_SETFONT is sent.
    if (tpl.pointSize && (style & DS_SETFONT)) {
        pending.data.baseUnits = BaseUnitsFor(tpl.face, tpl.pointSize);
        // A negative height asks for the character height without internal leading. At 96 dpi, 8
        // points become MulDiv(8, 96, 72) = 11, passed as -11.
        pending.data.font =
            CreateFont(-MulDiv(tpl.pointSize, 96, 72), 0, 0, 0, tpl.weight ? tpl.weight : FW_NORMAL,
                       tpl.italic, 0, 0, tpl.charset, 0, 0, 0, 0, tpl.face.c_str());
    }
    // Units and font are copied now because adoption clears pending.data.font, while the handle is
    // still needed for WM_SETFONT below.
    const SIZE units = pending.data.baseUnits;
    const HFONT font = pending.data.font;

    // The template gives the window's size without its scroll bars: they take their room from
    // the client area.
    RECT frame = ToPixels(units, 0, 0, tpl.cx, tpl.cy);
    AdjustWindowRectEx(&frame, style & ~(WS_VSCROLL | WS_HSCROLL), FALSE, exStyle);
    // Adjusting moves the left and top edges below zero, so the size is taken from differences.
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    // The parent given may be a control, so its top-level window becomes the owner.
    const HWND owner = child ? 0 : (parent ? GetAncestor(parent, GA_ROOT) : 0);
    POINT at = child ? POINT{MulDiv(tpl.x, units.cx, 4), MulDiv(tpl.y, units.cy, 8)}
                     : PopupPosition(tpl, style, owner, units, w, h);

    t_pending = &pending;
    HWND hDlg = CreateWindowEx(exStyle, L"#32770", tpl.caption.c_str(), style, at.x, at.y, w, h,
                               child ? parent : owner, 0, instance, nullptr);
    t_pending = nullptr;
    if (pending.data.font) DeleteObject(pending.data.font);  // never handed to a window
    if (!hDlg) return 0;

    if (font) SendMessage(hDlg, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    for (const Control& c : tpl.controls) {
        RECT r = ToPixels(units, c.x, c.y, c.cx, c.cy);
        // A picture id travels as a number in the name pointer, in place of text.
        LPCWSTR name = c.ordinal ? MAKEINTRESOURCE(*c.ordinal) : c.text.c_str();
        HWND control =
            CreateWindowEx(c.exStyle | WS_EX_NOPARENTNOTIFY, c.className.c_str(), name, c.style | WS_CHILD,
                           r.left, r.top, r.right - r.left, r.bottom - r.top, hDlg,
                           static_cast<HMENU>(static_cast<uint32_t>(c.id)), instance, nullptr);
        if (!control) {
            // With DS_NOFAILCREATE a control that fails is left out. Otherwise the whole dialog
            // goes, and its destruction frees the font and state.
            if (style & DS_NOFAILCREATE) continue;
            DestroyWindow(hDlg);
            return 0;
        }
        if (font) SendMessage(control, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
        // The first default push button in template order gives the default id; later ones don't
        // replace it.
        if (DialogData* data = Data(hDlg);
            data && !data->defaultId && (DlgCode(control) & DLGC_DEFPUSHBUTTON))
            data->defaultId = c.id;
    }

    HWND first = GetNextDlgTabItem(hDlg, 0, FALSE);
    const LRESULT setFocus = SendMessage(hDlg, WM_INITDIALOG, static_cast<WPARAM>(first), param);
    // The dialog procedure may have destroyed the dialog during WM_INITDIALOG.
    if (!IsWindow(hDlg)) return 0;
    // The first control is looked up again since WM_INITDIALOG may have hidden, disabled or added
    // controls. A zero answer means the procedure chose the focus itself, so it is left alone.
    if (setFocus && (first = GetNextDlgTabItem(hDlg, 0, FALSE)) != 0) {
        if (child)
            SetDialogFocus(hDlg, first);
        else
            EnsureData(hDlg).savedFocus = first;  // given when the dialog is shown and activated
    }
    // EndDialog may have been called during WM_INITDIALOG, and such a dialog is never shown here.
    // Modal dialogs aren't shown here either.
    DialogData* data = Data(hDlg);
    if (!modal && visible && !(data && data->ended)) ShowWindow(hDlg, child ? SW_SHOWNA : SW_SHOWNORMAL);
    return hDlg;
}

}  // namespace px::win::dialog

using namespace px::win::dialog;

HWND CreateDialogIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATE lpTemplate, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    auto tpl = ReadTemplate(lpTemplate);
    if (!tpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A template outside the program's table gets id 0.
    return Create(hInstance, *tpl, hWndParent, lpDialogFunc, dwInitParam, false, TemplateId(lpTemplate));
}

HWND CreateDialogParam(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                       LPARAM dwInitParam) {
    LPCDLGTEMPLATE tpl = FindTemplate(hInstance, lpTemplateName);
    return tpl ? CreateDialogIndirectParam(hInstance, tpl, hWndParent, lpDialogFunc, dwInitParam) : 0;
}
