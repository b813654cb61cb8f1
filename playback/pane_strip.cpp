/*
 * Keeps the places, press and hover state of a row of buttons and paints them for an owning
 * window. Load and Layout come before painting: until Layout runs the rectangles are empty, so no
 * point hits a button and no icon is drawn. Press and Release carry a click, while TrackTooltip
 * keeps the hovered code that also picks the highlighted icons.
 */
#include "pane_strip.h"

#include "brindle_resource.h"

PaneStrip::PaneStrip(std::vector<Button> buttons) : buttons_(std::move(buttons)) {}

void PaneStrip::Load() {
    LoadPngResource(strip_, IDB_PANE_STRIP);
    LoadPngResource(stripHot_, IDB_PANE_STRIP_HOT);
    LoadPngResource(play_, IDB_PANE_PLAY);
    LoadPngResource(playHot_, IDB_PANE_PLAY_HOT);
    // A second Load keeps the font, as CreateFont needs an object without a handle.
    if (!font_.GetSafeHandle())
        font_.CreateFont(20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
}

void PaneStrip::Layout(const CRect& client) {
    int x = kFirstX;
    for (Button& button : buttons_) {
        // Slots widen the button itself and the gap is added once per button: a one-slot button
        // runs from 10 to 36, and a two-slot one after it from 49 to 101.
        const int width = button.slots * kButtonWidth;
        button.rect = CRect(x, client.bottom - 28, x + width, client.bottom - 2);
        x += width + kGap;
    }
}

int PaneStrip::CodeAt(CPoint point) const {
    for (const Button& button : buttons_)
        if (button.rect.PtInRect(point)) return button.code;
    return -1;
}

CRect PaneStrip::RectOf(int code) const {
    for (const Button& button : buttons_)
        if (button.code == code) return button.rect;
    return CRect();
}

bool PaneStrip::Press(CPoint point) {
    const int code = CodeAt(point);
    if (code < 0) return false;
    pressed_ = code;
    mouseDown_ = true;
    return true;
}

int PaneStrip::Release() {
    // Read before the reset, so a release without a press gives -1.
    const int code = mouseDown_ ? pressed_ : -1;
    mouseDown_ = false;
    pressed_ = -1;
    return code;
}

void PaneStrip::PaintStrip(CDC& dc, const CRect& client, int top) const {
    CRect strip(client.left, top, client.right, client.bottom);
    dc.FillSolidRect(&strip, kStripColor);
    // This fill covers what lies below it, so icons are drawn after PaintStrip.
    if (mouseDown_ && pressed_ >= 0) {
        const CRect pressed = RectOf(pressed_);
        dc.FillSolidRect(&pressed, kPressedColor);
    }
}

void PaneStrip::DrawIcon(CDC& dc, int code, int icon) const {
    const CRect rect = RectOf(code);
    // A code without a button in this strip draws nothing.
    if (rect.IsRectEmpty()) return;
    const bool hot = code == hovered_;
    if (icon == kIconPlay)
        DrawImageEx(hot ? playHot_ : play_, dc, rect.left, rect.top, kButtonWidth, kButtonWidth);
    else
        DrawImageEx(hot ? stripHot_ : strip_, dc, rect.left, rect.top, kButtonWidth, kButtonWidth, icon,
                    kButtonWidth, kButtonWidth);
}

void PaneStrip::FrameButton(CDC& dc, int code) const {
    const CRect rect = RectOf(code);
    CBrush frame(kPressedColor);
    dc.FrameRect(&rect, &frame);
}

void PaneStrip::DrawText(CDC& dc, const CRect& rect, LPCWSTR text) const {
    CFont* previous = dc.SelectObject(const_cast<CFont*>(&font_));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kTextColor);
    CRect box = rect;
    dc.DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(previous);
}

void PaneStrip::EnsureTooltip(CWnd& owner) {
    if (tooltip_.GetSafeHwnd() || !tooltip_.Create(&owner)) return;
    tooltip_.AddTool(&owner, L"");
    tooltip_.Activate(FALSE);
}

void PaneStrip::RelayTooltip(CWnd& owner, MSG* message) {
    EnsureTooltip(owner);
    if (tooltip_.GetSafeHwnd()) tooltip_.RelayEvent(message);
}

// Leaving a button takes two movements. From button 0 into a gap, the first sets hovered_ to -1
// and keeps the tip; the second empties and deactivates it. Reaching a button in between cancels
// the clearing.
void PaneStrip::TrackTooltip(CWnd& owner, CPoint point, const std::function<CString(int code)>& tipOf) {
    EnsureTooltip(owner);
    const int code = CodeAt(point);
    if (code >= 0) {
        leftButtons_ = false;
        // Movement within one button ends here, so tipOf is asked only on entering.
        if (code == hovered_) return;
        hovered_ = code;
        tipText_ = tipOf(code);
        tipActive_ = true;
    } else if (hovered_ >= 0) {
        hovered_ = -1;  // the first movement off the buttons forgets the button
        leftButtons_ = true;
        return;
    } else if (leftButtons_) {
        leftButtons_ = false;  // the next one clears the tip
        tipText_.Empty();
        tipActive_ = false;
    } else {
        return;
    }
    // The state above is kept even without a tooltip window, so the accessors still answer.
    if (!tooltip_.GetSafeHwnd()) return;
    tooltip_.UpdateTipText(tipText_, &owner);
    tooltip_.Activate(tipActive_ ? TRUE : FALSE);
}

bool PaneStrip::TakeArrowKey() {
    const DWORD now = ::GetTickCount();
    // arrowTaken_ lets the first key through at any tick count. After a key at tick 1000, one at
    // 1200 is refused and one at 1201 acts; a refused key does not restart the wait.
    if (arrowTaken_ && px::TicksBetween(lastArrow_, now) <= 200) return false;
    lastArrow_ = now;
    arrowTaken_ = true;
    return true;
}
