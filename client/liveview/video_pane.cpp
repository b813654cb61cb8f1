/*
 * Turns window messages, tile messages and menu commands into operations on one wall of tiles.
 * WindowProc hands the WM_TILE_ messages to HandleTileMessage, the tile menu comes back through
 * OnCommand to RunCommand, and both share the operator actions that call the wall. The wall
 * reports back through TileChanged, TileButtonsChanged and TilesSwapped, where the windows catch
 * up. A display position and a tile index are different numbers: geometry goes by position and is
 * translated with TileAt, while devices and the selection go by tile. The tile windows must exist
 * before a layout is set.
 */
#include "video_pane.h"

#include <algorithm>

#include "common/language.h"
#include "common/menu_translation.h"
#include "live_names.h"
#include "menu_ex.h"
#include "ostrel_resource.h"
#include "tile_menu.h"

using namespace liveview;

namespace {

// Menu command and the count it hands to SetLayout. RunCommand searches this table first, so a
// layout command needs an entry here and no case in its switches.
constexpr std::pair<UINT, int> kLayoutCommands[] = {
    {ID_LAYOUT_1, 1},   {ID_LAYOUT_4, 4},   {ID_LAYOUT_6, 6},   {ID_LAYOUT_8, 8},   {ID_LAYOUT_9, 9},
    {ID_LAYOUT_16, 16}, {ID_LAYOUT_20, 20}, {ID_LAYOUT_25, 25}, {ID_LAYOUT_36, 36}, {ID_LAYOUT_72, 72}};

// The halves are signed: with several monitors or a captured mouse a coordinate can be negative. A
// low word of 0xFFF6 gives -10 through the short, where the plain word would give 65526.
CPoint PointOf(LPARAM lParam) {
    return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

// Removes a separator that follows another (or starts or ends the menu) after items went.
void DropDoubledSeparators(CMenu& menu) {
    // Runs from the end so that a deletion leaves the positions still to be visited unchanged.
    // With separators at 0, 1 and the last place, the last goes as an edge, 1 goes because 0 is a
    // separator too, and 0 goes as the first item.
    for (int position = menu.GetMenuItemCount() - 1; position >= 0; --position) {
        if (menu.GetMenuItemID(position) != 0 || menu.GetSubMenu(position)) continue;
        const bool edge = position == 0 || position == menu.GetMenuItemCount() - 1;
        const bool doubled =
            position > 0 && menu.GetMenuItemID(position - 1) == 0 && !menu.GetSubMenu(position - 1);
        if (edge || doubled) menu.DeleteMenu(position, MF_BYPOSITION);
    }
}

}  // namespace

// The tour stepper keeps a reference to the wall, so wall_ has to stay declared before tours_:
// members are built in declaration order. The tile objects exist from here on, their windows only
// from OnCreate, which is why several methods test m_hWnd.
CVideoPane::CVideoPane(ILiveViewHost& host, WallSet& walls, int monitor)
    : CDialog(IDD_VIDEO_PANE),
      host_(host),
      wall_(host, *this, walls, monitor),
      tours_(host, wall_, *this, host.Groups(monitor)) {
    wall_.SetLayoutCount(1);
    for (auto& tile : tiles_) tile = std::make_unique<CVideoPlayer>();
}

CVideoPane::~CVideoPane() {
    // Members are destroyed after this body, so the window goes while the tiles, wall and tours
    // can still serve the messages that DestroyWindow sends.
    if (m_hWnd) DestroyWindow();
}

BOOL CVideoPane::Create(CWnd* parent) { return CDialog::Create(IDD_VIDEO_PANE, parent); }

// The tiles' own WM_TILE_ messages are not listed here; WindowProc picks them out before the map
// is consulted.
BEGIN_MESSAGE_MAP(CVideoPane, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_MEASUREITEM()
ON_WM_MENUCHAR()
ON_WM_TIMER()
END_MESSAGE_MAP()

int CVideoPane::OnCreate(LPCREATESTRUCT create) {
    if (CDialog::OnCreate(create) == -1) return -1;
    // The tiles are made during WM_CREATE because WM_INITDIALOG follows it, and OnInitDialog
    // already arranges and shows them. One tile that fails makes the whole pane fail: -1 ends the
    // creation of the window.
    for (int tile = 0; tile < kTileCount; ++tile)
        if (!tiles_[tile]->Create(this, tile)) return -1;
    return 0;
}

BOOL CVideoPane::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_VIDEO_PANE);
    SetLayout(kDefaultLayout);
    // The first tile is selected without handing the PTZ panel anything.
    wall_.Select(wall_.TileAt(0));
    // Needed beside the wall's Select, which is called directly here: SelectTile would otherwise
    // do both the bookkeeping and the highlight.
    tiles_[wall_.TileAt(0)]->SetSelected(true);
    return TRUE;
}

