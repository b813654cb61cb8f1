/*
 * Runs one tile of the live-view wall: its picture, its strip of buttons with the caption, and the
 * dropping of devices on it. CVideoPlayer holds these three parts and hands each a reference to
 * itself. The tile asks the pane's wall which device it shows, so the wall has to change before
 * the tile is told to redraw. Clicks and drops become WM_TILE_ messages to the pane; results come
 * back through calls such as RefreshBar and UpdateTitle, which read the device's state anew.
 */
#include "video_tile.h"

#include <vector>

#include "Pallox.h"
#include "common/language.h"
#include "common/skin.h"
#include "drag_block.h"
#include "global_memory.h"
#include "ostrel_resource.h"
#include "tile_geometry.h"
#include "video_pane.h"

namespace liveview {

// Joins the parent's name and the device's with a space: parent "Gate" and device "Cam 1" give
// "Gate Cam 1", or "Gate Cam 1   R" with the marker. Without a parent the text starts with the
// space.
CString TileCaption(const CIDevice& device, bool withMarker) {
    const CIDevice* parent = device.GetParent();
    CString caption;
    caption.Format(L"%s %s", parent ? parent->GetName() : L"", device.GetName());
    if (withMarker) {
        NET_CLIENT client = device.GetViewClient();
        // R needs both a client and a nonzero P2P mode; a device without a client therefore reads
        // P.
        caption += client && NET_KEGetP2PMode(client) ? L"   R" : L"   P";
    }
    return caption;
}

// Returns 0 when there is nothing to write over the picture, which CMyStatic::OnPaint tests; a
// streaming device falls into that default.
UINT StreamStateText(int streamState) {
    switch (streamState) {
        case kStreamConnecting: return IDS_STREAM_CONNECTING;
        case kStreamRefused: return IDS_WRONG_USER_OR_PASSWORD;
        case kStreamLost:
        case kStreamGaveUp: return IDS_STREAM_RECONNECTING;
        default: return 0;
    }
}

}  // namespace liveview

using namespace liveview;

namespace {

constexpr UINT kPictureId = 2;
constexpr UINT kStripId = 3;
// The caption starts to the right of the last button, which is placed at x 80.
constexpr int kCaptionX = 100;
constexpr int kStripBackgroundBitmap = 49;

// A skin bitmap stretched over the rectangle; false without one (the caller's plain look).
bool DrawStretched(CDC& dc, HBITMAP bitmap, const CRect& rect) {
    if (!bitmap) return false;
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    BITMAP info{};
    ::GetObject(bitmap, sizeof(info), &info);
    // The previous bitmap is kept so that it can go back before memory is destroyed; the skin
    // bitmap stays the caller's to delete.
    HGDIOBJ previous = ::SelectObject(memory.m_hDC, bitmap);
    dc.StretchBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, info.bmWidth,
                  info.bmHeight, SRCCOPY);
    ::SelectObject(memory.m_hDC, previous);
    return true;
}

