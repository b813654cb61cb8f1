// Edits driven by injected keys, characters and the mouse: editing keys and selections, the
// notifications, number-only, password, read-only and limited edits, the clipboard, Chinese
// input, multi-line scrolling, and their pictures.
#include "control_test.h"

using namespace px::win::test;
using px::win::InjectChar;
using px::win::InjectKey;
using px::win::InjectMouse;

namespace {

// The positions come through the two out parameters because the return value of EM_GETSEL packs
// both into 16 bits each. Returning a pair lets one comparison check both ends; equal ends mean a
// bare caret.
std::pair<DWORD, DWORD> SelectionOf(HWND edit) {
    DWORD start = 0, end = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

// Measures in a memory DC with the default GUI font, so no window is needed. The widths match what
// an edit shows only as long as the edit draws with that same font; the mouse and pixel checks
// below rest on this.
int TextWidth(const std::wstring& text) {
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    DeleteDC(dc);
    return size.cx;
}

// Added to a TextWidth result, it turns a width of text into a client x coordinate; the pictures
// also use it to leave the margin strips unmasked.
constexpr int kMargin = 2;  // the edit's text margin

// One step of a key script: characters, or a key with its modifier (0: none).
struct Step {
    UINT modifier;
    UINT vk;
    // When not null this wins: the runner then ignores modifier and vk.
    const wchar_t* text;
};
Step KeyStep(UINT vk) { return Step{0, vk, nullptr}; }
Step Shift(UINT vk) { return Step{VK_SHIFT, vk, nullptr}; }
Step Ctrl(UINT vk) { return Step{VK_CONTROL, vk, nullptr}; }
Step TypeStep(const wchar_t* text) { return Step{0, 0, text}; }

// One row of the table: the text and selection expected once all the steps have run. Equal
// selStart and selEnd mean a caret with nothing selected.
struct EditingCase {
    const char* name;
    const wchar_t* initial;
    std::vector<Step> steps;
    const wchar_t* text;
    DWORD selStart;
    DWORD selEnd;
};

}  // namespace

TEST_F(ControlTest, EditingKeysChangeTextAndSelection) {
    // Positions count characters from 0. In "ctrl+left by word" the caret goes from 13 to 8, the
    // start of "three", and the typed X moves it on to 9. In "delete after arrows" it stands at 2,
    // so "c" goes and the caret stays.
    const EditingCase cases[] = {
        {"typing", L"", {TypeStep(L"abc")}, L"abc", 3, 3},
        {"backspace at the end", L"abc", {KeyStep(VK_END), KeyStep(VK_BACK)}, L"ab", 2, 2},
        {"typing replaces Shift+Home",
         L"hello",
         {KeyStep(VK_END), Shift(VK_HOME), TypeStep(L"x")},
         L"x",
         1,
         1},
        {"delete after arrows",
         L"abcd",
         {KeyStep(VK_HOME), KeyStep(VK_RIGHT), KeyStep(VK_RIGHT), KeyStep(VK_DELETE)},
         L"abd",
         2,
         2},
        {"ctrl+left by word",
         L"one two three",
         {KeyStep(VK_END), Ctrl(VK_LEFT), TypeStep(L"X")},
         L"one two Xthree",
         9,
         9},
        {"ctrl+right by word",
         L"one two",
         {KeyStep(VK_HOME), Ctrl(VK_RIGHT), TypeStep(L"X")},
         L"one Xtwo",
         5,
         5},
        {"ctrl+a then type", L"abc", {Ctrl('A'), TypeStep(L"z")}, L"z", 1, 1},
        {"shift+right extends", L"abc", {KeyStep(VK_HOME), Shift(VK_RIGHT), Shift(VK_RIGHT)}, L"abc", 0, 2},
        {"backspace removes the selection",
         L"abc",
         {KeyStep(VK_HOME), Shift(VK_RIGHT), KeyStep(VK_BACK)},
         L"bc",
         0,
         0},
        {"left ends the selection at its start",
         L"abcdef",
         {Ctrl('A'), KeyStep(VK_LEFT), TypeStep(L"X")},
         L"Xabcdef",
         1,
         1},
        {"delete at the end does nothing", L"ab", {KeyStep(VK_END), KeyStep(VK_DELETE)}, L"ab", 2, 2},
        {"shift+delete cuts", L"abc", {Ctrl('A'), Shift(VK_DELETE)}, L"", 0, 0},
    };
    // Each case gets its own edit, destroyed at the end of the round, so no text, selection or
    // focus carries over into the next one.
    for (const EditingCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = Control(L"Edit", c.initial, WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 22);
        SetFocus(edit);
        Pump();
        for (const Step& step : c.steps) {
            // The order matters: a text step also has modifier 0 and vk 0, so testing the text
            // last would press key 0 instead.
            if (step.text)
                Type(step.text);
            else if (step.modifier)
                PressWith(step.modifier, step.vk);
            else
                Press(step.vk);
        }
        EXPECT_EQ(TextOf(edit), std::wstring(c.text));
        EXPECT_EQ(SelectionOf(edit), std::make_pair(c.selStart, c.selEnd));
        DestroyWindow(edit);
    }
}

TEST_F(ControlTest, EditsNotifyEveryChangeOfTheirText) {
    HWND edit = Control(L"Edit", L"", WS_BORDER, 10, 10, 200, 22, 5);
    SetFocus(edit);
    Pump();
    // Drops whatever creation and focusing recorded. The counts below run on from here without
    // another reset, which is why they go 2, 2, 3, 4.
    ClearRecords();
    Type(L"ab");
    EXPECT_EQ(CommandCount(EN_CHANGE), 2);
    Press(VK_LEFT);
    // The range 0 to -1 selects everything. Neither this nor the arrow key touches the text, so
    // the count stays at 2.
    SendMessage(edit, EM_SETSEL, 0, -1);
    EXPECT_EQ(CommandCount(EN_CHANGE), 2);
    // Programmatic text changes notify too.
    SetWindowText(edit, L"set");
    EXPECT_EQ(CommandCount(EN_CHANGE), 3);
    EXPECT_EQ(Commands().back().id, 5);
    EXPECT_EQ(Commands().back().control, edit);
    EXPECT_EQ(GetWindowTextLength(edit), 3);
    SendMessage(edit, EM_SETSEL, 1, 2);
    // Replaces the "e" of "set". The removal and the insertion together count as one change,
    // taking the total from 3 to 4.
    SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"XY"));
    EXPECT_EQ(TextOf(edit), L"sXYt");
    EXPECT_EQ(CommandCount(EN_CHANGE), 4);
    // Focus changes are told as well.
    SetFocus(parent_);
    EXPECT_EQ(CommandCount(EN_KILLFOCUS), 1);
}

