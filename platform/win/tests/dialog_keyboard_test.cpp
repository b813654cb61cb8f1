// The dialog keyboard: Tab order (into a child dialog), arrows in radio groups, Enter and Esc
// with focused, default, disabled and missing buttons, mnemonics, and controls that keep keys
// for themselves. Keys go in as real input and through IsDialogMessage.
#include <gtest/gtest.h>

#include "dialog_fixture.h"

using namespace px::win::test;

namespace {

struct Key {
    UINT vk = 0;     // a key pressed and released
    wchar_t ch = 0;  // or a character typed
    bool shift = false;
    bool alt = false;
};
Key Press(UINT vk, bool shift = false) { return Key{vk, 0, shift, false}; }
Key Type(wchar_t ch, bool alt = false) { return Key{0, ch, false, alt}; }

class DialogKeyboardTest : public DialogTest {
protected:
    // The dialog shown and active, with the page dialog placed after `pageAfter` (0: none).
    HWND Show(UINT id, int pageAfter = 0) {
        HWND dialog = Open(id);
        if (pageAfter) {
            page_ = Open(IDD_PAGE, dialog);
            SetWindowPos(page_, GetDlgItem(dialog, pageAfter), 0, 150, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        }
        ShowWindow(dialog, SW_SHOW);
        Pump(dialog);
        return dialog;
    }

    // Focus on the control with `id` in the dialog or its page, as WM_NEXTDLGCTL gives it.
    void Focus(HWND dialog, int id) {
        HWND control = GetDlgItem(dialog, id);
        if (!control && page_) control = GetDlgItem(page_, id);
        ASSERT_NE(control, 0u) << id;
        SendMessage(dialog, WM_NEXTDLGCTL, static_cast<WPARAM>(control), TRUE);
        Pump(dialog);
    }

    // Types the keys into the dialog.
    void Keys(HWND dialog, const std::vector<Key>& keys) {
        // Each event is taken before the next: modifiers count as they are when a key is read.
        auto key = [&](UINT vk, bool down) {
            px::win::InjectKey(vk, down);
            Pump(dialog);
        };
        for (const Key& k : keys) {
            if (k.shift) key(VK_SHIFT, true);
            if (k.alt) key(VK_MENU, true);
            if (k.vk) {
                key(k.vk, true);
                key(k.vk, false);
            } else {
                px::win::InjectChar(k.ch);
                Pump(dialog);
            }
            if (k.alt) key(VK_MENU, false);
            if (k.shift) key(VK_SHIFT, false);
        }
    }

    static int FocusId() { return GetFocus() ? GetDlgCtrlID(GetFocus()) : 0; }

    HWND page_ = 0;
};

struct KeyCase {
    const char* name;
    UINT dialog;
    int pageAfter;  // the page dialog goes after this control (0: no page)
    int focus;      // where the focus starts
    std::vector<Key> keys;
    int expectFocus;
    std::vector<int> expectCommands;  // heard by the top-level dialog
};

TEST_F(DialogKeyboardTest, KeysMoveFocusAndPressButtonsByTheDialogRules) {
    const KeyCase cases[] = {
        // Tab order: tab stops in creation order, labels and non-first radio buttons skipped.
        {"tab from the edit", IDD_KEYS, 0, IDC_NAME, {Press(VK_TAB)}, IDC_RED, {}},
        {"tab through the dialog",
         IDD_KEYS,
         0,
         IDC_RED,
         {Press(VK_TAB), Press(VK_TAB), Press(VK_TAB)},
         IDOK,
         {}},
        {"tab wraps to the first", IDD_KEYS, 0, IDCANCEL, {Press(VK_TAB)}, IDC_NAME, {}},
        {"shift-tab wraps to the last", IDD_KEYS, 0, IDC_NAME, {Press(VK_TAB, true)}, IDCANCEL, {}},
        {"tab into a child dialog", IDD_KEYS, IDC_LOOP, IDC_LOOP, {Press(VK_TAB)}, IDC_PAGE_EDIT, {}},
        {"tab through and out of it",
         IDD_KEYS,
         IDC_LOOP,
         IDC_PAGE_EDIT,
         {Press(VK_TAB), Press(VK_TAB), Press(VK_TAB)},
         IDC_APPLY,
         {}},
        {"shift-tab back into it", IDD_KEYS, IDC_LOOP, IDC_APPLY, {Press(VK_TAB, true)}, IDC_PAGE_BUTTON, {}},
        // Arrows move within a group, check auto radio buttons, skip disabled ones and wrap.
        {"down checks the next radio", IDD_KEYS, 0, IDC_RED, {Press(VK_DOWN)}, IDC_GREEN, {IDC_GREEN}},
        {"down skips a disabled radio", IDD_KEYS, 0, IDC_GREEN, {Press(VK_DOWN)}, IDC_CYAN, {IDC_CYAN}},
        {"down wraps inside the group", IDD_KEYS, 0, IDC_CYAN, {Press(VK_DOWN)}, IDC_RED, {IDC_RED}},
        {"up wraps backwards", IDD_KEYS, 0, IDC_RED, {Press(VK_UP)}, IDC_CYAN, {IDC_CYAN}},
        {"right moves on in a group of buttons", IDD_KEYS, 0, IDC_LOOP, {Press(VK_RIGHT)}, IDC_APPLY, {}},
        // Enter: the focused push button, else the default one.
        {"enter on a push button", IDD_KEYS, 0, IDC_APPLY, {Press(VK_RETURN)}, IDC_APPLY, {IDC_APPLY}},
        {"enter elsewhere: the default", IDD_KEYS, 0, IDC_NAME, {Press(VK_RETURN)}, IDC_NAME, {IDOK}},
        {"enter, default disabled", IDD_SAVE_DISABLED, 0, IDC_NAME, {Press(VK_RETURN)}, IDC_NAME, {}},
        {"enter, no default, no OK", IDD_NO_OK, 0, IDC_NAME, {Press(VK_RETURN)}, IDC_NAME, {}},
        // Esc cancels, also without a Cancel button.
        {"escape", IDD_KEYS, 0, IDC_NAME, {Press(VK_ESCAPE)}, IDC_NAME, {IDCANCEL}},
        {"escape without cancel", IDD_NO_OK, 0, IDC_NAME, {Press(VK_ESCAPE)}, IDC_NAME, {IDCANCEL}},
        // Mnemonics: buttons are pressed, labels pass the focus on; plain letters only where the
        // focus takes no characters.
        {"alt-a presses apply", IDD_KEYS, 0, IDC_NAME, {Type(L'a', true)}, IDC_APPLY, {IDC_APPLY}},
        {"alt-n reaches the edit", IDD_KEYS, 0, IDC_LOOP, {Type(L'N', true)}, IDC_NAME, {}},
        {"alt-g checks green", IDD_KEYS, 0, IDC_NAME, {Type(L'g', true)}, IDC_GREEN, {IDC_GREEN}},
        {"a letter on a button", IDD_KEYS, 0, IDC_APPLY, {Type(L'l')}, IDC_LOOP, {IDC_LOOP}},
        {"a letter in an edit is text", IDD_KEYS, 0, IDC_NAME, {Type(L'l')}, IDC_NAME, {}},
        {"no such mnemonic", IDD_KEYS, 0, IDC_APPLY, {Type(L'z', true)}, IDC_APPLY, {}},
        // In a child dialog Enter and Esc act for the top-level dialog.
        {"enter in the child dialog",
         IDD_KEYS,
         IDC_LOOP,
         IDC_PAGE_EDIT,
         {Press(VK_RETURN)},
         IDC_PAGE_EDIT,
         {IDOK}},
        {"escape in the child dialog",
         IDD_KEYS,
         IDC_LOOP,
         IDC_PAGE_BOX,
         {Press(VK_ESCAPE)},
         IDC_PAGE_BOX,
         {IDCANCEL}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        page_ = 0;
        HWND dialog = Show(c.dialog, c.pageAfter);
        // Nothing may end the dialog here: the commands are only recorded.
        DialogHandlers().push_back([](HWND, UINT msg, WPARAM, LPARAM, INT_PTR& result) {
            result = TRUE;
            return msg == WM_COMMAND;
        });
        Focus(dialog, c.focus);
        DialogLog().clear();
        Keys(dialog, c.keys);
        EXPECT_EQ(FocusId(), c.expectFocus);
        EXPECT_EQ(Commands(dialog), c.expectCommands);
        DialogHandlers().clear();
        DestroyWindow(dialog);
    }
}

TEST_F(DialogKeyboardTest, TabSelectsAnEditsTextAndTheDefaultButtonFollowsTheFocus) {
    HWND dialog = Show(IDD_KEYS);
    SetDlgItemText(dialog, IDC_NAME, L"cam 1");
    auto type = [&](int id) { return GetWindowLong(GetDlgItem(dialog, id), GWL_STYLE) & 0xF; };
    Focus(dialog, IDC_NAME);
    EXPECT_EQ(type(IDOK), 1);  // the template's default
    EXPECT_EQ(type(IDC_APPLY), 0);
    Focus(dialog, IDC_LOOP);
    Keys(dialog, {Press(VK_TAB)});
    ASSERT_EQ(FocusId(), IDC_APPLY);
    EXPECT_EQ(type(IDC_APPLY), 1);  // a focused push button is the default
    EXPECT_EQ(type(IDOK), 0);
    Keys(dialog, {Press(VK_TAB), Press(VK_TAB)});
    ASSERT_EQ(FocusId(), IDCANCEL);
    EXPECT_EQ(type(IDCANCEL), 1);
    EXPECT_EQ(type(IDC_APPLY), 0);
    Keys(dialog, {Press(VK_TAB)});
    ASSERT_EQ(FocusId(), IDC_NAME);
    EXPECT_EQ(type(IDOK), 1);  // leaving the push buttons restores the template's default
    EXPECT_EQ(type(IDCANCEL), 0);
    EXPECT_EQ(SendDlgItemMessage(dialog, IDC_NAME, EM_GETSEL, 0, 0), MAKELONG(0, 5));  // all selected

    // DM_SETDEFID moves the default; DM_GETDEFID tells it.
    SendMessage(dialog, DM_SETDEFID, IDC_APPLY, 0);
    EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDC_APPLY, DC_HASDEFID));
    EXPECT_EQ(type(IDC_APPLY), 1);
    EXPECT_EQ(type(IDOK), 0);
}

// A control that wants every key (as a video window wants Escape).
LRESULT KeyEater(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    if (msg == WM_KEYDOWN) SetProp(hwnd, L"last key", static_cast<HANDLE>(wParam));
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(DialogKeyboardTest, AControlThatWantsAllKeysKeepsEscapeAndEnter) {
    WNDCLASS wc;
    wc.lpfnWndProc = KeyEater;
    wc.lpszClassName = L"KeyEater";
    RegisterClass(&wc);
    HWND dialog = Show(IDD_KEYS);
    HWND eater = CreateWindowEx(0, L"KeyEater", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 20, 20, dialog,
                                static_cast<HMENU>(555), 0, nullptr);
    Focus(dialog, 555);
    DialogLog().clear();
    Keys(dialog, {Press(VK_ESCAPE)});
    EXPECT_EQ(GetProp(eater, L"last key"), VK_ESCAPE);
    Keys(dialog, {Press(VK_TAB)});
    EXPECT_EQ(GetProp(eater, L"last key"), VK_TAB);
    EXPECT_EQ(FocusId(), 555);
    EXPECT_TRUE(Commands(dialog).empty());
}

TEST_F(DialogKeyboardTest, AChildDialogInAFrameLeavesEnterAndEscapeToTheFrame) {
    HWND frame = Frame();
    HWND pane = Open(IDD_PAGE, frame);
    ASSERT_NE(pane, 0u);
    SetActiveWindow(frame);
    SendMessage(pane, WM_NEXTDLGCTL, static_cast<WPARAM>(GetDlgItem(pane, IDC_PAGE_EDIT)), TRUE);
    Pump();
    DialogLog().clear();
    for (UINT vk : {VK_ESCAPE, VK_RETURN}) {
        px::win::InjectKey(vk, true);
        MSG msg;
        ASSERT_TRUE(PeekMessage(&msg, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
        EXPECT_FALSE(IsDialogMessage(pane, &msg)) << vk;
        px::win::InjectKey(vk, false);
        Pump();
    }
    EXPECT_TRUE(Commands(pane).empty());
    EXPECT_TRUE(IsWindow(pane));
}

TEST_F(DialogKeyboardTest, FocusIsKeptWhileTheDialogIsInactiveAndGivenBack) {
    HWND frame = Frame();
    HWND dialog = Show(IDD_KEYS);
    Focus(dialog, IDC_LOOP);
    SetActiveWindow(frame);
    Pump();
    EXPECT_NE(GetFocus(), GetDlgItem(dialog, IDC_LOOP));
    SetActiveWindow(dialog);
    Pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_LOOP));
    // Focus given to the dialog itself goes on to that control too.
    SetFocus(dialog);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_LOOP));
}

TEST_F(DialogKeyboardTest, ADialogWithoutFocusableControlsTakesTheFocusAndItsEscape) {
    HWND frame = Frame();
    SetFocus(frame);
    HWND dialog = Open(IDD_PICTURES, frame);
    ShowWindow(dialog, SW_SHOW);
    Pump(dialog);
    EXPECT_EQ(GetFocus(), dialog);
    // Active again after another window was: still the dialog's keys.
    SetActiveWindow(frame);
    Pump();
    SetActiveWindow(dialog);
    Pump(dialog);
    EXPECT_EQ(GetFocus(), dialog);
    DialogLog().clear();
    Keys(dialog, {Press(VK_ESCAPE)});
    EXPECT_EQ(Commands(dialog), std::vector<int>{IDCANCEL});
}

}  // namespace
