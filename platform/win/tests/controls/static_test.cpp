// Statics: clicks pass through unless SS_NOTIFY, text alignment, icons and bitmaps, owner
// draw, the parent's colours (a hollow brush leaves the parent's background), frames.
#include "control_test.h"

using namespace px::win::test;

namespace {

// Packs each pixel as 0x00RRGGBB, the order of a 32-bit bitmap, while a COLORREF has red in its
// lowest byte: RGB(255, 0, 0) is 0x000000FF and becomes 0x00FF0000. CreateBitmap copies the bits,
// so the vector may go on return. The caller owns the bitmap.
HBITMAP SolidBitmap(int width, int height, COLORREF colour) {
    std::vector<uint32_t> bits(static_cast<size_t>(width) * height,
                               (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
    return CreateBitmap(width, height, 1, 32, bits.data());
}

// CreateIconIndirect copies both bitmaps, so they are deleted here and the caller has only the
// icon to destroy.
HICON SolidIcon(int size, COLORREF colour) {
    ICONINFO info;
    info.hbmColor = SolidBitmap(size, size, colour);
    info.hbmMask = CreateBitmap(size, size, 1, 1, nullptr);  // all black: every pixel shows
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return icon;
}

// The leftmost column with ink (a pixel that is not the face colour), -1 when none.
int FirstInkColumn(HWND hwnd) {
    const auto pixels = px::ui_testing::WindowPixels(hwnd);
    // Columns are the outer loop, so the first hit is the leftmost over the whole height.
    for (int x = 0; x < pixels.width; ++x)
        for (int y = 0; y < pixels.height; ++y)
            if (pixels.At(x, y) != GetSysColor(COLOR_BTNFACE)) return x;
    return -1;
}

}  // namespace

TEST_F(ControlTest, StaticsLetClicksThroughUnlessTheyNotify) {
    HWND label = Control(L"Static", L"label", SS_LEFT, 10, 10, 100, 20, 50);
    // Drops what was recorded while the label was made, so the counts below belong to the click
    // alone.
    ClearRecords();
    Click(label, 5, 5);
    EXPECT_EQ(Count(parent_, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(CommandCount(STN_CLICKED), 0);
    // SS_NOTIFY set later counts at once.
    SetWindowLong(label, GWL_STYLE, GetWindowLong(label, GWL_STYLE) | SS_NOTIFY);
    ClearRecords();
    Click(label, 5, 5);
    EXPECT_EQ(Count(parent_, WM_LBUTTONDOWN), 0);
    // An assertion, because back() below needs a command in the list.
    ASSERT_EQ(CommandCount(STN_CLICKED), 1);
    EXPECT_EQ(Commands().back().id, 50);
    // At the same point straight after the single click above, this one completes a double click.
    Click(label, 5, 5);
    EXPECT_EQ(CommandCount(STN_DBLCLK), 1);
    EXPECT_EQ(SendMessage(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(ControlTest, StaticTextIsAlignedByStyle) {
    HWND left = Control(L"Static", L"abc", SS_LEFT, 10, 10, 200, 20, 1);
    HWND centre = Control(L"Static", L"abc", SS_CENTER, 10, 40, 200, 20, 2);
    HWND right = Control(L"Static", L"abc", SS_RIGHT, 10, 70, 200, 20, 3);
    // In a width of 200, centred text of width w starts at (200 - w) / 2 and right-aligned text at
    // 200 - w. The bounds below therefore hold for any font that draws "abc" less than 30 pixels
    // wide.
    const int l = FirstInkColumn(left), c = FirstInkColumn(centre), r = FirstInkColumn(right);
    // Rules out -1, the answer for no ink, which the upper bound alone would accept.
    EXPECT_GE(l, 0);
    EXPECT_LT(l, 3);
    EXPECT_GT(c, 70);
    EXPECT_LT(c, 100);
    EXPECT_GT(r, 170);
    // Long text wraps at words onto the next lines.
    SetWindowText(left, L"one two three four five six seven eight nine ten eleven twelve");
    SetWindowPos(left, 0, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    // Looks only at the strip from y 30 to 60, below the first line. Without wrapping all its 80 *
    // 30 = 2400 pixels would have the face colour, so a smaller count means ink from a later line.
    const auto pixels = px::ui_testing::WindowPixels(left, RECT{0, 30, 80, 60});
    EXPECT_LT(pixels.Count(GetSysColor(COLOR_BTNFACE)), pixels.width * pixels.height);
}

TEST_F(ControlTest, IconAndBitmapStaticsShowTheirPictureAtItsSize) {
    // Made 5 by 5 on purpose: the control has to grow to the 32 by 32 icon.
    HWND icon = Control(L"Static", L"", SS_ICON, 10, 10, 5, 5, 1);
    HICON red = SolidIcon(32, RGB(255, 0, 0));
    EXPECT_EQ(SendMessage(icon, STM_SETICON, static_cast<WPARAM>(red), 0), 0);
    EXPECT_EQ(static_cast<HICON>(SendMessage(icon, STM_GETICON, 0, 0)), red);
    Pump();
    RECT r;
    GetClientRect(icon, &r);
    EXPECT_EQ(r.right, 32);
    EXPECT_EQ(r.bottom, 32);
    EXPECT_EQ(px::ui_testing::WindowPixel(icon, 16, 16), RGB(255, 0, 0));
    HICON blue = SolidIcon(16, RGB(0, 0, 255));
    // The replaced icon is handed back, not destroyed, so both icons are still the test's to
    // destroy.
    EXPECT_EQ(static_cast<HICON>(SendMessage(icon, STM_SETICON, static_cast<WPARAM>(blue), 0)), red);

    HWND picture = Control(L"Static", L"", SS_BITMAP | SS_CENTERIMAGE, 60, 10, 40, 40, 2);
    HBITMAP green = SolidBitmap(10, 10, RGB(0, 255, 0));
    SendMessage(picture, STM_SETIMAGE, IMAGE_BITMAP, static_cast<LPARAM>(green));
    Pump();
    GetClientRect(picture, &r);
    EXPECT_EQ(r.right, 40);  // centred pictures keep the control's size
    // The 10 by 10 bitmap centred in 40 by 40 covers 15 to 24 each way: (20, 20) lies on it and
    // (5, 5) beside it.
    EXPECT_EQ(px::ui_testing::WindowPixel(picture, 20, 20), RGB(0, 255, 0));
    EXPECT_EQ(px::ui_testing::WindowPixel(picture, 5, 5), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(static_cast<HBITMAP>(SendMessage(picture, STM_GETIMAGE, IMAGE_BITMAP, 0)), green);
    // The controls go first, since they still hold the handles freed below.
    DestroyWindow(icon);
    DestroyWindow(picture);
    DestroyIcon(red);
    DestroyIcon(blue);
    DeleteObject(green);
}

TEST_F(ControlTest, OwnerDrawnStaticsAndTheParentsColours) {
    std::vector<DRAWITEMSTRUCT> draws;
    HBRUSH hollow = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    // Returning true answers the message with r; false leaves it to the other handlers.
    Handlers().push_back([&](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) {
        if (h != parent_) return false;
        if (m == WM_DRAWITEM) {
            // Copied, because the structure belongs to the sender and is only good during the
            // message.
            draws.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
            r = TRUE;
            return true;
        }
        if (m == WM_CTLCOLORSTATIC) {
            // Without this the text would be drawn on boxes of the background colour, over the
            // parent's red.
            SetBkMode(static_cast<HDC>(w), TRANSPARENT);
            r = static_cast<LRESULT>(hollow);
            return true;
        }
        return false;
    });
    PaintColours()[parent_] = RGB(255, 0, 0);
    // The draws are checked right after this call, so the handler has to be in place before it.
    HWND drawn = Control(L"Static", L"", SS_OWNERDRAW, 10, 10, 50, 20, 60);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().CtlType, ODT_STATIC);
    EXPECT_EQ(draws.back().CtlID, 60u);
    EXPECT_EQ(draws.back().hwndItem, drawn);
    // A hollow brush keeps what the parent painted under the text.
    HWND label = Control(L"Static", L"over red", SS_LEFT, 10, 40, 200, 20, 61);
    InvalidateRect(parent_, nullptr, TRUE);
    Pump();
    // Near the right end of the 200 wide label, clear of the short text, so only background is
    // read.
    EXPECT_EQ(px::ui_testing::WindowPixel(label, 190, 10), RGB(255, 0, 0));
}

TEST_F(ControlTest, StaticPictures) {
    struct Picture {
        const char* golden;
        DWORD style;
        bool disabled;
    };
    const Picture pictures[] = {
        {"static_etched_frame", SS_ETCHEDFRAME, false},
        {"static_etched_horz", SS_ETCHEDHORZ, false},
        {"static_gray_rect", SS_GRAYRECT, false},
        {"static_black_frame", SS_BLACKFRAME, false},
        {"static_sunken_text", SS_SUNKEN | SS_CENTER, false},
        {"static_disabled_text", SS_LEFT, true},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.golden);
        HWND label = Control(L"Static", L"Text", p.style, 20, 20, 60, 24, 1);
        if (p.disabled) EnableWindow(label, FALSE);
        Pump();
        RECT text = ClientInWindow(label);
        // The mask strips flags such as SS_SUNKEN, so SS_SUNKEN | SS_CENTER counts as SS_CENTER.
        // Left, centre and right are types 0 to 2; the frames and rectangles in the table lie
        // above them.
        const bool hasText = (p.style & SS_TYPEMASK) <= SS_RIGHT;
        ExpectGolden(label, p.golden, hasText ? std::vector<RECT>{text} : std::vector<RECT>{});
        DestroyWindow(label);
    }
}
