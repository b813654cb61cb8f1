/*
 * Draws one tab onto the given DC, lines first and then icon and text. In between it matches the
 * visibility of the page's window to the tab's state, so painting the tabs is also what brings a
 * newly activated page on screen and hides the previous one.
 */
#include "page_bar_core.h"

namespace docking {

namespace {
constexpr COLORREF kSeparator = RGB(128, 128, 128);
}  // namespace

void DrawTab(CDC* pDC, const PageRecord& page, BOOL bActive, const TabParts& parts) {
    CPen pen(PS_SOLID, 1, bActive ? ::GetSysColor(COLOR_3DDKSHADOW) : kSeparator);
    CPen* previous = pDC->SelectObject(&pen);
    if (bActive) {
        pDC->FillSolidRect(&parts.face, ::GetSysColor(COLOR_BTNFACE));
        const CPoint corner = parts.shadowCorner;
        pDC->MoveTo(parts.face.left, corner.y);
        // LineTo leaves out its end point, so both lines run one pixel further to fill the corner.
        pDC->LineTo(corner.x + 1, corner.y);
        pDC->MoveTo(corner.x, parts.face.top);
        pDC->LineTo(corner.x, corner.y + 1);
        pDC->SetTextColor(RGB(0, 0, 0));
    } else {
        pDC->MoveTo(parts.separatorX, parts.separatorTop);
        pDC->LineTo(parts.separatorX, parts.separatorBottom);
        pDC->SetTextColor(kSeparator);
    }
    pDC->SelectObject(previous);
    if (CWnd* wnd = page.m_pWnd; wnd && wnd->m_hWnd && (wnd->IsWindowVisible() != 0) != (bActive != 0))
        wnd->ShowWindow(bActive ? SW_SHOW : SW_HIDE);

    CRect content = parts.content;
    // The icon and its gap take 22 pixels: a content 100 wide leaves 78 for the text.
    if (content.Width() > 16 && page.m_hIcon) {
        pDC->DrawIconEx(content.left, content.top + 3, page.m_hIcon, 16, 16, 0, 0, DI_NORMAL);
        content.left += 22;
    }
    if (page.m_sText.IsEmpty()) return;
    content.top += 2;
    pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(parts.shorten(pDC, page.m_sText, content.Width()), &content, DT_SINGLELINE | DT_VCENTER);
}

}  // namespace docking
