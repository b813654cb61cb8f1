// One tile of a video pane: the window CVideoPlayer with its picture area (CMyStatic), which the
// device library draws the video into, its tool strip (CPlayerBar with five CPlayerButtons) and
// its drop target (CPlayerDropTarget) for devices dragged from the device tree. The tile's
// devices live in the pane's TileWall; the tile shows them and sends the operator's input to
// the pane as the messages below.
#pragma once

#include <array>

#include "afx_ole.h"
#include "afxwin.h"
#include "core/device.h"
#include "window_scroller.h"

class CVideoPane;

namespace liveview {

// Messages of the tiles to their pane. Devices travel as ids, tiles as their index.
inline constexpr UINT WM_TILE_DROP_DEVICE = WM_USER + 7;   // device id, tile
inline constexpr UINT WM_TILE_LBUTTONDOWN = WM_USER + 70;  // tile, point (x low, y high word)
inline constexpr UINT WM_TILE_DBLCLK = WM_USER + 72;       // tile, point or 0
inline constexpr UINT WM_TILE_CONTEXTMENU = WM_USER + 73;  // tile, point in the sender's client area
inline constexpr UINT WM_TILE_STOP = WM_USER + 80;         // device id, 0
inline constexpr UINT WM_TILE_RECORD = WM_USER + 81;       // device id, 0
inline constexpr UINT WM_TILE_SNAPSHOT = WM_USER + 82;     // device id, 0
inline constexpr UINT WM_TILE_AUDIO = WM_USER + 83;        // device id, 0
inline constexpr UINT WM_TILE_TALK = WM_USER + 84;         // device id, 0
inline constexpr UINT WM_TILE_PLAY = WM_USER + 85;         // last device id, tile

inline constexpr UINT kFirstTileId = 30000;
inline constexpr COLORREF kGapColour = RGB(64, 64, 96);
inline constexpr COLORREF kEmptyColour = RGB(221, 221, 240);
inline constexpr COLORREF kSelectedColour = RGB(255, 0, 0);

// The caption of a device's tile: "<parent name> <name>", with the connection marker ("   R"
// through a relay, else "   P") when asked for.
CString TileCaption(const CIDevice& device, bool withMarker);

// The text a picture area shows for its device's stream state (0: none).
UINT StreamStateText(int streamState);

}  // namespace liveview

// A 15 x 15 button of the strip, drawn from a skin bitmap.
class CPlayerButton {
public:
    enum Kind { kPlay = 0, kRecord, kSnapshot, kSound, kTalk, kKinds };

    CPlayerButton(Kind kind, int x, int y, int skinBitmap);
    virtual ~CPlayerButton();
    CPlayerButton(const CPlayerButton&) = delete;
    CPlayerButton& operator=(const CPlayerButton&) = delete;

    virtual void Draw(CDC& dc);
    // The box with the frames around it, which a change repaints.
    CRect FrameBox() const;
    CRect Box() const { return CRect(x_, y_, x_ + kSize, y_ + kSize); }
    void SetOwner(CWnd* owner) { owner_ = owner; }
    void SetActive(bool active);

    static constexpr int kSize = 15;
    const Kind kind;
    bool pressed = false;
    bool enabled = true;
    bool hover = false;
    bool active = false;

private:
    int x_;
    int y_;
    CWnd* owner_ = nullptr;
    HBITMAP bitmap_ = 0;
};

class CVideoPlayer;

// The tile's tool strip: play/stop, record, snapshot, sound and talk, the caption, and a tooltip
// naming the button under the mouse.
class CPlayerBar : public CWnd {
public:
    explicit CPlayerBar(CVideoPlayer& tile);
    ~CPlayerBar() override;

    BOOL Create(CWnd* parent, UINT id);
    void SetCaption(const CString& caption);
    const CString& Caption() const { return caption_; }
    CPlayerButton& Button(CPlayerButton::Kind kind) { return *buttons_[kind]; }
    // The record button pressed by program: sends WM_TILE_RECORD when the tile's device has a
    // live view.
    void ToggleRecord();
    // The tip of a button as it reads now.
    UINT TipOf(CPlayerButton::Kind kind) const;
    CToolTipCtrl& Tooltip() { return tooltip_; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    DECLARE_MESSAGE_MAP()

private:
    void Act(CPlayerButton::Kind kind);
    void UpdateTip(CPlayerButton::Kind kind);
    void RepaintButton(const CPlayerButton& button);

    CVideoPlayer& tile_;
    std::array<std::unique_ptr<CPlayerButton>, CPlayerButton::kKinds> buttons_;
    CString caption_;
    CToolTipCtrl tooltip_;
    CFont font_;
    HBITMAP background_ = 0;
};

// The picture area: the device library draws into it. While its pane is maximised it takes the
// mouse (notify style) for the digital zoom: a drag down and right picks the part to show.
class CMyStatic : public CStatic {
public:
    explicit CMyStatic(CVideoPlayer& tile) : tile_(tile) {}

    void ResetZoom();
    bool Zoomed() const { return zoom_; }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CVideoPlayer& tile_;
    bool pressed_ = false;
    bool zoom_ = false;
    CPoint press_;
};

// Takes device drag blocks (drag_block.h) naming a device a tile may show.
class CPlayerDropTarget : public COleDropTarget {
public:
    explicit CPlayerDropTarget(CVideoPlayer& tile) : tile_(tile) {}

    DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
    void OnDragLeave(CWnd* wnd) override;
    BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override;

private:
    // The device the offered block names when a tile may show it, else null.
    CIDevice* Accepted(COleDataObject* data) const;

    CVideoPlayer& tile_;
    bool accepted_ = false;
};

class CVideoPlayer : public CWnd, private IWindowScrollerOwner {
public:
    CVideoPlayer();
    ~CVideoPlayer() override;

    // Made invisible on the pane with id kFirstTileId + tile.
    BOOL Create(CVideoPane* pane, int tile);

    int Index() const { return index_; }
    CVideoPane& Pane() const { return *pane_; }
    CIDevice* Device() const;
    CIDevice* LastDevice() const;

    // The tile's device changed to `device` (null: none): caption and buttons follow it.
    void AttachDevice(CIDevice* device);
    void ClearTile();
    // Record, sound and talk buttons and the caption as the device stands.
    void RefreshBar();
    // A stream event of the device: the caption follows its state when the tile shows it.
    void UpdateTitle(CIDevice* device);
    // The caption without the connection marker (after a rename).
    void ShowName();
    void SetSelected(bool selected);
    bool Selected() const { return selected_; }
    void ShowPlayBar(bool show);
    void SetKeepAspect(bool on);
    void LayoutChildren();

    CMyStatic& Picture() { return picture_; }
    CPlayerBar& Bar() { return bar_; }
    CPlayerDropTarget& DropTarget() { return dropTarget_; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMButtonDown(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnTimer(UINT_PTR id);
    // Keys reach the tile also inside the pane's dialog; the scroller's end drops its pointer.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    DECLARE_MESSAGE_MAP()

private:
    CIDevice* GetScrollerDevice() override { return Device(); }
    int GetScrollerSpeed() override;

    CVideoPane* pane_ = nullptr;
    int index_ = -1;
    CMyStatic picture_;
    bool playBar_ = true;
    CPlayerBar bar_;
    bool selected_ = false;
    CPlayerDropTarget dropTarget_;
    CWindowScroller* scroller_ = nullptr;
    bool keepAspect_ = false;
    CIDevice* shown_ = nullptr;  // the device the caption was last made for
};
