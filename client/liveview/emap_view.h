// The e-map view: one map's picture at the map's zoom in a scrolling view, with the map's device
// icons over it. A picture that cannot be loaded leaves the view empty (no picture, size 0)
// rather than showing another map's plan under this map's icons.
#pragma once

#include <memory>

#include "afxwin.h"
#include "emap_model.h"
#include "gdiplus.h"

namespace liveview {

class CEMapView : public CScrollView {
    DECLARE_DYNCREATE(CEMapView)

public:
    CEMapView() = default;
    ~CEMapView() override;

    // Loads the map's picture from the "Map" folder at the map's zoom; FALSE (and no picture)
    // when it cannot be loaded.
    BOOL LoadMapPicture(EMapNode* map);
    // No picture, no map; the icons stay as they are.
    void ClearEMap();
    // Shows the map: the icons of the map shown before are hidden, the picture loaded, the icons
    // shown (with `fit`, moved inside the picture first). With `onlyWhenDifferent` a map already
    // shown is left alone.
    void ShowEMap(EMapNode* map, BOOL onlyWhenDifferent, BOOL fit);
    // Scrolls an icon of the shown map into sight.
    void ScrollEMapToElement(EMapNode* map, CEMapElement* element);

    EMapNode* m_pMap = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> m_pPicture;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_bZoomed = 0;

protected:
    void OnDraw(CDC* pDC) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    void SetSizes();
};

}  // namespace liveview