HWND CVideoPane::PictureWindow(int tile) { return tiles_[tile]->Picture().m_hWnd; }

void CVideoPane::TileChanged(int tile) {
    // Reads the device back from the wall instead of being told it, so the wall must have updated
    // its record before it calls this.
    if (CIDevice* device = wall_.Current(tile))
        tiles_[tile]->AttachDevice(device);
    else
        tiles_[tile]->ClearTile();
}

void CVideoPane::TileButtonsChanged(int tile) { tiles_[tile]->RefreshBar(); }

// Exchanges the places of two tile windows. Each picture window stays with its tile, so only
// rectangles and visibility change hands; a shown tile swapped with a hidden one becomes hidden
// itself.
void CVideoPane::TilesSwapped(int tileA, int tileB) {
    CVideoPlayer& a = *tiles_[tileA];
    CVideoPlayer& b = *tiles_[tileB];
    if (!a.m_hWnd || !b.m_hWnd) return;
    CRect rectA;
    CRect rectB;
    a.GetWindowRect(&rectA);
    b.GetWindowRect(&rectB);
    // MoveWindow on a child takes the parent's client coordinates, while GetWindowRect gives
    // screen ones.
    ScreenToClient(&rectA);
    ScreenToClient(&rectB);
    // Both states are read before either window is touched, since the first ShowWindow would spoil
    // the second reading.
    const bool visibleA = a.IsWindowVisible() != FALSE;
    const bool visibleB = b.IsWindowVisible() != FALSE;
    a.MoveWindow(&rectB);
    b.MoveWindow(&rectA);
    a.ShowWindow(visibleB ? SW_SHOWNA : SW_HIDE);
    b.ShowWindow(visibleA ? SW_SHOWNA : SW_HIDE);
    a.Invalidate();
    b.Invalidate();
}