// Having a view stream is not enough: its state must also be 1 before SetSelected binds the PTZ
// control to the device.
bool Streams(const CIDevice* device) {
    return device && device->HasViewStream() && device->GetStreamState(device->GetViewStreamIndex()) == 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CPlayerButton

CPlayerButton::CPlayerButton(Kind kind, int x, int y, int skinBitmap)
    : kind(kind), x_(x), y_(y), bitmap_(LoadSkinBitmap(skinBitmap)) {}

// The button owns the bitmap it loaded in its constructor. It may have none, in which case Draw
// fills the box with a plain colour.
CPlayerButton::~CPlayerButton() {
    if (bitmap_) ::DeleteObject(bitmap_);
}

// Reaches two pixels beyond the button on each side, where Draw puts the raised edge and the black
// frame. Repaints must use this box and not Box(), or traces of an old edge would stay on the
// strip. A button at (3, 3) has its frame box start at (1, 1).
CRect CPlayerButton::FrameBox() const {
    CRect box = Box();
    box.InflateRect(2, 2);
    return box;
}

void CPlayerButton::Draw(CDC& dc) {
    const CRect box = Box();
    if (!DrawStretched(dc, bitmap_, box)) dc.FillSolidRect(&box, RGB(236, 236, 244));
    // A disabled button shows its face alone, with neither the edge nor the black frame of an
    // active one.
    if (!enabled) return;
    CRect frame = FrameBox();
    frame.DeflateRect(0, 0, 1, 1);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    // Pressed wins over hover; swapping the two colours makes the edge look sunken instead of
    // raised.
    if (pressed)
        dc.Draw3dRect(&frame, shadow, highlight);
    else if (hover)
        dc.Draw3dRect(&frame, highlight, shadow);
    if (active) {
        CRect black = box;
        black.InflateRect(1, 1);
        CBrush brush(RGB(0, 0, 0));
        dc.FrameRect(&black, &brush);
    }
}

void CPlayerButton::SetActive(bool on) {
    active = on;
    // Until the strip's OnCreate has set owner_, the state is just stored, and the first paint
    // shows it.
    if (owner_ && owner_->m_hWnd) {
        const CRect box = FrameBox();
        owner_->InvalidateRect(&box, FALSE);
    }
}

// ---------------------------------------------------------------------------------------------
// CPlayerBar

CPlayerBar::CPlayerBar(CVideoPlayer& tile) : tile_(tile) {
    // The slots are indexed by kind, so buttons_[kind] finds a button directly, and the loops over
    // the strip count on all five being filled.
    buttons_[CPlayerButton::kPlay] = std::make_unique<CPlayerButton>(CPlayerButton::kPlay, 3, 3, 47);
    buttons_[CPlayerButton::kRecord] = std::make_unique<CPlayerButton>(CPlayerButton::kRecord, 20, 3, 45);
    buttons_[CPlayerButton::kSnapshot] = std::make_unique<CPlayerButton>(CPlayerButton::kSnapshot, 40, 3, 46);
    buttons_[CPlayerButton::kSound] = std::make_unique<CPlayerButton>(CPlayerButton::kSound, 60, 3, 44);
    buttons_[CPlayerButton::kTalk] = std::make_unique<CPlayerButton>(CPlayerButton::kTalk, 80, 3, 48);
}

CPlayerBar::~CPlayerBar() {
    if (background_) ::DeleteObject(background_);
}

BEGIN_MESSAGE_MAP(CPlayerBar, CWnd)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

BOOL CPlayerBar::Create(CWnd* parent, UINT id) {
    return CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id);
}

int CPlayerBar::OnCreate(LPCREATESTRUCT create) {
    if (CWnd::OnCreate(create) == -1) return -1;
    for (auto& button : buttons_) button->SetOwner(this);
    background_ = LoadSkinBitmap(kStripBackgroundBitmap);
    // Tahoma of 8.5 points at the screen's 96 dots per inch.
    font_.CreateFont(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    // The strip works without a tooltip: a failed Create is not an error, and later uses test
    // tooltip_.m_hWnd.
    if (tooltip_.Create(this, TTS_ALWAYSTIP)) {
        tooltip_.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // One tool covers the whole strip. UpdateTip changes its text when the mouse enters a
        // button, and it stays inactive while the mouse is on none.
        tooltip_.AddTool(this, L"");
        tooltip_.Activate(FALSE);
    }
    return 0;
}

void CPlayerBar::SetCaption(const CString& caption) {
    // An unchanged caption causes no repaint, so callers may set it as often as they like.
    if (caption_ == caption) return;
    caption_ = caption;
    if (m_hWnd) Invalidate(FALSE);
}

// Claims the background as erased because OnPaint covers the whole client area itself; erasing
// first would make the strip flicker.
BOOL CPlayerBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CPlayerBar::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (!DrawStretched(dc, background_, client)) dc.FillSolidRect(&client, RGB(200, 200, 216));
    for (auto& button : buttons_) button->Draw(dc);
    CFont* previousFont = dc.SelectObject(&font_);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(kCaptionX, 3, caption_);
    dc.SelectObject(previousFont);
}

// The play tip depends on the tile and not on the button: it offers play when the tile is empty
// but remembers a last device, which is when a click would start that device again. Snapshot has
// one fixed text, and the other three follow button.active.
UINT CPlayerBar::TipOf(CPlayerButton::Kind kind) const {
    const CPlayerButton& button = *buttons_[kind];
    switch (kind) {
        case CPlayerButton::kPlay:
            return !tile_.Device() && tile_.LastDevice() ? IDS_TILE_PLAY : IDS_TILE_STOP;
        case CPlayerButton::kRecord: return button.active ? IDS_TILE_RECORD_STOP : IDS_TILE_RECORD;
        case CPlayerButton::kSnapshot: return IDS_TILE_SNAPSHOT;
        case CPlayerButton::kSound: return button.active ? IDS_TILE_SOUND_OFF : IDS_TILE_SOUND_ON;
        default: return button.active ? IDS_TILE_TALK_OFF : IDS_TILE_TALK_ON;
    }
}

