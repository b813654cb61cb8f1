/*
 * Shows a camera icon on a map view with a separate caption window beneath it. The icon and the
 * caption are siblings under the view, so moving, showing and destroying each have to handle both.
 * Create leaves both hidden, and the caption gets its place only from MoveEMapElement.
 */
#include "emap_element.h"

#include "common/skin.h"

namespace liveview {

namespace {

constexpr int kCameraIcon = 59;
constexpr int kCaptionWidth = 96;
constexpr int kCaptionHeight = 16;

}  // namespace

BEGIN_MESSAGE_MAP(CEMapElement, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CEMapElement::Create(CWnd* view, DWORD deviceId, CPoint position, LPCWSTR caption) {
    m_nDeviceId = deviceId;
    m_nX = position.x;
    m_nY = position.y;
    if (!CreateEx(0, nullptr, L"", WS_CHILD | WS_CLIPSIBLINGS, position.x, position.y, kSize, kSize,
                  view->m_hWnd, 0))
        return FALSE;
    return m_wndCaption.Create(caption, WS_CHILD | SS_CENTER, CRect(0, 0, kCaptionWidth, kCaptionHeight),
                               view);
}

BOOL CEMapElement::DestroyWindow() {
    // The view is the caption's parent, so destroying the element's own window would leave the
    // caption behind.
    if (m_wndCaption.m_hWnd) m_wndCaption.DestroyWindow();
    return CWnd::DestroyWindow();
}

void CEMapElement::MoveEMapElement(int x, int y, UINT flags) {
    // The size passed is zero, so flags must contain SWP_NOSIZE or the element collapses.
    SetWindowPos(&wndTop, x, y, 0, 0, flags);
    if (!m_wndCaption.m_hWnd) return;
    CRect element;
    GetWindowRect(&element);
    CRect caption;
    m_wndCaption.GetWindowRect(&caption);
    // Centres the caption below the icon in screen coordinates: an element from 100 to 140 with a
    // 96 wide caption puts its left edge at 72.
    CPoint place((element.left + element.right - caption.Width()) / 2, element.bottom);
    CWnd* view = GetParent();
    view->ScreenToClient(&place);
    m_wndCaption.SetWindowPos(nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (m_wndCaption.IsWindowVisible()) {
        CRect dirty(place, caption.Size());
        dirty.InflateRect(2, 2);
        view->InvalidateRect(&dirty, TRUE);
    }
}

void CEMapElement::ShowElement(bool show) {
    ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (m_wndCaption.m_hWnd) m_wndCaption.ShowWindow(show && m_nShowCaption ? SW_SHOW : SW_HIDE);
}

void CEMapElement::OnPaint() {
    CPaintDC dc(this);
    // The icon is loaded for each paint and destroyed after drawing; without one, nothing is
    // drawn.
    if (const HICON icon = LoadSkinIcon(kCameraIcon)) {
        dc.DrawIcon(0, 0, icon);
        ::DestroyIcon(icon);
    }
}

}  // namespace liveview
