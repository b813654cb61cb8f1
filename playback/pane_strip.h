// The tool strip at the bottom of both playback panes: a row of 26-pixel buttons drawn from
// the icon strip, pressed and released as one click (the release acts on the button the press
// was on), tooltips that follow the mouse, the 200 ms gate of the arrow keys, and the painting
// the two panes share.
#pragma once

#include <functional>
#include <vector>

#include "afxwin.h"
#include "png_image.h"

// Button codes of the panes.
enum PaneButton : int {
    kButtonPlayPause = 0,
    kButtonStop = 1,
    kButtonStep = 2,
    kButtonSpeed = 3,
    kButtonFullScreen = 4,
    kButtonSound = 6,
    kButtonSnapshot = 7,
    kButtonSetTime = 10,
};

// Offsets of the icons in the icon strip.
enum StripIcon : int {
    kIconClock = 1,
    kIconPause = 70,
    kIconStop = 123,
    kIconStep = 176,
    kIconFullScreen = 314,
    kIconSound = 415,
    kIconSnapshot = 577,
    kIconPlay = -1,  // the play icon's own picture
};

class PaneStrip {
public:
    static constexpr int kHeight = 30;
    static constexpr int kButtonWidth = 26;
    static constexpr int kGap = 13;
    static constexpr int kFirstX = 10;
    static constexpr COLORREF kVideoColor = RGB(60, 60, 60);
    static constexpr COLORREF kStripColor = RGB(122, 122, 122);
    static constexpr COLORREF kPressedColor = RGB(253, 126, 14);
    static constexpr COLORREF kTextColor = RGB(22, 22, 22);

    struct Button {
        Button(int code, int slots = 1) : code(code), slots(slots) {}  // NOLINT: {code} lists
        int code = -1;
        int slots = 1;  // in button places (26 pixels and a gap each)
        CRect rect;
    };

    // The buttons from the left, in their places.
    explicit PaneStrip(std::vector<Button> buttons);

    // Pictures and font; the owner's OnInitDialog.
    void Load();
    // Places the buttons along the bottom of the client area (top = bottom - 28, bottom - 2).
    void Layout(const CRect& client);
    // The button under a client point; -1 when none.
    int CodeAt(CPoint point) const;
    CRect RectOf(int code) const;

    // Mouse: a press on a button records it (true when it did); the release returns the
    // recorded code (-1 none) and forgets it.
    bool Press(CPoint point);
    int Release();
    int PressedCode() const { return pressed_; }
    bool IsMouseDown() const { return mouseDown_; }

    // Painting: the strip under the given top, the pressed button's fill, icons, frames, text.
    void PaintStrip(CDC& dc, const CRect& client, int top) const;
    void DrawIcon(CDC& dc, int code, int icon) const;
    void FrameButton(CDC& dc, int code) const;
    void DrawText(CDC& dc, const CRect& rect, LPCWSTR text) const;

    // Tooltips: made when first needed, for the owner's whole client area. `tipOf` gives a
    // button's tip (empty: none). Both are called for every message the owner pre-translates
    // and every mouse movement.
    void RelayTooltip(CWnd& owner, MSG* message);
    void TrackTooltip(CWnd& owner, CPoint point, const std::function<CString(int code)>& tipOf);
    int HoveredCode() const { return hovered_; }
    CString TooltipText() const { return tipText_; }
    bool TooltipActive() const { return tipActive_; }

    // Arrow keys act at most every 200 ms: true, and the time taken, when more than 200 ms
    // passed since the last arrow key that acted.
    bool TakeArrowKey();

private:
    void EnsureTooltip(CWnd& owner);

    std::vector<Button> buttons_;
    PngImage strip_;
    PngImage stripHot_;
    PngImage play_;
    PngImage playHot_;
    CFont font_;
    int pressed_ = -1;
    bool mouseDown_ = false;
    int hovered_ = -1;
    bool leftButtons_ = false;  // the first movement off the buttons happened
    CToolTipCtrl tooltip_;
    CString tipText_;
    bool tipActive_ = false;
    DWORD lastArrow_ = 0;
    bool arrowTaken_ = false;
};
