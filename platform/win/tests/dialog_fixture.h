// Dialogs for tests: the test program's resources (resources/test.pxrc) and a dialog procedure
// that records what its dialog hears.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "commctrl.h"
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

// A template of the test resources as a program's dialog class finds it.
inline LPCDLGTEMPLATE TestTemplate(UINT id) {
    return static_cast<LPCDLGTEMPLATE>(
        LockResource(LoadResource(0, FindResource(0, MAKEINTRESOURCE(id), RT_DIALOG))));
}

// What a program does in the sample dialog's WM_INITDIALOG: the combo's strings, a list of
// eight cameras with check boxes (more than the list shows) and the progress bar at 60%.
inline void FillSampleDialog(HWND hDlg) {
    AddDialogItems(hDlg, TestTemplate(IDD_SAMPLE));
    HWND list = GetDlgItem(hDlg, IDC_CHANNELS);
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const wchar_t* headings[] = {L"Channel", L"State"};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW column;
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = i == 0 ? 100 : 70;
        column.pszText = const_cast<LPWSTR>(headings[i]);
        SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    for (int i = 0; i < 8; ++i) {
        std::wstring name = L"Camera " + std::to_wstring(i + 1);
        LVITEMW item;
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = name.data();
        SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        item.iSubItem = 1;
        item.pszText = const_cast<LPWSTR>(i % 3 == 0 ? L"录像" : L"Idle");
        SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    SendDlgItemMessage(hDlg, IDC_PROGRESS, PBM_SETPOS, 60, 0);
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