TEST_F(ControlTest, NumberPasswordAndReadOnlyEdits) {
    HWND number = Control(L"Edit", L"", ES_NUMBER, 10, 10, 100, 22, 1);
    SetFocus(number);
    Type(L"a1b2-3");
    EXPECT_EQ(TextOf(number), L"123");

    px::win::test::Log().clear();
    HWND password = Control(L"Edit", L"", ES_PASSWORD, 10, 40, 100, 22, 2);
    SetFocus(password);
    Type(L"secret");
    EXPECT_EQ(TextOf(password), L"secret");
    // No character was set: '*' is what ES_PASSWORD gives by default.
    EXPECT_EQ(SendMessage(password, EM_GETPASSWORDCHAR, 0, 0), L'*');
    // Nothing of a password leaves through the clipboard.
    SetWindowText(number, L"kept");
    // Puts "kept" on the clipboard as a marker. If Ctrl+C or Ctrl+X in the password edit copied
    // anything, the paste further down would bring that instead.
    SendMessage(number, EM_SETSEL, 0, -1);
    SendMessage(number, WM_COPY, 0, 0);
    SendMessage(password, EM_SETSEL, 0, -1);
    PressWith(VK_CONTROL, 'C');
    PressWith(VK_CONTROL, 'X');
    EXPECT_EQ(TextOf(password), L"secret");
    // Emptied first, so that what appears after Ctrl+V can only come from the clipboard. The
    // letters of "kept" arrive although the edit is ES_NUMBER: the digit filter acts on typed
    // characters, not on pasted ones.
    SetWindowText(number, L"");
    SetFocus(number);
    PressWith(VK_CONTROL, 'V');
    EXPECT_EQ(TextOf(number), L"kept");

    HWND readOnly = Control(L"Edit", L"fixed", ES_READONLY, 10, 70, 100, 22, 3);
    SetFocus(readOnly);
    Press(VK_END);
    Type(L"x");
    Press(VK_BACK);
    Press(VK_DELETE);
    // The clipboard still holds "kept", so this paste has something to insert and must be refused
    // for the style alone.
    PressWith(VK_CONTROL, 'V');
    EXPECT_EQ(TextOf(readOnly), L"fixed");
    // Lifts the state on the living window. The caret is still at the end from VK_END, so the "!"
    // lands after "fixed".
    SendMessage(readOnly, EM_SETREADONLY, FALSE, 0);
    Type(L"!");
    EXPECT_EQ(TextOf(readOnly), L"fixed!");
}