void CPlayerBar::UpdateTip(CPlayerButton::Kind kind) {
    if (tooltip_.m_hWnd) tooltip_.UpdateTipText(LoadLangString(TipOf(kind)), this);
}

void CPlayerBar::RepaintButton(const CPlayerButton& button) {
    const CRect box = button.FrameBox();
    InvalidateRect(&box, FALSE);
}

void CPlayerBar::OnMouseMove(UINT flags, CPoint point) {
    bool anyHovered = false;
    for (auto& button : buttons_) anyHovered |= button->Box().PtInRect(point) != FALSE;
    if (tooltip_.m_hWnd) {
        tooltip_.Activate(anyHovered ? TRUE : FALSE);
        if (anyHovered) {
            MSG message{m_hWnd, WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y)};
            // The tooltip does not see the strip's mouse messages by itself; it needs them relayed
            // to time its appearance.
            tooltip_.RelayEvent(&message);
        }
    }
    bool changed = false;
    bool entered = false;
    for (auto& button : buttons_) {
        const bool over = button->Box().PtInRect(point) != FALSE;
        if (over == button->hover) continue;
        changed = true;
        button->hover = over;
        if (over) {
            entered = true;
            UpdateTip(button->kind);
        } else {
            // Leaving a button cancels its press, so OnLButtonUp finds nothing pressed and no
            // action follows.
            button->pressed = false;
        }
        RepaintButton(*button);
    }
    // Capture is held while a button is hovered, because otherwise the move that leaves the strip
    // would go to another window and the hover would stick. A single move from record straight to
    // snapshot sets both flags; entered is tested first, so the capture stays.
    if (entered)
        SetCapture();
    else if (changed && GetCapture() == this)
        ReleaseCapture();
}

void CPlayerBar::OnLButtonDown(UINT, CPoint point) {
    for (auto& button : buttons_) {
        if (!button->Box().PtInRect(point)) continue;
        button->pressed = true;
        RepaintButton(*button);
        // A press can arrive without a mouse move before it, so the capture is taken here as well.
        SetCapture();
        return;
    }
}

void CPlayerBar::OnLButtonUp(UINT, CPoint point) {
    for (auto& button : buttons_) {
        if (!button->pressed) continue;
        button->pressed = false;
        button->hover = button->Box().PtInRect(point) != FALSE;
        if (!button->hover && GetCapture() == this) ReleaseCapture();
        RepaintButton(*button);
        const CPlayerButton::Kind kind = button->kind;
        Act(kind);
        // SendMessage in Act returns after the pane has handled the request, so button.active may
        // have flipped and the window may be gone. Record, sound and talk need their new text now;
        // hiding the tip first keeps the old one from lingering, and the next move over a button
        // shows it again.
        if (m_hWnd && kind != CPlayerButton::kPlay && kind != CPlayerButton::kSnapshot) {
            if (tooltip_.m_hWnd) tooltip_.Activate(FALSE);
            UpdateTip(kind);
        }
        return;
    }
}

// Windows delivers the second press of a double click as this message instead of a button-down.
// Acting on it as press and release makes two quick clicks count as two; the real button-up that
// follows finds nothing pressed.
void CPlayerBar::OnLButtonDblClk(UINT flags, CPoint point) {
    OnLButtonDown(flags, point);
    OnLButtonUp(flags, point);
}

// The strip's own ReleaseCapture also leads here, with a null wnd; OnMouseMove and OnLButtonUp
// have settled the flags by then.
void CPlayerBar::OnCaptureChanged(CWnd* wnd) {
    // Another window took the mouse: nothing stays pressed or hovered.
    if (wnd != this) {
        for (auto& button : buttons_) {
            if (!button->pressed && !button->hover) continue;
            button->pressed = button->hover = false;
            RepaintButton(*button);
        }
    }
    CWnd::OnCaptureChanged(wnd);
}

