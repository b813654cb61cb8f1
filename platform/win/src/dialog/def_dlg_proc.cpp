// The dialog class "#32770": its window procedure DefDlgProc, which hands every message to
// the dialog procedure first, and the manager's state per dialog.
#include <map>
#include <memory>
#include <mutex>

#include "dialog_internal.h"

namespace px::win::dialog {
namespace {

std::mutex& DataMutex() {
    static std::mutex m;
    return m;
}

std::map<HWND, std::unique_ptr<DialogData>>& DataMap() {
    static std::map<HWND, std::unique_ptr<DialogData>> m;
    return m;
}

void Forget(HWND hDlg) {
    std::unique_ptr<DialogData> data;
    {
        std::lock_guard lock(DataMutex());
        auto it = DataMap().find(hDlg);
        if (it == DataMap().end()) return;
        data = std::move(it->second);
        DataMap().erase(it);
    }
    if (data->font) DeleteObject(data->font);
}

// Messages whose answer is the dialog procedure's return value itself, not DWLP_MSGRESULT.
bool AnswersDirectly(UINT msg) {
    constexpr UINT kVKeyToItem = 0x002E, kCharToItem = 0x002F, kQueryDragIcon = 0x0037, kCompareItem = 0x0039;
    return msg == WM_INITDIALOG || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) ||
           msg == kVKeyToItem || msg == kCharToItem || msg == kQueryDragIcon || msg == kCompareItem;
}

// The focus goes back where it was, else to the first control that takes it.
void RestoreFocus(HWND hDlg) {
    DialogData* data = Data(hDlg);
    HWND target =
        data && IsWindow(data->savedFocus) && IsChild(hDlg, data->savedFocus) ? data->savedFocus : 0;
    if (!target || !Usable(hDlg, target)) target = GetNextDlgTabItem(hDlg, 0, FALSE);
    if (target) SetDialogFocus(hDlg, target);
}

void SaveFocus(HWND hDlg) {
    HWND focus = GetFocus();
    if (focus && IsChild(hDlg, focus)) EnsureData(hDlg).savedFocus = focus;
}

// Marks the default push button: the old one plain, the new one default.
void SetDefaultId(HWND hDlg, int id) {
    DialogData& data = EnsureData(hDlg);
    data.defaultId = id;
    data.lastFocus = 0;  // the look is recomputed for the current focus
    TrackDefaultButton(hDlg);
}

LRESULT DefaultHandling(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND: {
            auto dc = static_cast<HDC>(wParam);
            auto brush =
                static_cast<HBRUSH>(SendMessage(hDlg, WM_CTLCOLORDLG, wParam, static_cast<LPARAM>(hDlg)));
            if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
            RECT r;
            GetClientRect(hDlg, &r);
            FillRect(dc, &r, brush);
            return 1;
        }
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(hDlg, IDCANCEL);
            if (!cancel || IsWindowEnabled(cancel))
                PostMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(cancel));
            return 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                SaveFocus(hDlg);
            } else if (!IsIconic(hDlg)) {
                RestoreFocus(hDlg);
                // With no control that takes the focus the dialog holds it itself, so that its
                // keys (Escape) reach it and not the window that was active before.
                if (GetFocus() != hDlg && !IsChild(hDlg, GetFocus())) SetFocus(hDlg);
            }
            return 0;
        case WM_SHOWWINDOW:
            if (!wParam) SaveFocus(hDlg);
            return DefWindowProc(hDlg, msg, wParam, lParam);
        case WM_SETFOCUS: RestoreFocus(hDlg); return 0;
        case WM_NEXTDLGCTL: {
            HWND target = LOWORD(lParam) ? static_cast<HWND>(wParam)
                                         : GetNextDlgTabItem(NavigationRoot(hDlg), GetFocus(), wParam != 0);
            if (target) SetDialogFocus(hDlg, target);
            return 0;
        }
        case DM_GETDEFID: {
            DialogData* data = Data(hDlg);
            return data && data->defaultId
                       ? static_cast<LRESULT>(MAKELONG(static_cast<WORD>(data->defaultId), DC_HASDEFID))
                       : 0;
        }
        case DM_SETDEFID: SetDefaultId(hDlg, static_cast<int>(wParam)); return TRUE;
        case WM_SETFONT: EnsureData(hDlg).fontInUse = static_cast<HFONT>(wParam); return 0;
        case WM_GETFONT: {
            DialogData* data = Data(hDlg);
            return data ? static_cast<LRESULT>(data->fontInUse) : 0;
        }
        case WM_NCDESTROY: {
            LRESULT r = DefWindowProc(hDlg, msg, wParam, lParam);
            Forget(hDlg);
            return r;
        }
        default: return DefWindowProc(hDlg, msg, wParam, lParam);
    }
}

}  // namespace

DialogData* Data(HWND hDlg) {
    std::lock_guard lock(DataMutex());
    auto it = DataMap().find(hDlg);
    return it == DataMap().end() ? nullptr : it->second.get();
}

DialogData& EnsureData(HWND hDlg) {
    std::lock_guard lock(DataMutex());
    auto& slot = DataMap()[hDlg];
    if (!slot) slot = std::make_unique<DialogData>();
    return *slot;
}

void EnsureDialogClass() {
    static const bool registered = [] {
        WNDCLASS wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DefDlgProc;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.lpszClassName = L"#32770";
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
}

namespace {
// Registered when the layer loads, so programs can derive classes from it (GetClassInfo).
const bool kClassAtLoad = (EnsureDialogClass(), true);
}  // namespace

}  // namespace px::win::dialog

using namespace px::win::dialog;

LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) AdoptPendingDialog(hDlg);
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(hDlg, DWLP_DLGPROC));
    if (proc) {
        SetWindowLongPtr(hDlg, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(hDlg, msg, wParam, lParam);
        if (msg == WM_NCDESTROY)
            return DefaultHandling(hDlg, msg, wParam, lParam);  // the state goes in any case
        if (msg == WM_INITDIALOG || (handled && AnswersDirectly(msg))) return handled;
        if (handled) return IsWindow(hDlg) ? GetWindowLongPtr(hDlg, DWLP_MSGRESULT) : 0;
        if (!IsWindow(hDlg)) return 0;
    } else if (msg == WM_INITDIALOG) {
        return TRUE;  // without a dialog procedure the first control gets the focus
    }
    return DefaultHandling(hDlg, msg, wParam, lParam);
}