// Gives the rectangle of each display position to the tile that stands there now. The moves are
// collected in one batch so that the tiles change together rather than one by one.
void CVideoPane::ArrangeTiles() {
    CRect client;
    GetClientRect(&client);
    const std::vector<RECT> rects = TileRects(Layout(), client.Width(), client.Height());
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(rects.size()));
    for (size_t position = 0; position < rects.size(); ++position) {
        const RECT& rect = rects[position];
        // The call may return a different handle, so the batch has to be taken from each result
        // for the next step.
        batch = ::DeferWindowPos(batch, tiles_[wall_.TileAt(static_cast<int>(position))]->m_hWnd, 0,
                                 rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::EndDeferWindowPos(batch);
}

// Sets the layout and is also the way back from a maximised tile, since Maximise leaves the wall's
// layout count alone: SetLayout(Layout()) restores the former picture.
void CVideoPane::SetLayout(int count) {
    CVideoPlayer& selected = *tiles_[Selected()];
    if (maximised_) {
        // Undoes the style Maximise added. HandleTileMessage reads this style to learn whose
        // coordinates a context-menu point has, so it must not outlive the maximised state.
        selected.Picture().ModifyStyle(SS_NOTIFY, 0);
        if (wall_.Current(Selected())) selected.Picture().ResetZoom();
    }
    maximised_ = false;
    wall_.SetLayoutCount(OfferedLayoutOr9(count));
    ArrangeTiles();
    const int shown = ShownPositions(Layout());
    // Goes through all positions, not just the shown ones, so that tiles left over from a larger
    // layout are hidden and those Maximise hid come back.
    for (int position = 0; position < kTileCount; ++position)
        tiles_[wall_.TileAt(position)]->ShowWindow(position < shown ? SW_SHOWNA : SW_HIDE);
    Invalidate();
}

// Fills the pane with one tile and hides the others. A call while a tile is already maximised does
// nothing, so going from one maximised tile to another takes a SetLayout in between.
void CVideoPane::Maximise(int tile) {
    if (maximised_ || !ValidTile(tile)) return;
    CVideoPlayer& player = *tiles_[tile];
    // SS_NOTIFY lets the static picture area receive mouse messages itself; without it they go to
    // the window beneath. SetLayout takes the style away again.
    player.Picture().ModifyStyle(0, SS_NOTIFY);
    const int shown = ShownPositions(Layout());
    for (int position = 0; position < shown; ++position)
        if (wall_.TileAt(position) != tile) tiles_[wall_.TileAt(position)]->ShowWindow(SW_HIDE);
    CRect client;
    GetClientRect(&client);
    player.MoveWindow(&client);
    player.ShowWindow(SW_SHOWNA);
    // OnSize and SetLayout find the maximised tile through the selection, so the tile has to be
    // the selected one.
    SelectTile(tile);
    maximised_ = true;
}

void CVideoPane::SelectTile(int tile) {
    // Selecting the current tile again only renews its highlight and leaves the wall alone; an
    // index out of range changes nothing.
    if (!ValidTile(tile) || tile == Selected()) {
        if (ValidTile(tile)) tiles_[tile]->SetSelected(true);
        return;
    }
    tiles_[Selected()]->SetSelected(false);
    wall_.Select(tile);
    tiles_[tile]->SetSelected(true);
}

void CVideoPane::SwapTiles(int tileA, int tileB) { wall_.SwapTiles(tileA, tileB); }

// Tests the real window rectangles, not the layout's, so while a tile is maximised only that tile
// can be hit. The point is in the pane's client coordinates; a gap between tiles gives -1.
int CVideoPane::HitTestTile(CPoint point) const {
    const int shown = ShownPositions(Layout());
    for (int position = 0; position < shown; ++position) {
        const CVideoPlayer& tile = *tiles_[wall_.TileAt(position)];
        // A hidden window keeps its old rectangle and would otherwise still be found under the
        // maximised tile.
        if (!tile.m_hWnd || !tile.IsWindowVisible()) continue;
        CRect rect;
        tile.GetWindowRect(&rect);
        ScreenToClient(&rect);
        if (rect.PtInRect(point)) return position;
    }
    return -1;
}

void CVideoPane::ShowPlayBar(bool show) {
    playBar_ = show;
    for (auto& tile : tiles_) tile->ShowPlayBar(show);
}

void CVideoPane::SetKeepAspect(bool on) {
    keepAspect_ = on;
    for (auto& tile : tiles_) tile->SetKeepAspect(on);
}

void CVideoPane::SetFullScreen(bool on) {
    // The host hears of real changes only, so a repeated request does not switch its window again.
    if (fullScreen_ == on) return;
    fullScreen_ = on;
    host_.SetFullScreen(Monitor(), on);
}

void CVideoPane::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    // A size message can arrive while the dialog is being created, before OnCreate has made the
    // tiles.
    if (!tiles_[0]->m_hWnd) return;
    if (maximised_)
        tiles_[Selected()]->MoveWindow(0, 0, std::max(cx, 0), std::max(cy, 0));
    else
        ArrangeTiles();
}