void CPlayerBar::Act(CPlayerButton::Kind kind) {
    CWnd& pane = tile_.Pane();
    CIDevice* device = tile_.Device();
    // Stopping needs the device alone, while playing also passes the tile's index, since an empty
    // tile's last device has to be put back in this tile. With neither device the click does
    // nothing.
    if (kind == CPlayerButton::kPlay) {
        if (device)
            pane.SendMessage(WM_TILE_STOP, device->GetID(), 0);
        else if (CIDevice* last = tile_.LastDevice())
            pane.SendMessage(WM_TILE_PLAY, last->GetID(), tile_.Index());
        return;
    }
    if (!device || !device->HasViewStream()) return;
    // Indexed by kind, so the order must match the enum's. Entry 0 stands for kPlay, which has
    // already returned.
    static constexpr UINT kMessages[] = {0, WM_TILE_RECORD, WM_TILE_SNAPSHOT, WM_TILE_AUDIO, WM_TILE_TALK};
    pane.SendMessage(kMessages[kind], device->GetID(), 0);
}

// Presses the record button from code: it sends the same message as a click and then renews the
// tip, because the button may have changed to its other state.
void CPlayerBar::ToggleRecord() {
    RepaintButton(*buttons_[CPlayerButton::kRecord]);
    CIDevice* device = tile_.Device();
    if (!device || !device->HasViewStream()) return;
    tile_.Pane().SendMessage(WM_TILE_RECORD, device->GetID(), 0);
    UpdateTip(CPlayerButton::kRecord);
}

// ---------------------------------------------------------------------------------------------
// CMyStatic

BEGIN_MESSAGE_MAP(CMyStatic, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CMyStatic::OnEraseBkgnd(CDC*) { return TRUE; }

void CMyStatic::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CIDevice* device = tile_.Device();
    // The device is asked to draw its picture first; the plain fill covers the area when there is
    // no device or RefreshView reports failure.
    if (!device || !device->RefreshView()) dc.FillSolidRect(&client, kEmptyColour);
    if (!device) return;
    if (const UINT text = StreamStateText(device->GetStreamState(device->GetViewStreamIndex()))) {
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 0));
        // The text is not measured: it starts 40 pixels left of the middle, so at x 160 in a
        // picture 400 wide.
        dc.TextOut(client.Width() / 2 - 40, client.Height() / 2, LoadLangString(text));
    }
}

void CMyStatic::OnLButtonDown(UINT, CPoint point) {
    // A second press without a release in between keeps the first corner of the drag.
    if (pressed_) return;
    pressed_ = true;
    press_ = point;
}

void CMyStatic::OnLButtonUp(UINT, CPoint point) {
    if (!pressed_) return;
    pressed_ = false;
    CIDevice* device = tile_.Device();
    // A release that IsZoomDrag turns down, or one on an empty tile, leaves the present zoom as it
    // is.
    if (!device || !IsZoomDrag(press_, point)) return;
    CRect client;
    GetClientRect(&client);
    VideoFormat format;
    // On failure the format is reset, so that ZoomRectInVideo never gets values a failed call may
    // have left half written.
    if (!device->GetVideoFormat(format, 0)) format = {};
    const CRect part =
        ZoomRectInVideo(press_, point, client.Width(), client.Height(), format.width, format.height);
    if (part.IsRectEmpty()) return;
    device->SetLocalRect(part.left, part.top, part.Width(), part.Height());
    device->ShowLocalRect(1);
    zoom_ = true;
}

// The tile's own flags are cleared even when it has no device; the device's local rectangle is
// emptied and switched off just when one is there.
void CMyStatic::ResetZoom() {
    pressed_ = false;
    zoom_ = false;
    if (CIDevice* device = tile_.Device()) {
        device->SetLocalRect(0, 0, 0, 0);
        device->ShowLocalRect(0);
    }
}

void CMyStatic::OnLButtonDblClk(UINT, CPoint) {
    // Without this the button-up that ends the double click could be taken for the end of a zoom
    // drag. The message is posted, so this handler returns before the pane reacts.
    pressed_ = false;
    tile_.Pane().PostMessage(WM_TILE_DBLCLK, tile_.Index(), 0);
}

void CMyStatic::OnRButtonDown(UINT, CPoint point) {
    tile_.Pane().SendMessage(WM_TILE_CONTEXTMENU, tile_.Index(), MAKELPARAM(point.x, point.y));
}

