// IsDialogMessage: the keyboard of dialogs (Tab, arrows in groups, Enter, Esc, mnemonics), asking
// each control with WM_GETDLGCODE which keys it keeps for itself.
#include <cwctype>

#include "dialog_internal.h"

namespace px::win::dialog {
namespace {

// The dialog that Enter and Esc act for: the dialog itself, or for a child dialog its top-level
// dialog; none when a child dialog sits in a window that is not a dialog (a frame).
HWND CommandTarget(HWND hDlg) {
    if (!(GetWindowLong(hDlg, GWL_STYLE) & WS_CHILD)) return hDlg;
    HWND top = GetAncestor(hDlg, GA_ROOT);
    DialogData* data = Data(top);
    return data && data->fromTemplate ? top : 0;
}

void SendCommand(HWND to, int id, HWND control) {
    SendMessage(to, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), static_cast<LPARAM>(control));
}

HWND ControlById(HWND root, int id) {
    for (HWND c : ControlsInOrder(root))
        if (GetDlgCtrlID(c) == id) return c;
    return 0;
}

bool PressEnter(HWND hDlg) {
    HWND target = CommandTarget(hDlg);
    if (!target) return false;
    HWND focus = GetFocus();
    if (focus && IsChild(target, focus) && IsPushButton(focus) && IsWindowEnabled(focus)) {
        SendCommand(GetAncestor(focus, GA_PARENT), GetDlgCtrlID(focus), focus);
        return true;
    }
    LRESULT def = SendMessage(target, DM_GETDEFID, 0, 0);
    if (HIWORD(static_cast<uintptr_t>(def)) == DC_HASDEFID) {
        const int id = LOWORD(static_cast<uintptr_t>(def));
        HWND button = ControlById(target, id);
        if (button && Usable(target, button)) {
            SendCommand(target, id, button);
            return true;
        }
    }
    // Without a usable default button only an enabled OK control is pressed.
    HWND ok = ControlById(target, IDOK);
    if (ok && IsWindowEnabled(ok)) SendCommand(target, IDOK, ok);
    return true;
}

bool PressEscape(HWND hDlg) {
    HWND target = CommandTarget(hDlg);
    if (!target) return false;
    SendCommand(target, IDCANCEL, ControlById(target, IDCANCEL));
    return true;
}

void MoveInGroup(HWND root, HWND focus, bool previous) {
    HWND next = GetNextDlgGroupItem(root, focus, previous);
    if (!next || next == focus) return;
    SetDialogFocus(root, next);
    const UINT code = DlgCode(next);
    if ((code & DLGC_RADIOBUTTON) && (GetWindowLong(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessage(next, BM_CLICK, 0, 0);
}

// The mnemonic of a control text: the character after a single '&'.
wchar_t MnemonicOf(const std::wstring& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') continue;
        if (text[i + 1] != L'&') return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text[i + 1])));
        ++i;
    }
    return 0;
}

bool HasMnemonic(HWND control, wchar_t key) {
    if ((DlgCode(control) & DLGC_STATIC) && (GetWindowLong(control, GWL_STYLE) & SS_NOPREFIX)) return false;
    int length = GetWindowTextLength(control);
    if (length <= 0) return false;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowText(control, text.data(), length + 1)));
    return MnemonicOf(text) == key;
}

// Alt+key, or the key alone where the focus takes no characters: the control marked with that
// mnemonic after the focus. A label hands the focus on to the control after it; a button is
// pressed, unless another control shares the mnemonic (then the focus only moves).
bool Mnemonic(HWND root, wchar_t ch) {
    const wchar_t key = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
    std::vector<HWND> list = ControlsInOrder(root);
    const size_t n = list.size();
    size_t start = n;
    for (size_t i = 0; i < n; ++i)
        if (list[i] == GetFocus() || IsChild(list[i], GetFocus())) start = i;
    std::vector<size_t> matches;
    for (size_t step = 1; step <= n; ++step) {
        size_t i = (start + step) % n;
        if (Usable(root, list[i]) && HasMnemonic(list[i], key)) matches.push_back(i);
    }
    if (matches.empty()) return false;
    HWND hit = list[matches.front()];
    const UINT code = DlgCode(hit);
    if (code & DLGC_STATIC) {
        for (size_t step = 1; step < n; ++step) {
            HWND next = list[(matches.front() + step) % n];
            if (Usable(root, next) && !(DlgCode(next) & DLGC_STATIC)) {
                SetDialogFocus(root, next);
                break;
            }
        }
        return true;
    }
    SetDialogFocus(root, hit);
    const bool button = code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON);
    if (button && matches.size() == 1) SendMessage(hit, BM_CLICK, 0, 0);
    return true;
}

}  // namespace

}  // namespace px::win::dialog

using namespace px::win::dialog;

BOOL IsDialogMessage(HWND hDlg, LPMSG msg) {
    if (!hDlg || !msg || (msg->hwnd != hDlg && !IsChild(hDlg, msg->hwnd))) return FALSE;
    const HWND root = NavigationRoot(hDlg);
    TrackDefaultButton(root);  // the focus may have moved by mouse
    const bool fromControl = msg->hwnd != hDlg;
    switch (msg->message) {
        case WM_KEYDOWN: {
            const UINT code = fromControl ? DlgCode(msg->hwnd, msg) : 0;
            if (code & DLGC_WANTALLKEYS) break;
            switch (msg->wParam) {
                case VK_TAB:
                    if (code & DLGC_WANTTAB) break;
                    if (HWND next = GetNextDlgTabItem(root, GetFocus(), GetKeyState(VK_SHIFT) < 0))
                        SetDialogFocus(root, next);
                    return TRUE;
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN:
                    if (code & DLGC_WANTARROWS) break;
                    MoveInGroup(root, GetFocus(), msg->wParam == VK_LEFT || msg->wParam == VK_UP);
                    return TRUE;
                case VK_RETURN: return PressEnter(hDlg) ? TRUE : FALSE;
                case VK_ESCAPE: return PressEscape(hDlg) ? TRUE : FALSE;
                default: break;
            }
            break;
        }
        case WM_CHAR: {
            const UINT code = fromControl ? DlgCode(msg->hwnd, msg) : 0;
            if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
            const auto ch = static_cast<wchar_t>(msg->wParam);
            if (ch == L'\t' || ch == L'\r' || ch == 0x1B) return TRUE;  // the keys above had their effect
            if (Mnemonic(root, ch)) return TRUE;
            break;
        }
        case WM_SYSCHAR:
            if (Mnemonic(root, static_cast<wchar_t>(msg->wParam))) return TRUE;
            break;
        default: break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}