BOOL CVideoPane::OnEraseBkgnd(CDC* dc) {
    // The maximised tile covers the whole client area, so there is no gap to paint.
    if (maximised_) return TRUE;
    CRect client;
    GetClientRect(&client);
    // Starts with the whole client area and takes each shown tile out, so the background is never
    // painted over a picture and the video does not flicker. XOR removes a tile because it lies
    // inside the region and overlaps no other: in a client 101 wide with tiles on columns 0-49 and
    // 51-100, column 50 remains.
    CRgn gaps;
    gaps.CreateRectRgnIndirect(&client);
    const int shown = ShownPositions(Layout());
    for (int position = 0; position < shown; ++position) {
        CRect rect;
        tiles_[wall_.TileAt(position)]->GetWindowRect(&rect);
        ScreenToClient(&rect);
        CRgn tile;
        tile.CreateRectRgnIndirect(&rect);
        gaps.CombineRgn(&gaps, &tile, RGN_XOR);
    }
    CBrush brush(kGapColour);
    dc->FillRgn(&gaps, &brush);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Dragging one tile onto another

void CVideoPane::OnMouseMove(UINT flags, CPoint point) {
    if (dragging_) {
        CRect client;
        GetClientRect(&client);
        // The mouse is captured, so moves outside the pane still arrive here; leaving the client
        // area gives the drag up without a swap.
        if (!client.PtInRect(point)) {
            EndDrag();
            return;
        }
        const int position = HitTestTile(point);
        // savedCursor_ also records whether the hand is showing. Over the dragged tile itself the
        // former cursor returns; over another tile or a gap the hand is set once, and later moves
        // leave it, or the hand would be saved as the former cursor.
        if (position >= 0 && wall_.TileAt(position) == Selected()) {
            if (savedCursor_) {
                ::SetCursor(savedCursor_);
                savedCursor_ = 0;
            }
        } else if (!savedCursor_) {
            savedCursor_ = ::SetCursor(::LoadCursor(0, IDC_HAND));
        }
    }
    CDialog::OnMouseMove(flags, point);
}

void CVideoPane::OnLButtonUp(UINT flags, CPoint point) {
    if (dragging_) DropDrag(point);
    CDialog::OnLButtonUp(flags, point);
}

// Ends the drag first in every case, then swaps if the point hits a tile and a paused tour does
// not refuse it.
void CVideoPane::DropDrag(CPoint point) {
    const int position = HitTestTile(point);
    const int dragged = Selected();
    EndDrag();
    if (position < 0 || TourRefusesDrop(position)) return;
    // The old position has to be read before the swap, because afterwards the dragged tile stands
    // elsewhere and the tour's members are exchanged by position.
    const int from = wall_.PositionOf(dragged);
    SwapTiles(dragged, wall_.TileAt(position));
    FollowSwapInTour(from, position);
}

void CVideoPane::EndDrag() {
    if (!dragging_) return;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; OnCaptureChanged then
    // finds no drag and leaves the cursor alone.
    dragging_ = false;
    if (savedCursor_) {
        ::SetCursor(savedCursor_);
        savedCursor_ = 0;
    }
    if (GetCapture() == this) ReleaseCapture();
}

void CVideoPane::OnCaptureChanged(CWnd* wnd) {
    // Another window took the mouse (a menu, a box, another program): the drag is over.
    if (wnd != this && dragging_) {
        dragging_ = false;
        if (savedCursor_) ::SetCursor(savedCursor_);
        savedCursor_ = 0;
    }
    CDialog::OnCaptureChanged(wnd);
}

// ---------------------------------------------------------------------------------------------
// The tiles' messages

LRESULT CVideoPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Tile messages act first and then pass on to the dialog like any other message.
    HandleTileMessage(message, wParam, lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

// In the drop, play and button messages wParam is a device id; in the mouse messages it is a tile
// index. A null device may be passed on to the actions below, as each of them returns on null.
bool CVideoPane::HandleTileMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TILE_DROP_DEVICE:
        case WM_TILE_PLAY: {
            CIDevice* device = host_.FindDevice(static_cast<int>(wParam));
            if (device && lParam >= 0 && lParam < kTileCount) StartView(device, static_cast<int>(lParam));
            return true;
        }
        case WM_TILE_LBUTTONDOWN: {
            if (!ValidTile(wParam)) return true;
            SelectTile(static_cast<int>(wParam));
            const int mode = host_.PlayMode();
            const bool touring = mode == kPlayTourGroups || mode == kPlayTourInGroup;
            // A drag needs several visible tiles and a still wall: it starts in the ordinary
            // modes, and in a tour only while that tour is paused. The capture makes sure the
            // button's release arrives here even outside the pane.
            if (!maximised_ && (!touring || host_.TourPaused())) {
                SetCapture();
                dragging_ = true;
            }
            return true;
        }
        case WM_TILE_DBLCLK:
            if (!ValidTile(wParam)) return true;
            SelectTile(static_cast<int>(wParam));
            if (maximised_)
                SetLayout(Layout());
            else
                Maximise(static_cast<int>(wParam));
            return true;
        case WM_TILE_CONTEXTMENU: {
            if (!ValidTile(wParam)) return true;
            SelectTile(static_cast<int>(wParam));
            // The point is in the sender's client area: the tile's or its picture area's.
            CPoint point = PointOf(lParam);
            CVideoPlayer& tile = *tiles_[wParam];
            CWnd* from = &tile;
            // The picture area has SS_NOTIFY only while its tile is maximised, and then it is the
            // sender.
            if (tile.Picture().GetStyle() & SS_NOTIFY) from = &tile.Picture();
            from->ClientToScreen(&point);
            ShowTileMenu(point);
            return true;
        }
        case WM_TILE_STOP: StopView(host_.FindDevice(static_cast<int>(wParam))); return true;
        case WM_TILE_RECORD: ToggleRecordByOperator(host_.FindDevice(static_cast<int>(wParam))); return true;
        case WM_TILE_SNAPSHOT: Snapshot(host_.FindDevice(static_cast<int>(wParam))); return true;
        case WM_TILE_AUDIO: ToggleAudio(host_.FindDevice(static_cast<int>(wParam))); return true;
        case WM_TILE_TALK: ToggleTalk(host_.FindDevice(static_cast<int>(wParam))); return true;
        default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Operator actions

void CVideoPane::StartView(CIDevice* device, int tile) {
    if (!device || !ValidTile(tile)) return;
    wall_.StartView(device, tile, -1);
}

void CVideoPane::StopView(CIDevice* device) {
    if (!device || !host_.HasRight(kRightLiveVideo, true)) return;
    wall_.StopView(device, false);
}

void CVideoPane::ToggleRecordByOperator(CIDevice* device) {
    if (!device) return;
    // A recording that the schedule is running cannot be switched by hand; this is answered before
    // the rights are asked, so the operator learns the actual reason.
    if (device->GetRecordScheduleID() && device->IsScheduleRecording()) {
        host_.ShowMessage(IDS_AUTO_RECORDING);
        return;
    }
    if (!host_.HasRight(kRightRecording, true)) return;
    wall_.ToggleRecord(device, !device->IsRecording(), false);
    if (const int tile = wall_.FindTile(device); tile >= 0) tiles_[tile]->RefreshBar();
}

void CVideoPane::SwitchRecord(int action, CIDevice* device) {
    if (!device) return;
    if (device->GetRecordScheduleID() && device->IsScheduleRecording()) {
        host_.ShowMessage(IDS_AUTO_RECORDING);
        return;
    }
    // Action 0 starts recording, 1 and 2 stop it, and any other value is ignored. Unlike the
    // toggle above, the result does not depend on whether the device is recording now.
    if (action < 0 || action > 2 || !host_.HasRight(kRightRecording, true)) return;
    wall_.ToggleRecord(device, action == 0, false);
}

void CVideoPane::Snapshot(CIDevice* device) {
    if (!device || !host_.HasRight(kRightSnapshot, true)) return;
    if (!wall_.Snapshot(device)) host_.ShowMessage(IDS_SNAPSHOT_FAILED);
}

void CVideoPane::ToggleAudio(CIDevice* device) {
    if (!device || !host_.HasRight(kRightAudio, true)) return;
    // Only the device that has the wall's sound is switched off; for any other device the call
    // asks for sound, even while another one has it. ToggleTalk works the same way.
    if (wall_.SoundDevice() == device)
        wall_.AudioOff(device);
    else
        wall_.AudioOn(device);
}

void CVideoPane::ToggleTalk(CIDevice* device) {
    if (!device || !host_.HasRight(kRightAudio, true)) return;
    if (wall_.TalkDevice() == device)
        wall_.TalkOff(device);
    else
        wall_.TalkOn(device);
}

void CVideoPane::UpdateTitle(CIDevice* device) {
    if (const int tile = wall_.FindTile(device); tile >= 0) tiles_[tile]->UpdateTitle(device);
}

void CVideoPane::ShowName(CIDevice* device) {
    if (!device) return;
    for (int tile = 0; tile < kTileCount; ++tile)
        if (wall_.Current(tile) == device) tiles_[tile]->ShowName();
}

// ---------------------------------------------------------------------------------------------
// The tile menu

void CVideoPane::ShowTileMenu(CPoint screenPoint) {
    CMenuEx menu;
    menu.m_bPopupMenu = 1;
    if (!menu.LoadMenu(IDR_CONTEXT_MENU)) return;
    TranslateMenu(menu.m_hMenu, IDR_CONTEXT_MENU);

    const int tile = Selected();
    CIDevice* device = wall_.Current(tile);
    TileMenuState state;
    state.playMode = host_.PlayMode();
    state.tourPaused = host_.TourPaused();
    state.hasDevice = device != nullptr;
    if (device) {
        state.online = device->GetConnectState() == kOnline;
        state.recording = device->IsRecording() != FALSE;
        state.sound = wall_.SoundDevice() == device;
        state.talk = wall_.TalkDevice() == device;
        state.viewStream = device->GetViewStreamIndex();
    }
    state.hasLastDevice = wall_.Last(tile) != nullptr;
    state.tileTour = tours_.TileTourState(tile);
    for (const UserRights right :
         {kRightLayout, kRightLiveVideo, kRightRecording, kRightAudio, kRightSnapshot})
        if (host_.HasRight(right, false)) state.rights |= right;
    state.layout = Layout();
    state.monitor = Monitor();
    state.fullScreen = fullScreen_;
    state.playBar = playBar_;
    state.keepAspect = keepAspect_;
    const TileMenuPlan plan = PlanTileMenu(state);

    CMenu* popup = menu.GetSubMenu(plan.popup);
    if (!popup) return;
    // Items go before anything is added, so the separators are tidied on what remains and the tour
    // item can then be put at the very top.
    for (const UINT id : plan.removed) popup->DeleteMenu(id, MF_BYCOMMAND);
    if (!plan.removed.empty()) DropDoubledSeparators(*popup);
    if (plan.dropLeadingSeparator && popup->GetMenuItemCount() > 0 && popup->GetMenuItemID(0) == 0 &&
        !popup->GetSubMenu(0))
        popup->DeleteMenu(0, MF_BYPOSITION);
    if (plan.tourItemText)
        popup->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_TOUR_PAUSE, LoadLangString(plan.tourItemText));
    for (const UINT id : plan.disabled) popup->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
    for (const UINT id : plan.checked) popup->CheckMenuItem(id, MF_BYCOMMAND | MF_CHECKED);
    if (plan.layoutPopupDisabled) {
        // A submenu has no command id of its own, so it is greyed by position.
        for (int position = 0; position < popup->GetMenuItemCount(); ++position)
            if (popup->GetSubMenu(position)) popup->EnableMenuItem(position, MF_BYPOSITION | MF_GRAYED);
    }
    // Comes after the last change to the items, so that the inserted tour item is prepared too.
    CMenuEx::PrepareOwnerDraw(popup);
    // TrackPopupMenu runs its own message loop until the menu closes. OnMeasureItem and OnMenuChar
    // are called from within it and find the menu here; the pointer must be cleared before the
    // local object goes.
    menu_ = &menu;
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, this);
    menu_ = nullptr;
    menu.DestroyMenu();
}

