// Page "widgets": the tab window with its strip buttons, flat tool buttons at rest, hovered, in
// the blended look and disabled, shaped buttons, a check-box list sorted by its first column,
// the layout picker, the ruler, a prompt and a tile that opens the PTZ steering window on a
// middle click.
#include <array>
#include <functional>
#include <string>

#include "core/device.h"
#include "gallery_page.h"
#include "gui_draw_layer.h"
#include "gui_tab_wnd.h"
#include "gui_tool_button.h"
#include "list_ctrl_ex.h"
#include "menus_page.h"
#include "msg_wnd.h"
#include "rule_ctrl.h"
#include "uni_button.h"
#include "window_scroller.h"
#include "wnd_layout_ctrl.h"

namespace toolkit_gallery {
namespace {

// Builds the "widgets" page, one frame whose first tab carries a sample of each control, and holds
// the factory that picks a gallery page by name. MakePage constructs the page and calls Create,
// which makes the frame, the tab window and its panels before the controls, since these are
// children of the first panel. After that the page runs on window messages: the ruler reports
// drags to its panel, and the tile opens a steering window whose commands come back through a demo
// camera as text on the tile. The page object owns the windows' C++ objects and the shared icon,
// so its destructor takes the frame down first.
constexpr int kWidth = 980;
constexpr int kHeight = 560;

LPCTSTR PanelClass() {
    // A class brush may be a system colour index plus one, so that index 0 is not read as no
    // brush. MFC builds the class name from these arguments, so repeated calls give the same
    // class.
    return AfxRegisterWndClass(0, ::LoadCursor(0, IDC_ARROW), static_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

// A square screen-compatible bitmap selected in dc, to draw into and then take.
struct Canvas {
    explicit Canvas(int size) {
        CClientDC screen(nullptr);
        // The bitmap is made compatible with the screen, not with the memory DC, which holds a
        // monochrome bitmap until another is selected and would give a monochrome result.
        bitmap.CreateCompatibleBitmap(&screen, size, size);
        dc.CreateCompatibleDC(&screen);
        previous = dc.SelectObject(bitmap.GetSafeHandle());
    }
    // Hands the bitmap to the caller, who must delete it. It is deselected first, because a bitmap
    // still selected in one DC cannot be selected in another. Call it once, when drawing is
    // finished: the canvas has no bitmap afterwards.
    HBITMAP Take() {
        dc.SelectObject(previous);
        return static_cast<HBITMAP>(bitmap.Detach());
    }
    CBitmap bitmap;
    CDC dc;
    HGDIOBJ previous;
};

// A 16 x 16 icon: a blue camera body with a lens.
HICON MakeCameraIcon() {
    Canvas canvas(16);
    // Black matters here: where the mask is 1 the icon's colour is XORed with the background, so
    // only black leaves that pixel transparent.
    canvas.dc.FillSolidRect(0, 0, 16, 16, RGB(0, 0, 0));
    canvas.dc.FillSolidRect(1, 4, 10, 8, RGB(30, 90, 190));
    canvas.dc.FillSolidRect(11, 6, 4, 4, RGB(30, 90, 190));
    canvas.dc.FillSolidRect(4, 6, 4, 4, RGB(220, 230, 255));
    CBitmap colour;
    colour.Attach(canvas.Take());
    // One bit per pixel, two bytes per row, the high bit leftmost; 0 is opaque and 1 transparent.
    BYTE maskBits[32];
    for (int row = 0; row < 16; ++row) {
        const bool body = row >= 4 && row < 12;
        maskBits[row * 2] = body ? 0x80 : 0xFF;
        // Must match the rectangles drawn above. In rows 4 to 11, 0x80 leaves column 0 clear and 1
        // to 7 opaque. The second byte covers columns 8 to 15: 0x1F ends the body at column 10,
        // while 0x01 in rows 6 to 9 extends it to column 14 for the lens.
        maskBits[row * 2 + 1] = static_cast<BYTE>(body ? (row >= 6 && row < 10 ? 0x01 : 0x1F) : 0xFF);
    }
    CBitmap mask;
    mask.CreateBitmap(16, 16, 1, 1, maskBits);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.xHotspot = info.yHotspot = 8;
    info.hbmMask = mask;
    info.hbmColor = colour;
    // CreateIconIndirect copies both bitmaps, so the locals may free theirs on return. The caller
    // destroys the icon.
    return ::CreateIconIndirect(&info);
}

// A 32 x 32 bitmap of an arrowhead pointing in the direction (0: a disc) on white.
HBITMAP MakeArrowBitmap(int direction, COLORREF ink) {
    // The direction must be 0 to 4, as it indexes the table unchecked; 1 to 4 are up, down, left
    // and right, the numbering PtzTile uses for its texts. The caller owns the returned bitmap.
    Canvas canvas(32);
    CDC& dc = canvas.dc;
    dc.FillSolidRect(0, 0, 32, 32, RGB(255, 255, 255));
    CBrush brush(ink);
    CPen pen(PS_SOLID, 1, RGB(40, 40, 40));
    const HGDIOBJ previousBrush = dc.SelectObject(brush.GetSafeHandle());
    const HGDIOBJ previousPen = dc.SelectObject(pen.GetSafeHandle());
    const POINT arrows[5][3] = {{},
                                {{16, 2}, {30, 28}, {2, 28}},
                                {{16, 29}, {30, 3}, {2, 3}},
                                {{2, 16}, {28, 2}, {28, 30}},
                                {{29, 16}, {3, 2}, {3, 30}}};
    if (direction == 0)
        dc.Ellipse(3, 3, 29, 29);
    else
        dc.Polygon(arrows[direction], 3);
    // The pen and brush are destroyed before the canvas, so they must leave its DC here; a GDI
    // object still selected cannot be deleted properly.
    dc.SelectObject(previousPen);
    dc.SelectObject(previousBrush);
    return canvas.Take();
}

// The camera behind the steering window: it only tells the tile what it was asked to do.
class DemoCamera : public CIDevice {
public:
    std::function<void(int direction, int speed)> moved;
    BOOL HasViewStream() const override { return TRUE; }
    BOOL IsViewing() const override { return TRUE; }
    int PtzDragMove(int direction, int speed) override {
        if (moved) moved(direction, speed);
        return 0;
    }
};

// A video tile stand-in: a middle click opens the steering window at its centre.
class PtzTile : public CWnd, public IWindowScrollerOwner {
public:
    PtzTile() {
        // Capturing this is sound because the camera is a member and lives no longer than the
        // tile. A direction outside 0 to 4 is shown as "stopped" instead of reading past the
        // names.
        camera_.moved = [this](int direction, int speed) {
            static const wchar_t* const kNames[] = {L"stopped", L"up", L"down", L"left", L"right"};
            state_.Format(L"PTZ %s, speed %d", kNames[direction >= 0 && direction <= 4 ? direction : 0],
                          speed);
            Invalidate();
        };
    }
    CIDevice* GetScrollerDevice() override { return &camera_; }
    int GetScrollerSpeed() override { return 5; }

protected:
    afx_msg void OnPaint() {
        // CPaintDC also validates the update region; without it WM_PAINT would keep coming.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(40, 44, 52));
        dc.SetTextColor(RGB(230, 230, 230));
        dc.SetBkMode(TRANSPARENT);
        const HGDIOBJ previous = dc.SelectObject(::GetStockObject(DEFAULT_GUI_FONT));
        dc.DrawText(L"Middle click: PTZ steering\n" + state_, &client,
                    DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        dc.SelectObject(previous);
    }
    afx_msg void OnMButtonDown(UINT /*nFlags*/, CPoint /*point*/) {
        CRect client;
        GetClientRect(&client);
        // The pointer doubles as the "already open" flag, so further clicks do nothing until
        // OnScrollerGone clears it. For the 300 x 160 tile the centre passed is (150, 80).
        if (!scroller_)
            scroller_ = CWindowScroller::Open(this, this, client.Width() / 2, client.Height() / 2);
    }
    afx_msg LRESULT OnScrollerGone(WPARAM, LPARAM) {
        scroller_ = nullptr;
        return 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    DemoCamera camera_;
    CWindowScroller* scroller_ = nullptr;
    CString state_ = L"PTZ stopped";
};

// A registered message has its number only at run time, and ON_REGISTERED_MESSAGE stores the
// address of a variable, so this must be a named object that outlives the message map.
const UINT kScrollerGone = CWindowScroller::DestroyedMessage();

// A tab's page. The ruler leaves the choice of a tick to its parent: this one takes every tick
// a drag reaches, so the thumb follows the mouse.
class PagePanel : public CWnd {
public:
    // Null on the two tabs without a ruler, and on the first until Create sets it; position
    // messages are ignored while it is null.
    CRuleCtrl* ruler = nullptr;

protected:
    afx_msg LRESULT OnRulePosChange(WPARAM wParam, LPARAM) {
        if (ruler) ruler->SetPos(static_cast<int>(wParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PagePanel, CWnd)
ON_MESSAGE(WM_RULE_POSCHANGE, &PagePanel::OnRulePosChange)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(PtzTile, CWnd)
ON_WM_PAINT()
ON_WM_MBUTTONDOWN()
ON_REGISTERED_MESSAGE(kScrollerGone, &PtzTile::OnScrollerGone)
END_MESSAGE_MAP()

class WidgetsPage : public GalleryPage {
public:
    bool Create(int x, int y);
    ~WidgetsPage() override;
    CWnd& Window() override { return frame_; }

private:
    void Label(LPCTSTR text, int x, int y, int width);
    void AddFlatButtons();
    void AddShapedButtons();
    void AddList();

    CWnd frame_;
    CGuiTabWnd tabs_;
    std::array<PagePanel, 3> pages_;
    // Label takes these in order without a bounds check. The page uses seven, so there is room for
    // one more before the array must grow.
    std::array<CStatic, 8> labels_;
    int labelCount_ = 0;
    std::array<CGuiToolButton, 4> flat_;
    std::array<CUniButton, 5> shaped_;
    CListCtrlEx list_;
    CWndLayoutCtrl picker_;
    CRuleCtrl ruler_;
    CMsgWnd prompt_;
    PtzTile tile_;
    HICON icon_ = 0;
};

WidgetsPage::~WidgetsPage() {
    // Destroying the frame takes the child windows with it while their C++ objects still exist, as
    // members are destroyed only after this body. The handle is null if Create failed or the
    // window is already gone.
    if (frame_.m_hWnd) frame_.DestroyWindow();
    // After the windows, since the flat buttons were given this handle.
    if (icon_) ::DestroyIcon(icon_);
}

void WidgetsPage::Label(LPCTSTR text, int x, int y, int width) {
    CStatic& label = labels_[static_cast<size_t>(labelCount_++)];
    label.Create(text, WS_CHILD | WS_VISIBLE, CRect(x, y, x + width, y + 16), &pages_[0]);
    // A stock font is shared by the system and needs no release.
    label.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
}

void WidgetsPage::AddFlatButtons() {
    Label(L"Flat tool buttons: at rest, hovered, blended, disabled", 10, 10, 420);
    const wchar_t* captions[] = {L"Record", L"Snapshot", L"Playback", L"Talk"};
    for (int i = 0; i < 4; ++i) {
        CGuiToolButton& button = flat_[static_cast<size_t>(i)];
        // A pitch of 110 for 100 pixel buttons gives left edges 10, 120, 230 and 340. The GUI test
        // reads the hovered button's colour at (170, 31) on this panel, so moving the row means
        // changing the test.
        const int left = 10 + i * 110;
        button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(left, 30, left + 100, 58), &pages_[0],
                      1000 + i);
        button.SetIcon(icon_);
        button.SetCaption(captions[i]);
        button.SetToolTip(captions[i]);
    }
    // Set directly, so the look does not depend on where the mouse is.
    flat_[1].m_bHover = TRUE;  // the fixed state of a hovered button
    flat_[2].SetStyle(kGuiStyleBlended, FALSE);
    flat_[3].EnableWindow(FALSE);
}

void WidgetsPage::AddShapedButtons() {
    Label(L"Shaped buttons (PTZ panel)", 470, 10, 240);
    const POINT places[5] = {{540, 66}, {540, 102}, {540, 138}, {504, 102}, {576, 102}};
    // Paired by index with places: up at the top, the disc in the middle, then down, left and
    // right.
    const int directions[5] = {1, 0, 2, 3, 4};
    for (int i = 0; i < 5; ++i) {
        CUniButton& button = shaped_[static_cast<size_t>(i)];
        // Subtracting 36 moves the cross up one button pitch: the tops 66, 102 and 138 become 30,
        // 66 and 102, with 4 pixels between the 32 pixel buttons.
        const CRect rect(CPoint(places[i].x, places[i].y - 36), CSize(32, 32));
        button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, &pages_[0], 1100 + i);
        button.SetBitmaps(MakeArrowBitmap(directions[i], RGB(70, 130, 210)),
                          MakeArrowBitmap(directions[i], RGB(20, 60, 140)),
                          MakeArrowBitmap(directions[i], RGB(120, 180, 250)),
                          MakeArrowBitmap(directions[i], RGB(170, 170, 170)), 0, CUniButton::kColumns);
    }
}

void WidgetsPage::AddList() {
    Label(L"Check-box list, sorted by IP address", 10, 74, 420);
    list_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(10, 94, 430, 280), &pages_[0], 1376);
    list_.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    list_.CreateHeaderCheckBox();
    list_.InsertColumn(0, L"     IP address", LVCFMT_LEFT, 130);
    list_.InsertColumn(1, L"Port", LVCFMT_LEFT, 60);
    list_.InsertColumn(2, L"Serial number", LVCFMT_LEFT, 200);
    const wchar_t* rows[][3] = {{L"192.168.1.10", L"554", L"800012345678901234567890"},
                                {L"192.168.1.9", L"8554", L"800012345678901234567891"},
                                {L"10.0.0.23", L"554", L"7000"},
                                {L"192.168.1.100", L"80", L"000123"},
                                {L"172.16.4.2", L"554", L"1234567890123"}};
    for (const auto& row : rows) {
        // The other cells and the check mark use the returned index, not the loop's count, so they
        // land on the row just inserted.
        const int at = list_.InsertSortItem(list_.GetItemCount(), row[0]);
        list_.SetItemText(at, 1, row[1]);
        list_.SetItemText(at, 2, row[2]);
        list_.SetCheck(at, at % 2 == 0);
    }
    // The direction is a global, not part of this list, so it is set right before the sort that
    // reads it.
    g_bNextSortAscending = true;
    list_.SortByColumn(0);
}

bool WidgetsPage::Create(int x, int y) {
    // The style has no sizing border, so the client area measured below can size the tab window
    // once. On failure MakePage drops the page and returns null.
    if (!frame_.CreateEx(0, PanelClass(), L"Toolkit gallery - widgets",
                         WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_CLIPCHILDREN, x, y, kWidth,
                         kHeight, 0, 0))
        return false;
    CRect client;
    frame_.GetClientRect(&client);
    tabs_.Create(WS_CHILD | WS_VISIBLE, client, &frame_, 20000);
    const wchar_t* captions[] = {L"Widgets", L"E-map", L"Alarm list"};
    for (size_t i = 0; i < pages_.size(); ++i) {
        // The panels start hidden and 10 x 10, far smaller than the controls placed on the first;
        // showing and sizing them is left to the tab window.
        pages_[i].CreateEx(0, PanelClass(), L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 10, 10, tabs_.m_hWnd,
                           static_cast<HMENU>(static_cast<UINT_PTR>(100 + i)));
        tabs_.AddTab(&pages_[i], captions[i], -1, -1);
    }
    // Must come before AddFlatButtons, which gives this one icon to all four buttons.
    icon_ = MakeCameraIcon();
    AddFlatButtons();
    AddShapedButtons();
    AddList();

    Label(L"Layout picker (16 panes)", 470, 150, 240);
    const HWND statik = ::CreateWindowEx(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 470, 170, 302, 26,
                                         pages_[0].m_hWnd, static_cast<HMENU>(1290), 0, nullptr);
    // The window exists before the class is attached, so the picker's object never sees its
    // creation messages; font, cells and layout are therefore set explicitly, and only after this
    // call.
    picker_.SubclassWindow(statik);
    picker_.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    picker_.CalcCells();
    picker_.SetLayout(16);

    Label(L"Ruler (range 0 to 10), drag along it", 470, 210, 240);
    ruler_.Create(L"", WS_CHILD | WS_VISIBLE, CRect(470, 230, 776, 274), &pages_[0], 226);
    ruler_.SetPos(3);
    pages_[0].ruler = &ruler_;

    Label(L"Prompt", 10, 294, 240);
    prompt_.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 10, 314, 240, 160, pages_[0].m_hWnd, 0);
    // Set after creation but before messages are pumped again, so the first paint already finds
    // the text.
    prompt_.m_strMessage = L"录像已保存 Snapshot saved: D:\\Playback\\Camera 1\\2024-05-15 12-30-05.jpg";

    Label(L"PTZ steering window", 470, 294, 240);
    tile_.CreateEx(0, PanelClass(), L"", WS_CHILD | WS_VISIBLE, 470, 314, 300, 160, pages_[0].m_hWnd, 0);
    return true;
}

}  // namespace

// An unknown name and a page that fails to build both give null, so callers must check. The
// position is that of the page's top-level window on the screen.
std::unique_ptr<GalleryPage> MakePage(const std::string& name, int x, int y) {
    if (name == "docking") return MakeDockingPage(x, y);
    if (name == "playback-docking") return MakePlaybackDockingPage(x, y);
    if (name == "menus") return MakeMenusPage(x, y);
    if (name != "widgets") return nullptr;
    auto page = std::make_unique<WidgetsPage>();
    if (!page->Create(x, y)) return nullptr;
    return page;
}

}  // namespace toolkit_gallery
