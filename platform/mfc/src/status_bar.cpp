// CStatusBar: a control bar that is the layer's status bar control, with panes by indicator id.
#include <algorithm>

#include "afx_bars.h"
#include "afx_cmdui.h"
#include "afx_gdi.h"

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

// Room around a pane's text, and around the text line across the bar.
constexpr int kPaneMargin = 8;
constexpr int kBarMargin = 6;

// Lets command handlers update a pane as they would a menu item. Only the text reaches the pane;
// Enable just records that it was called, and check and radio states are ignored.
class CStatusCmdUI : public CCmdUI {
public:
    void Enable(BOOL) override { m_bEnableChanged = TRUE; }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR lpszText) override {
        static_cast<CStatusBar*>(m_pOther)->SetPaneText(static_cast<int>(m_nIndex), lpszText);
    }
};

int TextWidth(CWnd* wnd, const CString& text) {
    if (text.IsEmpty()) return 0;
    CClientDC dc(wnd);
    CFont* font = wnd->GetFont();
    // The text must be measured in the bar's own font, and the old font goes back before the
    // device context is released.
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    const int width = dc.GetTextExtent(text).cx;
    if (old) dc.SelectObject(old);
    return width;
}

}  // namespace

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    // The CBRS bits stay with the framework, and the rest goes to the window, which must not align
    // itself because the frame places it.
    m_dwStyle = dwStyle & CBRS_ALL;
    const DWORD windowStyle = (dwStyle & ~CBRS_ALL) | CCS_NOPARENTALIGN | CCS_NODIVIDER;
    return CWnd::Create(STATUSCLASSNAME, nullptr, windowStyle, CRect(), pParentWnd, nID);
}

// Replaces all panes; the window should exist, since texts are measured and sent to it.
// Separators, or every pane when lpIDArray is null, keep width 0 and stretch. A text 30 wide gives
// a pane of 38. If a string fails to load, its pane is still added and the result is FALSE.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    panes_.clear();
    BOOL loaded = TRUE;
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane;
        pane.id = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
        if (pane.id != ID_SEPARATOR) {
            if (!pane.text.LoadString(pane.id)) loaded = FALSE;
            pane.width = TextWidth(this, pane.text) + kPaneMargin;
        }
        panes_.push_back(pane);
    }
    // The parts come first because SB_SETTEXT addresses a part by its index.
    UpdateParts();
    for (size_t i = 0; i < panes_.size(); ++i)
        SendMessage(SB_SETTEXT, i, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(panes_[i].text)));
    return loaded;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate) {
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= panes_.size()) return FALSE;
    Pane& pane = panes_[static_cast<size_t>(nIndex)];
    const CString text(lpszNewText ? lpszNewText : L"");
    // Updates often repeat the same text, and returning here spares the control a redraw. A
    // changed text does not change the pane's width.
    if (pane.text == text) return TRUE;
    pane.text = text;
    SendMessage(SB_SETTEXT, static_cast<WPARAM>(nIndex),
                reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(pane.text)));
    if (bUpdate) UpdateWindow();
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const {
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= panes_.size()) return CString();
    return panes_[static_cast<size_t>(nIndex)].text;
}

// The first match wins, so ID_SEPARATOR finds the first separator; -1 means no pane has the id.
int CStatusBar::CommandToIndex(UINT nIDFind) const {
    for (size_t i = 0; i < panes_.size(); ++i) {
        if (panes_[i].id == nIDFind) return static_cast<int>(i);
    }
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const {
    // An index out of range gives the same answer as a real separator.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= panes_.size()) return ID_SEPARATOR;
    return panes_[static_cast<size_t>(nIndex)].id;
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CClientDC dc(this);
    CFont* font = GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    // X and g together cover a capital's height and a descender.
    const int height = dc.GetTextExtent(CString(L"Xg")).cy + kBarMargin;
    if (old) dc.SelectObject(old);
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, bHorz);
    // The inside rectangle starts empty, so taking the borders off makes its size negative, and
    // subtracting it adds them: text 16 high plus 6 is 22, and borders of 2 above and below give
    // 22 - (-4) = 26.
    return CSize(bStretch ? 32767 : -inside.Width(), height - inside.Height());
}

// One state object visits each pane that has an id. A handler's SetText comes back through
// m_pOther and m_nIndex to SetPaneText, so both must be set before DoUpdate.
void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    CStatusCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(panes_.size());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = panes_[state.m_nIndex].id;
        if (state.m_nID != ID_SEPARATOR) state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

// Turns widths into the right edges the control wants. In a client 500 wide, panes of 0, 40 and 50
// leave 410 for the first, giving edges 410, 450 and 500.
void CStatusBar::UpdateParts() {
    if (!m_hWnd || panes_.empty()) return;
    CRect client;
    GetClientRect(&client);
    int fixed = 0;
    for (const Pane& pane : panes_) fixed += pane.width;
    std::vector<int> edges;
    int right = 0;
    for (const Pane& pane : panes_) {
        // The panes without a width share what the others leave.
        right += pane.width ? pane.width : std::max(0, client.Width() - fixed);
        edges.push_back(right);
    }
    // -1 runs the last part to the bar's right end, whatever the sum came to.
    edges.back() = -1;
    SendMessage(SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void CStatusBar::OnSize(UINT, int, int) {
    // The control handles its new size first, then the stretching pane is fitted to the new client
    // width.
    Default();
    UpdateParts();
}

// The control paints itself; without this entry CControlBar's handler would get the message.
void CStatusBar::OnPaint() { Default(); }

void CStatusBar::OnLButtonDown(UINT, CPoint) { Default(); }