// ---------------------------------------------------------------------------------------------
// CPlayerDropTarget

CIDevice* CPlayerDropTarget::Accepted(COleDataObject* data) const {
    if (!data) return nullptr;
    HGLOBAL block = data->GetGlobalData(CF_TEXT);
    if (!block) return nullptr;
    CIDevice* device = nullptr;
    // If the lock fails the device stays null; the block is freed on both paths.
    if (const auto* bytes = static_cast<const uint8_t*>(::GlobalLock(block))) {
        device = AcceptDragBlock(bytes, ::GlobalSize(block), tile_.Pane().Host().Devices());
        ::GlobalUnlock(block);
    }
    ::GlobalFree(block);
    return device;
}

DROPEFFECT CPlayerDropTarget::OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint) {
    accepted_ = Accepted(data) != nullptr;
    return accepted_ ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
}

// The data is tested again on each move, so the cursor changes as soon as the dragged device is no
// longer accepted.
DROPEFFECT CPlayerDropTarget::OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) {
    return OnDragEnter(wnd, data, keyState, point);
}

void CPlayerDropTarget::OnDragLeave(CWnd*) { accepted_ = false; }

BOOL CPlayerDropTarget::OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint) {
    accepted_ = false;
    // The whole test again: the device may have gone or changed during the drag.
    CIDevice* device = Accepted(data);
    if (!device) return FALSE;
    CVideoPane& pane = tile_.Pane();
    const int mode = pane.Host().PlayMode();
    // The drag handlers do not look at the play mode, so a drop during a tour is refused here,
    // with a message to explain it.
    if (mode == kPlayTourGroups || mode == kPlayTourInGroup) {
        pane.Host().ShowMessage(IDS_TOUR_NO_DROP);
        return FALSE;
    }
    pane.SendMessage(WM_TILE_DROP_DEVICE, device->GetID(), tile_.Index());
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CVideoPlayer

CVideoPlayer::CVideoPlayer() : picture_(*this), bar_(*this), dropTarget_(*this) {}

// The window has to go while picture_, bar_ and dropTarget_ still exist, because OnDestroy uses
// the drop target. The CWnd destructor runs after these members are gone, which is too late.
CVideoPlayer::~CVideoPlayer() {
    if (m_hWnd) DestroyWindow();
}

BEGIN_MESSAGE_MAP(CVideoPlayer, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL CVideoPlayer::Create(CVideoPane* pane, int tile) {
    // Set before the window is made: messages sent during creation can reach LayoutChildren, which
    // finds the device through pane_ and index_.
    pane_ = pane;
    index_ = tile;
    return CWnd::Create(nullptr, L"", WS_CHILD | WS_BORDER, CRect(0, 0, 0, 0), pane, kFirstTileId + tile);
}

BOOL CVideoPlayer::PreCreateWindow(CREATESTRUCT& cs) {
    // The border that Create asks for is removed because OnPaint draws its own one-pixel frame.
    // WS_CLIPCHILDREN keeps the tile's painting off the picture and the strip.
    cs.style = (cs.style & ~WS_BORDER) | WS_CLIPCHILDREN;
    return CWnd::PreCreateWindow(cs);
}

// Returning -1 makes the window's creation fail, so a tile that was created has its picture, its
// strip and its drop registration.
int CVideoPlayer::OnCreate(LPCREATESTRUCT create) {
    if (CWnd::OnCreate(create) == -1) return -1;
    if (!picture_.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kPictureId)) return -1;
    if (!bar_.Create(this, kStripId)) return -1;
    if (!dropTarget_.Register(this)) return -1;
    return 0;
}

void CVideoPlayer::OnDestroy() {
    dropTarget_.Revoke();
    // The scroller was opened on this tile and reports to it, so its window is closed before the
    // tile's own is gone.
    if (scroller_ && scroller_->m_hWnd) scroller_->DestroyWindow();
    scroller_ = nullptr;
    CWnd::OnDestroy();
}

CIDevice* CVideoPlayer::Device() const { return pane_->Wall().Current(index_); }
CIDevice* CVideoPlayer::LastDevice() const { return pane_->Wall().Last(index_); }

int CVideoPlayer::GetScrollerSpeed() {
    CIDevice* device = Device();
    return device ? device->GetPTZSpeed() : 0;
}

void CVideoPlayer::AttachDevice(CIDevice* device) {
    // shown_ remembers the previous device, which Device() cannot tell once the wall has changed.
    // A change of device while a scroller is open releases the mouse capture.
    if (device != shown_ && scroller_ && GetCapture()) ReleaseCapture();
    shown_ = device;
    if (!device) {
        // Sound, talk and zoom are left alone on this path; ClearTile is the call that resets them
        // too.
        bar_.Button(CPlayerButton::kRecord).SetActive(false);
        bar_.SetCaption(L"");
        bar_.Invalidate(FALSE);
        picture_.Invalidate(FALSE);
        Invalidate(FALSE);
        return;
    }
    // UpdateTitle returns at once unless the wall already names this device for the tile, so the
    // wall must be updated before AttachDevice is called.
    if (device->GetStreamState(device->GetViewStreamIndex()) != kStreamStreaming)
        UpdateTitle(device);
    else if (device->HasViewStream())
        LayoutChildren();
    bar_.Button(CPlayerButton::kRecord).SetActive(device->IsRecording() != FALSE);
    bar_.SetCaption(TileCaption(*device, true));
    bar_.Invalidate(FALSE);
    Invalidate(FALSE);
}

void CVideoPlayer::ClearTile() {
    shown_ = nullptr;
    for (auto kind : {CPlayerButton::kRecord, CPlayerButton::kTalk, CPlayerButton::kSound})
        bar_.Button(kind).SetActive(false);
    bar_.SetCaption(L"");
    // ResetZoom reaches the device through the wall, so the device's own zoom is reset only if the
    // wall still holds it at this point.
    picture_.ResetZoom();
    LayoutChildren();
    picture_.Invalidate(FALSE);
    bar_.Invalidate(FALSE);
    Invalidate(FALSE);
}

void CVideoPlayer::RefreshBar() {
    CIDevice* device = Device();
    const TileWall& wall = pane_->Wall();
    bar_.Button(CPlayerButton::kRecord).SetActive(device && device->IsRecording());
    // The test for a device keeps an empty tile's button dark: with no sound device either, null
    // would equal null and light it.
    bar_.Button(CPlayerButton::kSound).SetActive(device && wall.SoundDevice() == device);
    bar_.Button(CPlayerButton::kTalk).SetActive(device && wall.TalkDevice() == device);
    bar_.SetCaption(device ? TileCaption(*device, true) : CString());
    bar_.Invalidate(FALSE);
}

void CVideoPlayer::UpdateTitle(CIDevice* device) {
    if (!device || device != Device()) return;
    const int state = device->GetStreamState(device->GetViewStreamIndex());
    // In other states the old caption stays, and the picture's repaint writes the state's text
    // instead. The marker waits until the device is streaming.
    if (state == kStreamConnecting || state == kStreamStreaming)
        bar_.SetCaption(TileCaption(*device, state == kStreamStreaming));
    LayoutChildren();
    picture_.Invalidate(FALSE);
    Invalidate(FALSE);
}

void CVideoPlayer::ShowName() {
    if (CIDevice* device = Device()) bar_.SetCaption(TileCaption(*device, false));
}

void CVideoPlayer::SetSelected(bool selected) {
    // The mouse handlers select on each click, so a click on the tile already selected lands here
    // and binds the PTZ control to its streaming device. A change of selection just repaints the
    // frame.
    if (selected == selected_) {
        CIDevice* device = Device();
        if (selected && Streams(device)) pane_->Host().BindPtz(device);
        return;
    }
    selected_ = selected;
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    // Just the one-pixel edges are invalidated, so a change of selection does not repaint the
    // inside of the tile.
    const CRect edges[] = {
        CRect(0, 0, client.right, 1), CRect(0, client.bottom - 1, client.right, client.bottom),
        CRect(0, 0, 1, client.bottom), CRect(client.right - 1, 0, client.right, client.bottom)};
    for (const CRect& edge : edges) InvalidateRect(&edge, FALSE);
}

void CVideoPlayer::ShowPlayBar(bool show) {
    playBar_ = show;
    bar_.ShowWindow(show ? SW_SHOW : SW_HIDE);
    LayoutChildren();
}

void CVideoPlayer::SetKeepAspect(bool on) {
    keepAspect_ = on;
    LayoutChildren();
}

void CVideoPlayer::LayoutChildren() {
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    VideoFormat format;
    CIDevice* device = Device();
    // The format matters only when the aspect ratio is kept; without a device, or when it cannot
    // give its format, LayTileOut gets the default one.
    if (!keepAspect_ || !device || !device->GetVideoFormat(format, 0)) format = {};
    const TileParts parts =
        LayTileOut(client.Width(), client.Height(), playBar_, keepAspect_, format.width, format.height);
    picture_.MoveWindow(&parts.picture);
    if (playBar_) bar_.MoveWindow(&parts.strip);
    Invalidate(FALSE);
}

void CVideoPlayer::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    LayoutChildren();
}