TEST_F(ControlTest, TheLimitCutsWhatTheUserEntersButNotSetWindowText) {
    HWND edit = Control(L"Edit", L"", 0, 10, 10, 200, 22, 8);
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    EXPECT_EQ(SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 5);
    SetFocus(edit);
    ClearRecords();
    // Seven characters against a limit of five: five go in with an EN_CHANGE each, and the last
    // two are refused with an EN_MAXTEXT each.
    Type(L"abcdefg");
    EXPECT_EQ(TextOf(edit), L"abcde");
    EXPECT_EQ(CommandCount(EN_CHANGE), 5);
    EXPECT_EQ(CommandCount(EN_MAXTEXT), 2);

    // A paste that does not fit is cut at the limit.
    SetWindowText(edit, L"12");
    // Sets the caret behind "12" so the paste appends. With 5 - 2 = 3 places left, "345" of
    // "345678" fits.
    SendMessage(edit, EM_SETSEL, 2, 2);
    HWND source = Control(L"Edit", L"345678", 0, 10, 40, 200, 22, 9);
    SendMessage(source, EM_SETSEL, 0, -1);
    SendMessage(source, WM_COPY, 0, 0);
    ClearRecords();
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(edit), L"12345");
    // One notification for the whole cut paste, not one for each character lost.
    EXPECT_EQ(CommandCount(EN_MAXTEXT), 1);

    SetWindowText(edit, L"longer than five");
    EXPECT_EQ(TextOf(edit), L"longer than five");
}

TEST_F(ControlTest, ClipboardCopiesCutsAndPastesBetweenEdits) {
    HWND first = Control(L"Edit", L"hello world", 0, 10, 10, 200, 22, 1);
    HWND second = Control(L"Edit", L"", 0, 10, 40, 200, 22, 2);
    SetFocus(first);
    // The end is exclusive: 6 to 11 is "world". Further down, 0 to 6 takes "hello " with its
    // space.
    SendMessage(first, EM_SETSEL, 6, 11);
    PressWith(VK_CONTROL, 'C');
    SetFocus(second);
    PressWith(VK_CONTROL, 'V');
    PressWith(VK_CONTROL, 'V');
    EXPECT_EQ(TextOf(second), L"worldworld");
    SetFocus(first);
    SendMessage(first, EM_SETSEL, 0, 6);
    PressWith(VK_CONTROL, 'X');
    EXPECT_EQ(TextOf(first), L"world");
    SetFocus(second);
    SendMessage(second, EM_SETSEL, 0, -1);
    // Shift+Insert pastes like Ctrl+V, here over the selected "worldworld", which it replaces.
    PressWith(VK_SHIFT, VK_INSERT);
    EXPECT_EQ(TextOf(second), L"hello ");
    // A single-line edit takes the first line of a pasted text.
    HWND multi = Control(L"Edit", L"one\r\ntwo", ES_MULTILINE, 10, 70, 200, 40, 3);
    SendMessage(multi, EM_SETSEL, 0, -1);
    SendMessage(multi, WM_COPY, 0, 0);
    SetWindowText(second, L"");
    SendMessage(second, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(second), L"one");
}

