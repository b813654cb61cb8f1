// Dialogs for tests: the test program's resources (resources/test.pxrc), a dialog procedure
// that records what its dialog hears, and small stand-ins for the standard controls where the
// layer has none registered yet (they answer WM_GETDLGCODE, checks, clicks and combo strings
// as the controls do, and nothing else).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "win_display.h"
#include "winuser.h"

namespace px::win::test {

struct DialogMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<DialogMessage>& DialogLog() {
    static std::vector<DialogMessage> log;
    return log;
}

// What the recording dialog procedure answers: a handler returns true when it handled the
// message (result in `result`, a DLGPROC's return value).
using DialogHandler = std::function<bool(HWND, UINT, WPARAM, LPARAM, INT_PTR& result)>;
inline std::vector<DialogHandler>& DialogHandlers() {
    static std::vector<DialogHandler> handlers;
    return handlers;
}

// Records every message; WM_INITDIALOG answers TRUE, IDOK and IDCANCEL end a dialog unless a
// handler takes them.
inline INT_PTR RecordingDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogLog().push_back(DialogMessage{hDlg, msg, wParam, lParam});
    for (auto& handler : DialogHandlers()) {
        INT_PTR result = 0;
        if (handler(hDlg, msg, wParam, lParam, result)) return result;
    }
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(hDlg, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// ---- stand-in controls ---------------------------------------------------------------------

inline std::map<HWND, std::vector<std::wstring>>& ComboStrings() {
    static std::map<HWND, std::vector<std::wstring>> strings;
    return strings;
}

// A plain look, so that pictures of dialogs show where the controls are.
inline void PaintStandIn(HWND hwnd, UINT edge, UINT format, bool box = false) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, GetSysColorBrush(edge == EDGE_SUNKEN ? COLOR_WINDOW : COLOR_BTNFACE));
    if (edge) DrawEdge(dc, &r, edge, BF_RECT | BF_ADJUST);
    if (box) {
        RECT mark{r.left, r.top + (r.bottom - r.top - 13) / 2, r.left + 13,
                  r.top + (r.bottom - r.top + 13) / 2};
        DrawEdge(dc, &mark, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillRect(dc, &mark, GetSysColorBrush(COLOR_WINDOW));
        InflateRect(&mark, -2, -2);
        if (GetProp(hwnd, L"check")) FillRect(dc, &mark, GetSysColorBrush(COLOR_WINDOWTEXT));
        r.left += 17;
    }
    if (HICON icon = static_cast<HICON>(GetProp(hwnd, L"icon"))) DrawIcon(dc, 0, 0, icon);
    wchar_t text[128] = {};
    GetWindowText(hwnd, text, 128);
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(GetParent(hwnd), WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text, -1, &r, format);
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

inline LRESULT StandInButton(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const DWORD type = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & 0xF;
    auto check = [&] { return static_cast<LRESULT>(GetProp(hwnd, L"check")); };
    switch (msg) {
        case WM_GETDLGCODE:
            switch (type) {
                case 0x0: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
                case 0x1: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
                case 0x4:
                case 0x9: return DLGC_BUTTON | DLGC_RADIOBUTTON;
                case 0x7: return DLGC_STATIC;
                default: return DLGC_BUTTON;
            }
        case 0x00F0: return check();  // BM_GETCHECK
        case 0x00F1:                  // BM_SETCHECK
            SetProp(hwnd, L"check", static_cast<HANDLE>(wParam));
            return 0;
        case 0x00F4:  // BM_SETSTYLE
            SetWindowLong(
                hwnd, GWL_STYLE,
                static_cast<LONG>((static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & 0xFFFF0000u) |
                                  (wParam & 0xFFFF)));
            return 0;
        case WM_PAINT:
            if (type == 0x7)
                PaintStandIn(hwnd, EDGE_ETCHED, DT_SINGLELINE | DT_TOP);
            else if (type <= 0x1)
                PaintStandIn(hwnd, EDGE_RAISED, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
            else
                PaintStandIn(hwnd, 0, DT_SINGLELINE | DT_VCENTER, true);
            return 0;
        case 0x00F5: {  // BM_CLICK
            if (type == 0x3) SendMessage(hwnd, 0x00F1, check() ? 0 : 1, 0);
            if (type == 0x9) {
                for (HWND h = GetNextDlgGroupItem(GetParent(hwnd), hwnd, FALSE); h && h != hwnd;
                     h = GetNextDlgGroupItem(GetParent(hwnd), h, FALSE))
                    SendMessage(h, 0x00F1, 0, 0);
                SendMessage(hwnd, 0x00F1, 1, 0);
            }
            SendMessage(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), 0),
                        static_cast<LPARAM>(hwnd));
            return 0;
        }
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

inline LRESULT StandInStatic(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETDLGCODE) return DLGC_STATIC;
    if (msg == 0x0170)
        return static_cast<LRESULT>(SetProp(hwnd, L"icon", static_cast<HANDLE>(wParam)));  // STM_SETICON
    if (msg == 0x0171) return static_cast<LRESULT>(GetProp(hwnd, L"icon"));                // STM_GETICON
    if (msg == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        if ((cs->style & 0x1F) == 0x3 /* SS_ICON */ && IS_INTRESOURCE(cs->lpszName)) {
            SetProp(hwnd, L"icon", LoadIcon(cs->hInstance, cs->lpszName));
            SetWindowPos(hwnd, 0, 0, 0, 32, 32, SWP_NOMOVE | SWP_NOZORDER);  // as big as its icon
        }
    }
    if (msg == WM_PAINT) {
        PaintStandIn(hwnd, 0, DT_WORDBREAK);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline LRESULT StandInEdit(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_PAINT: PaintStandIn(hwnd, EDGE_SUNKEN, DT_SINGLELINE | DT_VCENTER); return 0;
        case 0x00B0:  // EM_GETSEL
            return MAKELONG(static_cast<WORD>(GetProp(hwnd, L"from")),
                            static_cast<WORD>(GetProp(hwnd, L"to")));
        case 0x00B1: {  // EM_SETSEL
            const auto length = static_cast<HANDLE>(GetWindowTextLength(hwnd));
            SetProp(hwnd, L"from", std::min(static_cast<HANDLE>(wParam), length));
            SetProp(hwnd, L"to", lParam < 0 ? length : std::min(static_cast<HANDLE>(lParam), length));
            return 0;
        }
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

inline LRESULT StandInCombo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& strings = ComboStrings()[hwnd];
    switch (msg) {
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_CREATE: {  // a closed drop-down list is one line high
            RECT r;
            GetClientRect(hwnd, &r);
            SetWindowPos(hwnd, 0, 0, 0, r.right, std::min<LONG>(r.bottom, 21), SWP_NOMOVE | SWP_NOZORDER);
            return 0;
        }
        case WM_PAINT: {
            LRESULT selected = static_cast<LRESULT>(GetProp(hwnd, L"selection")) - 1;
            SetWindowText(hwnd, selected >= 0 ? strings[static_cast<size_t>(selected)].c_str() : L"");
            PaintStandIn(hwnd, EDGE_SUNKEN, DT_SINGLELINE | DT_VCENTER);
            return 0;
        }
        case 0x0143:  // CB_ADDSTRING
            strings.push_back(reinterpret_cast<LPCWSTR>(lParam));
            return static_cast<LRESULT>(strings.size() - 1);
        case 0x0146: return static_cast<LRESULT>(strings.size());  // CB_GETCOUNT
        case 0x0148:                                               // CB_GETLBTEXT
            if (wParam >= strings.size()) return -1;
            std::wcscpy(reinterpret_cast<LPWSTR>(lParam), strings[wParam].c_str());
            return static_cast<LRESULT>(strings[wParam].size());
        case 0x014E:  // CB_SETCURSEL
            if (wParam >= strings.size()) return -1;
            SetProp(hwnd, L"selection", static_cast<HANDLE>(wParam + 1));
            return static_cast<LRESULT>(wParam);
        case 0x0147: return static_cast<LRESULT>(GetProp(hwnd, L"selection")) - 1;
        case 0x0158:  // CB_FINDSTRINGEXACT
            for (size_t i = 0; i < strings.size(); ++i)
                if (strings[i] == reinterpret_cast<LPCWSTR>(lParam)) return static_cast<LRESULT>(i);
            return -1;
        case WM_NCDESTROY: ComboStrings().erase(hwnd); return DefWindowProc(hwnd, msg, wParam, lParam);
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Registers the stand-ins under the standard names the layer does not have yet.
inline void RegisterStandInControls() {
    const std::pair<LPCWSTR, WNDPROC> controls[] = {{L"Button", StandInButton},
                                                    {L"Static", StandInStatic},
                                                    {L"Edit", StandInEdit},
                                                    {L"ComboBox", StandInCombo}};
    for (const auto& [name, proc] : controls) {
        WNDCLASS existing;
        if (GetClassInfo(0, name, &existing)) continue;
        WNDCLASS wc;
        wc.lpfnWndProc = proc;
        wc.lpszClassName = name;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClass(&wc);
    }
}

// A template of the test resources as a program's dialog class finds it.
inline LPCDLGTEMPLATE TestTemplate(UINT id) {
    return static_cast<LPCDLGTEMPLATE>(
        LockResource(LoadResource(0, FindResource(0, MAKEINTRESOURCE(id), RT_DIALOG))));
}

// A copy of a template of the test resources whose control class `from` is renamed `to` (of the
// same length), for templates the layer cannot make.
inline std::vector<uint8_t> TemplateWithClassRenamed(UINT id, std::u16string_view from,
                                                     std::u16string_view to) {
    HRSRC found = FindResource(0, MAKEINTRESOURCE(id), RT_DIALOG);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(0, found)));
    std::vector<uint8_t> copy(bytes, bytes + SizeofResource(0, found));
    auto asBytes = [](std::u16string_view s) {
        return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(s.data()),
                                    reinterpret_cast<const uint8_t*>(s.data() + s.size()));
    };
    std::vector<uint8_t> old = asBytes(from), replacement = asBytes(to);
    auto at = std::search(copy.begin(), copy.end(), old.begin(), old.end());
    EXPECT_NE(at, copy.end());
    if (at != copy.end() && old.size() == replacement.size())
        std::copy(replacement.begin(), replacement.end(), at);
    return copy;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SelectDisplayBackend("headless"));
        RegisterStandInControls();
        DialogLog().clear();
        DialogHandlers().clear();
    }

    void TearDown() override {
        for (HWND h : created_)
            if (IsWindow(h)) DestroyWindow(h);
        Pump();
        DialogHandlers().clear();
    }

    // A modeless dialog of the test resources, destroyed after the test.
    HWND Open(UINT id, HWND parent = 0) {
        HWND dialog = CreateDialogParam(0, MAKEINTRESOURCE(id), parent, RecordingDialogProc, 0);
        if (dialog) created_.push_back(dialog);
        return dialog;
    }

    // A plain top-level window (an owner, a frame).
    HWND Frame() {
        static const bool registered = [] {
            WNDCLASS wc;
            wc.lpfnWndProc = DefWindowProc;
            wc.lpszClassName = L"TestFrame";
            return RegisterClass(&wc) != 0;
        }();
        (void)registered;
        HWND frame = CreateWindowEx(0, L"TestFrame", L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                    800, 600, 0, 0, 0, nullptr);
        created_.push_back(frame);
        return frame;
    }

    // Dispatches until nothing is left. With a dialog, each of its messages goes first through
    // IsDialogMessage of the innermost dialog that holds its window, as a framework's loop does.
    static void Pump(HWND dialog = 0) {
        MSG msg;
        for (int i = 0; i < 10000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) {
            HWND through = 0;
            if (dialog && IsWindow(dialog) && (msg.hwnd == dialog || IsChild(dialog, msg.hwnd)))
                for (HWND h = msg.hwnd; h && !through; h = h == dialog ? 0 : GetAncestor(h, GA_PARENT)) {
                    wchar_t name[16] = {};
                    GetClassName(h, name, 16);
                    if (std::wstring(name) == L"#32770") through = h;
                }
            if (through && IsDialogMessage(through, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    // The commands the dialog heard (WM_COMMAND with BN_CLICKED, not the controls' other
    // notifications), in order.
    static std::vector<int> Commands(HWND dialog) {
        std::vector<int> ids;
        for (const DialogMessage& m : DialogLog())
            if (m.hwnd == dialog && m.message == WM_COMMAND && HIWORD(m.wParam) == 0)
                ids.push_back(LOWORD(m.wParam));
        return ids;
    }

    std::vector<HWND> created_;
};

}  // namespace px::win::test