BOOL CVideoPlayer::OnEraseBkgnd(CDC*) { return TRUE; }

void CVideoPlayer::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CIDevice* device = Device();
    CRect inner = client;
    // The outermost pixel is left to the frame drawn below, which shows the selection.
    inner.DeflateRect(1, 1);
    dc.FillSolidRect(&inner, device && !device->HasViewStream() ? kGapColour : kEmptyColour);
    CBrush frame(selected_ ? kSelectedColour : kGapColour);
    dc.FrameRect(&client, &frame);
}

void CVideoPlayer::OnLButtonDown(UINT, CPoint point) {
    // The focus brings Escape and Shift+F10 to this tile's own handlers.
    SetFocus();
    SetSelected(true);
    pane_->SendMessage(WM_TILE_LBUTTONDOWN, index_, MAKELPARAM(point.x, point.y));
}

void CVideoPlayer::OnRButtonDown(UINT, CPoint point) {
    SetFocus();
    SetSelected(true);
    pane_->SendMessage(WM_TILE_CONTEXTMENU, index_, MAKELPARAM(point.x, point.y));
}

void CVideoPlayer::OnLButtonDblClk(UINT, CPoint point) {
    pane_->SendMessage(WM_TILE_DBLCLK, index_, MAKELPARAM(point.x, point.y));
}

