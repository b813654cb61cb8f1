// Buttons driven by injected mouse and keys: clicks only on release inside, the check state of
// auto buttons, radio groups, owner draw, group boxes, and their pictures.
#include "../glyph_pixels.h"
#include "control_test.h"
#include "controls/control_drawing.h"

using namespace px::win::test;
using px::win::InjectMouse;

namespace {

// One row of the click test. Both check states are read from the same button and add up: the first
// after the mouse click, the second after a further BM_CLICK. An auto check box therefore goes to
// checked and back to unchecked, while an auto radio stays checked.
struct ClickCase {
    const char* name;
    DWORD style;
    UINT checkAfterOneClick;
    UINT checkAfterTwoClicks;
};

const ClickCase kClickCases[] = {
    {"push", BS_PUSHBUTTON, BST_UNCHECKED, BST_UNCHECKED},
    {"default push", BS_DEFPUSHBUTTON, BST_UNCHECKED, BST_UNCHECKED},
    {"check box", BS_CHECKBOX, BST_UNCHECKED, BST_UNCHECKED},  // the parent checks it
    {"auto check box", BS_AUTOCHECKBOX, BST_CHECKED, BST_UNCHECKED},
    {"auto radio", BS_AUTORADIOBUTTON, BST_CHECKED, BST_CHECKED},
    {"owner draw", BS_OWNERDRAW, BST_UNCHECKED, BST_UNCHECKED},
};

}  // namespace

TEST_F(ControlTest, ButtonsClickOnReleaseInsideOnly) {
    // Each style gets a fresh button that is destroyed at the end of its round, so id 7 and the
    // same place can be used again and no check state carries over.
    for (const ClickCase& c : kClickCases) {
        SCOPED_TRACE(c.name);
        HWND button = Control(L"Button", L"Go", c.style, 10, 10, 80, 24, 7);
        // Cleared once per round, so the click counts below run on from each other: 0 after the
        // release outside, 1 after the release inside, 2 after BM_CLICK.
        ClearRecords();
        // Pressed, then released outside: no click, and the capture was held meanwhile.
        InjectMouse(button, 5, 5, WM_LBUTTONDOWN);
        Pump();
        EXPECT_EQ(GetCapture(), button);
        EXPECT_TRUE(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
        // The button is 80 wide, so x = 200 lies outside it. The capture keeps the mouse messages
        // coming to it, which is how it learns to show itself unpressed.
        InjectMouse(button, 200, 5, WM_MOUSEMOVE);
        Pump();
        EXPECT_FALSE(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
        InjectMouse(button, 200, 5, WM_LBUTTONUP);
        Pump();
        EXPECT_EQ(GetCapture(), 0u);
        EXPECT_EQ(CommandCount(BN_CLICKED), 0);

        // Out and back in before the release: one click.
        InjectMouse(button, 5, 5, WM_LBUTTONDOWN);
        // Leaving and coming back while the mouse button is down must not cancel the press. What
        // counts is where the release falls, here (6, 6).
        InjectMouse(button, 200, 5, WM_MOUSEMOVE);
        InjectMouse(button, 6, 6, WM_MOUSEMOVE);
        InjectMouse(button, 6, 6, WM_LBUTTONUP);
        Pump();
        // An ASSERT, because back() on an empty list of commands just below would be undefined.
        ASSERT_EQ(CommandCount(BN_CLICKED), 1);
        EXPECT_EQ(Commands().back().id, 7);
        EXPECT_EQ(Commands().back().control, button);
        EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), static_cast<LRESULT>(c.checkAfterOneClick));
        EXPECT_EQ(GetFocus(), button);

        // BM_CLICK is sent, so its command has arrived when the call returns and no Pump is
        // needed. The count of 2 includes the mouse click above.
        SendMessage(button, BM_CLICK, 0, 0);
        EXPECT_EQ(CommandCount(BN_CLICKED), 2);
        EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), static_cast<LRESULT>(c.checkAfterTwoClicks));
        DestroyWindow(button);
    }
}