TEST_F(ControlTest, TheMouseMovesTheCaretAndSelects) {
    HWND edit = Control(L"Edit", L"alpha beta gamma", 0, 10, 10, 250, 22, 1);
    // The client x where the "b" of "beta" begins, which is character position 6.
    const int betaStart = kMargin + TextWidth(L"alpha ");
    // A click places the caret at the nearest character boundary and takes the focus.
    Click(edit, betaStart + 1, 10);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{6}, DWORD{6}));
    // Shift+click extends from there.
    InjectKey(VK_SHIFT, true);
    // Far right of the text but still inside the 250-pixel edit, so the selection runs to the end,
    // position 16.
    Click(edit, 245, 10);
    // Shift must be up again before the drag, or its button press would extend the old selection
    // instead of starting a new one at 0.
    InjectKey(VK_SHIFT, false);
    Pump();
    EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{6}, DWORD{16}));
    // Dragging selects, also past the end, while the edit holds the capture.
    InjectMouse(edit, 0, 10, WM_LBUTTONDOWN);
    // Outside the 250-pixel edit: the move reaches it only through the capture. Press, move and
    // release are injected separately so the capture can be checked in between.
    InjectMouse(edit, 400, 10, WM_MOUSEMOVE);
    Pump();
    EXPECT_EQ(GetCapture(), edit);
    InjectMouse(edit, 400, 10, WM_LBUTTONUP);
    Pump();
    EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{0}, DWORD{16}));
    EXPECT_EQ(GetCapture(), 0u);
    // A double click selects a word.
    Click(edit, betaStart + 3, 10);
    // The second click must hit the same spot soon after the first to count as a double click. The
    // word is 6 to 10, without the space after it.
    Click(edit, betaStart + 3, 10);
    EXPECT_EQ(SelectionOf(edit), std::make_pair(DWORD{6}, DWORD{10}));
}

TEST_F(ControlTest, ChineseTextArrivesAsCharacters) {
    HWND edit = Control(L"Edit", L"", 0, 10, 10, 200, 22, 1);
    SetFocus(edit);
    InjectChar(L'中');
    InjectChar(L'文');
    Pump();
    EXPECT_EQ(TextOf(edit), L"中文");
    // The glyphs are drawn: inked pixels where the text is.
    const auto pixels =
        px::ui_testing::WindowPixels(edit, RECT{kMargin, 0, kMargin + TextWidth(L"中文"), 22});
    // Counts the pixels that differ from the window background. The low bound of 20 proves ink
    // without depending on the exact glyph shapes.
    EXPECT_GT(pixels.width * pixels.height - pixels.Count(GetSysColor(COLOR_WINDOW)), 20);
}

