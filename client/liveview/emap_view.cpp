/*
 * Draws one map's picture and keeps its icons, which are child windows, in step with it. ShowEMap
 * hides the old map's icons, loads the new picture, which sets the scroll range, and then shows
 * the new icons. m_pMap is a borrowed pointer, so ClearEMap has to run before the shown map's
 * record is freed.
 */
#include "emap_view.h"

#include "emap_element.h"

namespace liveview {

IMPLEMENT_DYNCREATE(CEMapView, CScrollView)

BEGIN_MESSAGE_MAP(CEMapView, CScrollView)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CEMapView::~CEMapView() = default;

void CEMapView::SetSizes() {
    SetScrollSizes(MM_TEXT, CSize(m_nWidth, m_nHeight));
    if (m_hWnd) Invalidate(TRUE);
}

BOOL CEMapView::LoadMapPicture(EMapNode* map) {
    if (!map) return FALSE;
    auto picture = std::make_unique<Gdiplus::Bitmap>(MapPicturePath(map->pictureFile).GetString());
    // A missing or unreadable file still gives a Bitmap object, so its status and size decide.
    const bool loaded = !map->pictureFile.IsEmpty() && picture->GetLastStatus() == Gdiplus::Ok &&
                        picture->GetWidth() > 0 && picture->GetHeight() > 0;
    const int zoom = MapZoom(map->attributes);
    m_bZoomed = (map->attributes & kMapOwnZoom) ? 1 : 0;
    if (loaded) {
        const CSize size = ZoomedSize(picture->GetWidth(), picture->GetHeight(), zoom);
        m_nWidth = size.cx;
        m_nHeight = size.cy;
        m_pPicture = std::move(picture);
    } else {
        m_pPicture.reset();
        m_nWidth = m_nHeight = 0;
    }
    SetSizes();
    return loaded ? TRUE : FALSE;
}

void CEMapView::ClearEMap() {
    m_nWidth = m_nHeight = 0;
    m_pPicture.reset();
    m_pMap = nullptr;
    if (m_hWnd) Invalidate(TRUE);
}

void CEMapView::ShowEMap(EMapNode* map, BOOL onlyWhenDifferent, BOOL fit) {
    if (!map || (onlyWhenDifferent && map == m_pMap)) return;
    if (m_pMap) {
        for (const auto& [id, element] : m_pMap->elements)
            if (element->m_hWnd) element->ShowElement(false);
        m_pMap->attributes &= ~kMapShown;
    }
    LoadMapPicture(map);
    // Read after the load, because new scroll sizes can move the scroll position. Icons are placed
    // in client coordinates: picture x 500 scrolled by 300 goes to 200.
    const CPoint scrolled = GetScrollPosition();
    for (const auto& [id, element] : map->elements) {
        if (!element->m_hWnd) continue;
        if (fit) {
            const CPoint place =
                FitIntoPicture(CPoint(element->m_nX, element->m_nY), CSize(m_nWidth, m_nHeight));
            element->m_nX = place.x;
            element->m_nY = place.y;
            element->MoveEMapElement(place.x - scrolled.x, place.y - scrolled.y, SWP_NOSIZE);
        }
        element->ShowElement(true);
    }
    map->attributes |= kMapShown;
    m_pMap = map;
}

void CEMapView::ScrollEMapToElement(EMapNode* map, CEMapElement* element) {
    if (!map || !element) return;
    const auto found = map->elements.find(element->m_nDeviceId);
    if (found == map->elements.end() || found->second.get() != element) return;
    const DWORD style = GetStyle();
    CRect client;
    GetClientRect(&client);
    const CPoint old = GetScrollPosition();
    const ScrollAxis across{old.x, client.Width(), m_nWidth, (style & WS_HSCROLL) != 0};
    const ScrollAxis down{old.y, client.Height(), m_nHeight, (style & WS_VSCROLL) != 0};
    if (IsWellInside(element->m_nX, across) && IsWellInside(element->m_nY, down)) return;
    const CPoint target(ScrollTargetFor(element->m_nX, across), ScrollTargetFor(element->m_nY, down));
    // An icon near the edge can already be as close to the centre as the picture allows: with
    // client 400, total 1000 and scroll position 600, an icon at 990 gives 600 again.
    if (target == old) return;
    ScrollToPosition(target);
    Invalidate(TRUE);
}

BOOL CEMapView::OnEraseBkgnd(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, ::GetSysColor(COLOR_APPWORKSPACE));
    return TRUE;
}

void CEMapView::OnDraw(CDC* pDC) {
    if (!m_pPicture) return;
    Gdiplus::Graphics graphics(pDC->GetSafeHdc());
    // CScrollView has already shifted the origin by the scroll position, so the picture is drawn
    // from 0, 0; the rectangle scales it to the zoomed size.
    graphics.DrawImage(m_pPicture.get(), Gdiplus::Rect(0, 0, m_nWidth, m_nHeight));
}

}  // namespace liveview