// The key goes to the window with the focus, hence SetFocus first. Pressing space pushes the
// button in, and the click comes with the key's release, as it does with the mouse.
TEST_F(ControlTest, SpaceClicksTheFocusedButtonAndDisabledButtonsIgnoreClicks) {
    HWND box = Control(L"Button", L"Box", BS_AUTOCHECKBOX, 10, 10, 80, 20, 3);
    SetFocus(box);
    ClearRecords();
    px::win::InjectKey(VK_SPACE, true);
    Pump();
    EXPECT_TRUE(SendMessage(box, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_EQ(CommandCount(BN_CLICKED), 0);
    px::win::InjectKey(VK_SPACE, false);
    Pump();
    EXPECT_EQ(CommandCount(BN_CLICKED), 1);
    EXPECT_EQ(IsDlgButtonChecked(parent_, 3), BST_CHECKED);

    // The box is still checked from the space key, so one click getting through would uncheck it.
    // The command count also covers two clicks that cancel each other out.
    EnableWindow(box, FALSE);
    ClearRecords();
    SendMessage(box, BM_CLICK, 0, 0);
    Click(box, 5, 5);  // the click goes to the parent under it
    EXPECT_EQ(CommandCount(BN_CLICKED), 0);
    EXPECT_EQ(IsDlgButtonChecked(parent_, 3), BST_CHECKED);
}

// A group runs from a button with WS_GROUP up to the next sibling that has it, in creation order
// here. The style on b1 is what ends the a group; without it the click on a3 would clear b2 too.
TEST_F(ControlTest, AutoRadioButtonsUncheckTheOthersOfTheirGroupOnly) {
    HWND a1 = Control(L"Button", L"a1", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 20, 11);
    HWND a2 = Control(L"Button", L"a2", BS_AUTORADIOBUTTON, 10, 30, 80, 20, 12);
    HWND a3 = Control(L"Button", L"a3", BS_AUTORADIOBUTTON, 10, 50, 80, 20, 13);
    HWND b1 = Control(L"Button", L"b1", BS_AUTORADIOBUTTON | WS_GROUP, 100, 10, 80, 20, 21);
    HWND b2 = Control(L"Button", L"b2", BS_AUTORADIOBUTTON, 100, 30, 80, 20, 22);
    // CheckRadioButton takes the first and last id of a range and the id to check. The start is a1
    // and b2 checked, so each group has something to lose.
    CheckRadioButton(parent_, 11, 13, 11);
    CheckRadioButton(parent_, 21, 22, 22);
    Click(a3, 3, 3);
    EXPECT_EQ(SendMessage(a1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(a2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(a3, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(b2, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The checked button of a group is its tab stop.
    EXPECT_TRUE(GetWindowLong(a3, GWL_STYLE) & WS_TABSTOP);
    // The tab stop moved along with the check: a1 was the checked button before the click on a3.
    EXPECT_FALSE(GetWindowLong(a1, GWL_STYLE) & WS_TABSTOP);
    // The same from the other side: b2 gives way to b1, and a3 in the first group keeps its check.
    Click(b1, 3, 3);
    EXPECT_EQ(SendMessage(b2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(a3, BM_GETCHECK, 0, 0), BST_CHECKED);
    // A plain check box is told its state, it never changes by itself.
    HWND plain = Control(L"Button", L"plain", BS_CHECKBOX, 200, 10, 80, 20, 30);
    CheckDlgButton(parent_, 30, BST_CHECKED);
    // Checked beforehand, so that a button toggling itself on the click would show up as
    // unchecked.
    Click(plain, 3, 3);
    EXPECT_EQ(IsDlgButtonChecked(parent_, 30), BST_CHECKED);
    EXPECT_EQ(SendMessage(plain, BM_SETCHECK, BST_UNCHECKED, 0), 0);
    EXPECT_EQ(IsDlgButtonChecked(parent_, 30), BST_UNCHECKED);
    // No control has the id 999. The answer is then 0, the same value as BST_UNCHECKED.
    EXPECT_EQ(IsDlgButtonChecked(parent_, 999), 0u);
}

TEST_F(ControlTest, OwnerDrawnButtonsAreDrawnByTheirParentWithTheirState) {
    std::vector<DRAWITEMSTRUCT> draws;
    // Added before the button is created, so that its first drawing is recorded as well. Returning
    // false leaves a message to the usual handling; for WM_DRAWITEM the handler sets the result
    // and returns true.
    Handlers().push_back([&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT& r) {
        if (h != parent_ || m != WM_DRAWITEM) return false;
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(l);
        // A copy, since the structure behind lParam is valid only during the message. Later checks
        // read its plain values and leave the stored hDC alone, which is no longer valid by then.
        draws.push_back(item);
        FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        r = TRUE;
        return true;
    });
    HWND button = Control(L"Button", L"", BS_OWNERDRAW, 10, 10, 40, 30, 9);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().CtlType, ODT_BUTTON);
    EXPECT_EQ(draws.back().CtlID, 9u);
    EXPECT_EQ(draws.back().hwndItem, button);
    // The item rectangle is in the button's own coordinates: the right edge is the width, 40, and
    // not 50 as it would be in the parent's.
    EXPECT_EQ(draws.back().rcItem.right, 40);
    EXPECT_EQ(draws.back().itemState & ODS_SELECTED, 0u);
    // The middle of the 40 by 30 button. Black there proves that what the parent drew reached the
    // button's window.
    EXPECT_EQ(px::ui_testing::WindowPixel(button, 20, 15), RGB(0, 0, 0));

    InjectMouse(button, 5, 5, WM_LBUTTONDOWN);
    Pump();
    // The press also gives the button the focus, so both bits are expected. The mask leaves the
    // other state bits out of the comparison.
    EXPECT_EQ(draws.back().itemState & (ODS_SELECTED | ODS_FOCUS), ODS_SELECTED | ODS_FOCUS);
    InjectMouse(button, 5, 5, WM_LBUTTONUP);
    Pump();
    EXPECT_EQ(draws.back().itemState & ODS_SELECTED, 0u);
    EnableWindow(button, FALSE);
    Pump();
    EXPECT_TRUE(draws.back().itemState & ODS_DISABLED);
    // Enabled again because the clicks below would otherwise not reach the button.
    EnableWindow(button, TRUE);

    // A double click is a press of its own, and owner-drawn buttons report it.
    ClearRecords();
    Click(button, 5, 5);
    Click(button, 5, 5);
    // The double click is reported in addition to the clicks: two releases inside still make two
    // BN_CLICKED.
    EXPECT_EQ(CommandCount(BN_CLICKED), 2);
    EXPECT_EQ(CommandCount(BN_DOUBLECLICKED), 1);
}

TEST_F(ControlTest, GroupBoxesLetClicksThroughAndAHandlerMayDestroyTheButton) {
    HWND group = Control(L"Button", L"Group", BS_GROUPBOX, 10, 10, 200, 100, 40);
    ClearRecords();
    // The point is well inside the 200 by 100 group box, yet the press must arrive at the parent,
    // and the group box must not take the focus.
    Click(group, 50, 50);
    EXPECT_EQ(Count(parent_, WM_LBUTTONDOWN), 1);
    EXPECT_NE(GetFocus(), group);

    HWND button = Control(L"Button", L"Close", BS_PUSHBUTTON, 250, 10, 80, 24, 41);
    Handlers().push_back([&](HWND h, UINT m, WPARAM w, LPARAM, LRESULT&) {
        // The command is sent while the button is still handling the mouse release, so its window
        // is gone when the call returns to it. Button code must not touch the window's data after
        // notifying the parent.
        if (h == parent_ && m == WM_COMMAND && LOWORD(w) == 41) DestroyWindow(button);
        return false;
    });
    Click(button, 5, 5);
    EXPECT_FALSE(IsWindow(button));
}

TEST_F(ControlTest, ButtonsAskTheirParentForColours) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    Handlers().push_back([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
        // Check boxes ask with WM_CTLCOLORSTATIC, the message for static controls, and paint their
        // background with the brush returned.
        if (h != parent_ || m != WM_CTLCOLORSTATIC) return false;
        r = static_cast<LRESULT>(red);
        return true;
    });
    HWND box = Control(L"Button", L"", BS_AUTOCHECKBOX, 10, 10, 80, 20, 5);
    // The button has no text and x = 60 is far right of the mark, so this pixel shows plain
    // background.
    EXPECT_EQ(px::ui_testing::WindowPixel(box, 60, 10), RGB(255, 0, 0));
    // The window goes before the brush, since a repaint would ask the handler for the brush again.
    DestroyWindow(box);
    DeleteObject(red);
}

// The classic look, state by state; text is masked.
TEST_F(ControlTest, ButtonPictures) {
    struct Picture {
        const char* golden;
        DWORD style;
        UINT check;
        bool pressed;
        bool focused;
        bool disabled;
    };
    const Picture pictures[] = {
        {"button_push", BS_PUSHBUTTON, 0, false, false, false},
        {"button_push_pressed", BS_PUSHBUTTON, 0, true, false, false},
        {"button_push_focused", BS_PUSHBUTTON, 0, false, true, false},
        {"button_default", BS_DEFPUSHBUTTON, 0, false, false, false},
        {"button_push_disabled", BS_PUSHBUTTON, 0, false, false, true},
        {"button_check", BS_AUTOCHECKBOX, BST_UNCHECKED, false, false, false},
        {"button_check_checked", BS_AUTOCHECKBOX, BST_CHECKED, false, false, false},
        {"button_check_disabled", BS_AUTOCHECKBOX, BST_CHECKED, false, false, true},
        {"button_radio", BS_AUTORADIOBUTTON, BST_UNCHECKED, false, false, false},
        {"button_radio_checked", BS_AUTORADIOBUTTON, BST_CHECKED, false, false, false},
        {"button_group", BS_GROUPBOX, 0, false, false, false},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.golden);
        // The button type is a number in the low bits of the style and not a set of flags, so it
        // has to be masked out and compared as a whole.
        const bool group = (p.style & BS_TYPEMASK) == BS_GROUPBOX;
        HWND button = Control(L"Button", L"Text", p.style, 20, 20, 90, group ? 60 : 26, 1);
        SendMessage(button, BM_SETCHECK, p.check, 0);
        // BM_SETSTATE gives the pressed look without mouse input, so the picture is free of the
        // focus that a real press would bring.
        if (p.pressed) SendMessage(button, BM_SETSTATE, TRUE, 0);
        if (p.focused) SetFocus(button);
        if (p.disabled) EnableWindow(button, FALSE);
        Pump();
        // The text: centred in push buttons, after the mark of check boxes, at the top of groups.
        RECT text = (p.style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON ? RECT{20, 5, 70, 21}
                    : group                                     ? RECT{8, 0, 40, 14}
                                                                : RECT{17, 4, 50, 22};
        // The text rectangle is left out of the comparison. A check box, for example, is masked
        // from x = 17 to 50, so its mark on the left is still compared.
        ExpectGolden(button, p.golden, {text});
        DestroyWindow(button);
    }
}

// The marks come from the symbol-glyph table at the controls' cells: the tick inside the check
// box's sunken edge, the radio's face, outline and dot over the whole 12-pixel circle.
TEST_F(ControlTest, CheckAndRadioMarksAreTheSymbolGlyphs) {
    namespace controls = px::win::controls;
    namespace symbol = px::win::symbol;
    // Read from the system colours at run time, so the expected pixels follow the palette the
    // controls draw with.
    const COLORREF window = GetSysColor(COLOR_WINDOW), face = GetSysColor(COLOR_BTNFACE);
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT), grey = GetSysColor(COLOR_GRAYTEXT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    constexpr int kHeight = 26;
    // Marks are centred vertically in the button: a 12-pixel radio in 26 pixels of height starts
    // at (26 - 12) / 2 = 7.
    constexpr int kBoxTop = (kHeight - controls::kCheckBoxSize) / 2,
                  kRadioTop = (kHeight - controls::kRadioSize) / 2;
    struct Case {
        const char* name;
        DWORD style;
        UINT check;
        bool disabled;
        POINT origin;  // of the glyph cell
        int cell;
        // Listed from the bottom up: the radio's face comes first, then the ring, then the dot
        // over them.
        std::vector<GlyphLayer> layers;
        // The colour expected in the cell where no layer covers it. The tick's cell starts two
        // pixels inside the box, so there it is the box's interior; around the radio's circle it
        // is the button's face.
        COLORREF background;
    };
    // Disabling turns the tick and the dot grey and the window-coloured interior into the button
    // face, while the radio's ring keeps its shadow colour. The unchecked rows leave out the tick
    // or dot, so one drawn by mistake would be a mismatch.
    const Case cases[] = {
        {"check box",
         BS_AUTOCHECKBOX,
         BST_CHECKED,
         false,
         {2, kBoxTop + 2},
         controls::kCheckBoxTickCell,
         {{symbol::kCheck, ink}},
         window},
        {"check box, disabled",
         BS_AUTOCHECKBOX,
         BST_CHECKED,
         true,
         {2, kBoxTop + 2},
         controls::kCheckBoxTickCell,
         {{symbol::kCheck, grey}},
         face},
        {"check box, unchecked",
         BS_AUTOCHECKBOX,
         BST_UNCHECKED,
         false,
         {2, kBoxTop + 2},
         controls::kCheckBoxTickCell,
         {},
         window},
        {"radio",
         BS_AUTORADIOBUTTON,
         BST_CHECKED,
         false,
         {0, kRadioTop},
         controls::kRadioSize,
         {{symbol::kRadioFace, window}, {symbol::kRadioRing, shadow}, {symbol::kRadioDot, ink}},
         face},
        {"radio, disabled",
         BS_AUTORADIOBUTTON,
         BST_CHECKED,
         true,
         {0, kRadioTop},
         controls::kRadioSize,
         {{symbol::kRadioFace, face}, {symbol::kRadioRing, shadow}, {symbol::kRadioDot, grey}},
         face},
        {"radio, unchecked",
         BS_AUTORADIOBUTTON,
         BST_UNCHECKED,
         false,
         {0, kRadioTop},
         controls::kRadioSize,
         {{symbol::kRadioFace, window}, {symbol::kRadioRing, shadow}},
         face},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND button = Control(L"Button", L"Text", c.style, 20, 20, 90, kHeight, 1);
        SendMessage(button, BM_SETCHECK, c.check, 0);
        if (c.disabled) EnableWindow(button, FALSE);
        Pump();
        EXPECT_EQ(GlyphCellMismatch(button, c.origin, c.cell, c.layers, c.background), "");
        DestroyWindow(button);
    }
}