TEST_F(ControlTest, MultiLineReadOnlyEditsWrapAndScroll) {
    std::wstring message;
    for (int i = 0; i < 40; ++i) message += L"word" + std::to_wstring(i) + L" ";
    message += L"\r\nlast line";
    HWND edit = Control(L"Edit", message.c_str(), ES_MULTILINE | ES_READONLY | WS_BORDER, 10, 10, 150, 60, 1);
    const LRESULT lines = SendMessage(edit, EM_GETLINECOUNT, 0, 0);
    // The text has a single line break, so more than two lines can only come from wrapping at the
    // edit's width.
    EXPECT_GT(lines, 5);
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    SetFocus(edit);
    // One notch towards the user scrolls three lines down.
    InjectMouse(edit, 20, 20, WM_MOUSEWHEEL, -WHEEL_DELTA);
    Pump();
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
    PressWith(VK_CONTROL, VK_END);
    const LRESULT first = SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    EXPECT_GT(first, 3);
    EXPECT_LT(first, lines);
    // The caret goes to the very end; the "\r\n" counts as two characters in positions, just as in
    // the string.
    EXPECT_EQ(SelectionOf(edit).first, message.size());
    PressWith(VK_CONTROL, VK_HOME);
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // Down goes one line down, keeping to the same column.
    Press(VK_DOWN);
    EXPECT_GT(SelectionOf(edit).first, 0u);
    Type(L"x");
    EXPECT_EQ(TextOf(edit), message);
    // The border is drawn around the text.
    EXPECT_EQ(px::ui_testing::WindowPixel(edit, 0, 0), RGB(0, 0, 0));

    // With WS_VSCROLL the window's bar scrolls the lines; it stays when all lines show.
    HWND scrolled = Control(L"Edit", message.c_str(), ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL,
                            170, 10, 150, 60, 2);
    RECT client;
    GetClientRect(scrolled, &client);
    // Beyond the client area's right edge lies the scroll bar, and near its bottom the down arrow:
    // one click, one line.
    Click(scrolled, client.right + 8, client.bottom - 8);
    EXPECT_EQ(SendMessage(scrolled, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    EXPECT_EQ(GetScrollPos(scrolled, SB_VERT), 1);
    SetWindowText(scrolled, L"short");
    EXPECT_TRUE(GetWindowLong(scrolled, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(GetScrollPos(scrolled, SB_VERT), 0);
}

// The look by state; the text area is masked.
TEST_F(ControlTest, EditPictures) {
    struct Picture {
        const char* golden;
        DWORD style;
        bool disabled;
    };
    const Picture pictures[] = {
        {"edit_border", WS_BORDER, false},
        {"edit_client_edge", 0, false},
        {"edit_read_only", ES_READONLY | WS_BORDER, false},
        {"edit_disabled", WS_BORDER, true},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.golden);
        HWND edit = Control(L"Edit", L"Text", p.style, 20, 20, 90, 22, 1);
        // Control is given no extended style, so the edge is added afterwards; style 0 marks the
        // one picture that needs it.
        if (p.style == 0) SetWindowLong(edit, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
        // Moves and sizes nothing: SWP_FRAMECHANGED makes the window recompute its frame, without
        // which a changed extended style would not show. The client rectangle is read only after
        // this.
        SetWindowPos(edit, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        if (p.disabled) EnableWindow(edit, FALSE);
        Pump();
        RECT text = ClientInWindow(edit);
        InflateRect(&text, -kMargin, 0);
        ExpectGolden(edit, p.golden, {text});
        DestroyWindow(edit);
    }
    // The selection of a focused edit is highlighted, the caret drawn.
    HWND edit = Control(L"Edit", L"selected", WS_BORDER, 20, 20, 120, 22, 1);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    Pump();
    const int highlighted = px::ui_testing::WindowPixels(edit).Count(GetSysColor(COLOR_HIGHLIGHT));
    // A cautious lower bound: the width of three of the eight selected letters, five rows high.
    EXPECT_GT(highlighted, TextWidth(L"sel") * 5);
    SetFocus(parent_);
    Pump();
    // Without the focus the selection is no longer painted, so no highlight pixel may remain.
    EXPECT_EQ(px::ui_testing::WindowPixels(edit).Count(GetSysColor(COLOR_HIGHLIGHT)), 0);
}
