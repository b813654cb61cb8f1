// The video wall of one monitor: a child dialog without controls that owns 36 tiles and shows the
// first N of them in display order in one of the fixed layouts, keeps the selected tile,
// maximises one tile, swaps two by a drag, paints the gaps, and runs the tile menu and the
// tiles' messages. The devices of the tiles and the live-view operations are the TileWall's; the
// pane checks the operator's rights before calling it.
#pragma once

#include <array>
#include <memory>

#include "afxwin.h"
#include "live_view_host.h"
#include "tile_wall.h"
#include "tour.h"
#include "video_tile.h"

class CVideoPane : public CDialog, private liveview::IWallView, private liveview::ITourWindows {
public:
    // The pane of `monitor`, joined to the walls of all monitors.
    CVideoPane(liveview::ILiveViewHost& host, liveview::WallSet& walls, int monitor);
    ~CVideoPane() override;

    // Makes the pane's window (hidden) on `parent`, null for a top-level window.
    BOOL Create(CWnd* parent);

    liveview::ILiveViewHost& Host() const { return host_; }
    liveview::TileWall& Wall() { return wall_; }
    const liveview::TileWall& Wall() const { return wall_; }
    CVideoPlayer& Tile(int tile) { return *tiles_[tile]; }
    int Monitor() const { return wall_.Monitor(); }

    void SetLayout(int count);
    int Layout() const { return wall_.Layout(); }
    void Maximise(int tile);
    bool Maximised() const { return maximised_; }
    void SelectTile(int tile);
    int Selected() const { return wall_.Selected(); }
    void SwapTiles(int tileA, int tileB);
    // The display position whose tile holds the client point, or -1.
    int HitTestTile(CPoint point) const;
    void ShowPlayBar(bool show);
    bool PlayBarShown() const { return playBar_; }
    void SetKeepAspect(bool on);
    bool KeepAspect() const { return keepAspect_; }
    void SetFullScreen(bool on);
    bool FullScreen() const { return fullScreen_; }
    bool Dragging() const { return dragging_; }
    // Ends a tile drag without a swap (Escape).
    void CancelDrag() { EndDrag(); }

    // Operator actions with their rights check (with a message), as the strip and menu use them.
    void StartView(CIDevice* device, int tile);
    void StopView(CIDevice* device);
    void SwitchRecord(int action, CIDevice* device);
    void ToggleRecordByOperator(CIDevice* device);
    void Snapshot(CIDevice* device);
    void ToggleAudio(CIDevice* device);
    void ToggleTalk(CIDevice* device);

    // The tile's device's stream changed: its caption follows.
    void UpdateTitle(CIDevice* device);
    // After a rename: every tile showing the device shows its new name.
    void ShowName(CIDevice* device);
    // Builds the tile menu for the selected tile and shows it at the screen point.
    void ShowTileMenu(CPoint screenPoint);

    // The tours on this pane's wall (timer 5000 of the pane and of each touring tile).
    liveview::TourStepper& Tours() { return tours_; }
    void OnTileTourTimer(int tile) { tours_.OnTileTimer(tile); }
    // The tile menu's tour items: pause or resume, previous or next group (in play mode 3 the
    // selected tile's tour).
    void TogglePauseTour();
    void StepTour(int direction);

protected:
    BOOL OnInitDialog() override;
    // A pane inside a frame: Enter and Escape close nothing.
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure);
    // Letters typed in the shown context menu pick its items.
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    // IWallView
    HWND PictureWindow(int tile) override;
    void TileChanged(int tile) override;
    void TileButtonsChanged(int tile) override;
    void TilesSwapped(int tileA, int tileB) override;
    // ITourWindows
    void StartTourTimer(int tile, int periodMs) override;
    void StopTourTimer(int tile) override;
    void SetGroupImage(int record, int image) override;
    void LayoutChanged() override;

    // A paused tour's refusal of a drop at the display position; after a swap the group's
    // members follow the tiles.
    bool TourRefusesDrop(int position) const;
    void FollowSwapInTour(int positionA, int positionB);

    void ArrangeTiles();
    void EndDrag();
    void DropDrag(CPoint point);
    bool HandleTileMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool ValidTile(WPARAM tile) const { return tile < static_cast<WPARAM>(kTileCount); }
    CIDevice* SelectedDevice() const { return wall_.Current(wall_.Selected()); }
    void RunCommand(UINT command);

    liveview::ILiveViewHost& host_;
    liveview::TileWall wall_;
    liveview::TourStepper tours_;
    std::array<std::unique_ptr<CVideoPlayer>, kTileCount> tiles_;
    bool dragging_ = false;
    bool playBar_ = true;
    bool maximised_ = false;
    HCURSOR savedCursor_ = 0;
    bool keepAspect_ = false;
    bool fullScreen_ = false;
    class CMenuEx* menu_ = nullptr;  // the tile menu while it is shown
};
