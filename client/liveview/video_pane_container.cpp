/*
 * Paints one centred line of text over the whole client area of the holder dialog.
 */
#include "video_pane_container.h"

#include "ostrel_resource.h"

BEGIN_MESSAGE_MAP(CVideoPaneContainer, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CVideoPaneContainer::CVideoPaneContainer() : CDialog(IDD_PANE_CONTAINER) {}

BOOL CVideoPaneContainer::Create(CWnd* owner) { return CDialog::Create(IDD_PANE_CONTAINER, owner); }

void CVideoPaneContainer::OnPaint() {
    CPaintDC dc(this);
    if (!font_.GetSafeHandle()) font_.CreatePointFont(200, L"Arial", &dc);
    CRect client;
    GetClientRect(&client);
    CFont* old = dc.SelectObject(&font_);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(L"Configuring...", client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The previous font goes back into dc before its destructor ends the paint, so font_ is not
    // left selected.
    dc.SelectObject(old);
}