void CVideoPlayer::OnMButtonDown(UINT, CPoint) {
    // One scroller at a time: scroller_ stays set until its destroyed message reaches WindowProc.
    // The new one opens at the tile's centre, not where the button was pressed.
    if (scroller_) return;
    CRect client;
    GetClientRect(&client);
    scroller_ = CWindowScroller::Open(this, this, client.CenterPoint().x, client.CenterPoint().y);
}

void CVideoPlayer::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // Shift+F10 opens the tile menu from the keyboard, at the tile's centre.
    if (key == VK_F10 && ::GetKeyState(VK_SHIFT) < 0) {
        CRect client;
        GetClientRect(&client);
        SetSelected(true);
        pane_->SendMessage(WM_TILE_CONTEXTMENU, index_,
                           MAKELPARAM(client.CenterPoint().x, client.CenterPoint().y));
        return;
    }
    if (key == VK_ESCAPE) {
        // Each press undoes one thing, in this order. In a maximised pane Escape resets the zoom
        // and stops there, so full screen stays on even if it is set too.
        if (pane_->Dragging())
            pane_->CancelDrag();
        else if (pane_->Maximised())
            picture_.ResetZoom();
        else if (pane_->FullScreen())
            pane_->SetFullScreen(false);
        return;
    }
    CWnd::OnKeyDown(key, repeat, flags);
}

void CVideoPlayer::OnTimer(UINT_PTR id) {
    // The tile's tour runs on the pane's stepper.
    if (id == liveview::kTourTimerId) {
        pane_->OnTileTourTimer(index_);
        return;
    }
    CWnd::OnTimer(id);
}

LRESULT CVideoPlayer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The pane is a dialog, and its keyboard handling would otherwise keep keys such as Escape for
    // itself.
    if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    // Shift+F10 (a system key) opens the tile menu from the keyboard, at the tile's centre.
    if (message == WM_SYSKEYDOWN && wParam == VK_F10 && ::GetKeyState(VK_SHIFT) < 0) {
        CRect client;
        GetClientRect(&client);
        SetSelected(true);
        pane_->SendMessage(WM_TILE_CONTEXTMENU, index_,
                           MAKELPARAM(client.CenterPoint().x, client.CenterPoint().y));
        return 0;
    }
    if (message == CWindowScroller::DestroyedMessage()) {
        // Clearing the pointer lets the next middle click open a new scroller and keeps OnDestroy
        // from touching the old one.
        scroller_ = nullptr;
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