void CVideoPane::OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure) {
    if (menu_ && measure->CtlType == ODT_MENU) {
        menu_->MeasureMenuItem(measure);
        return;
    }
    CDialog::OnMeasureItem(id, measure);
}

BOOL CVideoPane::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A menu or accelerator command has lParam 0, while a control passes its window handle.
    if (lParam == 0) RunCommand(LOWORD(wParam));
    return CDialog::OnCommand(wParam, lParam);
}

// Works in three stages: layout commands from the table, commands that make sense on an empty
// tile, and, once a device is known to be there, those that act on it. A new command that needs a
// device belongs in the second switch.
void CVideoPane::RunCommand(UINT command) {
    for (const auto& [id, count] : kLayoutCommands) {
        if (id == command) {
            SetLayout(count);
            return;
        }
    }
    const int tile = Selected();
    CIDevice* device = SelectedDevice();
    switch (command) {
        case ID_TILE_PLAY_LAST:
            if (CIDevice* last = wall_.Last(tile)) StartView(last, tile);
            return;
        case ID_TILE_RESTORE_ALL: {
            // Holds back drawing while many tiles change at once. Only one window can be locked at
            // a time, so each lock is released before returning.
            LockWindowUpdate();
            wall_.RestoreAllViews();
            UnlockWindowUpdate();
            return;
        }
        case ID_TILE_STOP_ALL:
            LockWindowUpdate();
            host_.StopAllLiveView();
            UnlockWindowUpdate();
            return;
        case ID_TILE_PLAY_BAR: ShowPlayBar(!playBar_); return;
        case ID_TILE_KEEP_ASPECT: SetKeepAspect(!keepAspect_); return;
        case ID_TILE_FULL_SCREEN: SetFullScreen(!fullScreen_); return;
        case ID_TILE_RESET_ZOOM: tiles_[tile]->Picture().ResetZoom(); return;
        case ID_TOUR_PAUSE: TogglePauseTour(); return;
        case ID_TOUR_PREVIOUS_GROUP: StepTour(kTourPrevious); return;
        case ID_TOUR_NEXT_GROUP: StepTour(kTourNext); return;
        default: break;
    }
    if (!device) return;
    switch (command) {
        case ID_TILE_STOP_VIDEO: StopView(device); break;
        case ID_TILE_MAIN_STREAM:
        case ID_TILE_SUB_STREAM:
            wall_.SwitchStream(tile, command == ID_TILE_MAIN_STREAM ? kMainStream : kSubStream);
            break;
        case ID_TILE_RECORD: ToggleRecordByOperator(device); break;
        case ID_TILE_SNAPSHOT: Snapshot(device); break;
        case ID_TILE_AUDIO: ToggleAudio(device); break;
        case ID_TILE_TALK: ToggleTalk(device); break;
        case ID_TILE_REMOTE_CONFIG: host_.OpenRemoteConfig(device); break;
        case ID_TILE_SD_DOWNLOAD: host_.OpenSdDownload(device); break;
        case ID_TILE_PLAYBACK:
            // An empty argument means there is nothing to launch.
            if (const std::wstring argument = PlaybackArgument(device); !argument.empty())
                host_.LaunchPlayback(argument);
            break;
        case ID_TILE_ALARM_OUT_START:
            if (!device->StartAlarmOutput()) host_.ShowMessage(IDS_ALARM_OUT_START_FAILED);
            break;
        case ID_TILE_ALARM_OUT_STOP:
            if (!device->StopAlarmOutput()) host_.ShowMessage(IDS_ALARM_OUT_STOP_FAILED);
            break;
        default: break;
    }
}

LRESULT CVideoPane::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
    // A zero answer means the letter was not handled, and the dialog's default treatment applies.
    if (const LRESULT answer = CMenuEx::AnswerMenuChar(menu_, pMenu, nChar)) return answer;
    return CDialog::OnMenuChar(nChar, nFlags, pMenu);
}
