// What the programs' tabbed page bars share: the page record's fields and the way a tab is
// painted, the page list (adding, taking, activating, renaming pages), the page windows and tab
// rectangles laid out, the bar's own dock contexts, and the tab drag's loop. Ostrel's page bar
// (dock_page_bar) keeps caption and tabs in its non-client area; Brindle's paints its tabs in the
// client area, and a tab dragged out of the row takes its page along.
#pragma once

#include <optional>
#include <vector>

#include "afx_docking.h"
#include "caption_buttons.h"
#include "caption_fit.h"
#include "px_modal_loop.h"

namespace docking {

// A page's record; other windows read the fields in this order.
struct PageRecord {
    CWnd* m_pWnd = nullptr;  // not owned; a child of the bar
    CString m_sText;
    HICON m_hIcon = 0;  // not owned
    int m_nWidth = 0;   // the tab's width, fixed when the page is added
    CRect m_rect;       // the tab, in the bar's coordinates of its variant
};

// Where a tab's parts go: the active tab's face and the corner its two shadow lines meet in, an
// inactive tab's separator, and the room of its icon and text.
struct TabParts {
    CRect face;
    CPoint shadowCorner;
    int separatorX = 0;
    int separatorTop = 0;
    int separatorBottom = 0;
    CRect content;
    CString (*shorten)(CDC*, CString, int) = ShortenText;
};

// Paints a tab and shows its page's window when it is the active one, hides it otherwise.
void DrawTab(CDC* pDC, const PageRecord& page, BOOL bActive, const TabParts& parts);

// A page bar on Base (the program's sizing bar) whose records are Page (a PageRecord) and whose
// caption drags run Context.
template <class Base, class Page, class Context>
class PageBarCore : public Base {
public:
    PageBarCore() {
        this->m_sizeHorzMin = CSize(50, 50);
        this->m_sizeVertMin = CSize(60, 60);
        this->m_sizeFloatMin = CSize(150, 150);
    }
    ~PageBarCore() override {
        for (POSITION pos = m_PageList.GetHeadPosition(); pos;)
            delete static_cast<Page*>(m_PageList.GetNext(pos));
        m_PageList.RemoveAll();
        for (POSITION pos = m_ContextList.GetHeadPosition(); pos;)
            delete static_cast<CDockContext*>(m_ContextList.GetNext(pos));
        m_ContextList.RemoveAll();
        // The contexts were the list's: the control bar must not delete the installed one again.
        this->m_pDockContext = nullptr;
    }

    // Docking on every side, through the bar's own dock context.
    void EnableDocking(DWORD) override {
        this->m_dwDockStyle = CBRS_ALIGN_ANY;
        if (m_ContextList.IsEmpty()) {
            auto* context = new Context(this);
            m_ContextList.AddTail(context);
            this->m_pDockContext = context;
        }
        if (!this->m_hWndOwner && this->GetParent()) this->m_hWndOwner = this->GetParent()->m_hWnd;
    }

    // Docked on one of the frame's four sides.
    virtual BOOL IsDocked() { return IsFrameSide(this->m_nDockSide); }
    // Lays out the tabs and the page windows.
    virtual void UpdateTabs() = 0;

    // The page record at a list position, or null; the index of pWnd's page, or -1.
    Page* PageAt(int nIndex) const {
        POSITION pos = nIndex >= 0 ? m_PageList.FindIndex(nIndex) : nullptr;
        return pos ? static_cast<Page*>(const_cast<CPtrList&>(m_PageList).GetAt(pos)) : nullptr;
    }
    int FindPage(const CWnd* pWnd) const {
        int index = 0;
        for (POSITION pos = m_PageList.GetHeadPosition(); pos && pWnd; ++index)
            if (static_cast<const Page*>(const_cast<CPtrList&>(m_PageList).GetNext(pos))->m_pWnd == pWnd)
                return index;
        return -1;
    }

    // Removes the page of pWnd (its window stays, hidden); a bar left without pages hides.
    void RemovePage(CWnd* pWnd) {
        if (const int index = FindPage(pWnd); index >= 0) delete TakePage(index);
        HideWhenEmpty();
    }
    void SetActivePage(int nIndex) {
        Page* page = PageAt(nIndex);
        if (nIndex == m_nActivePage || !page) return;
        m_nActivePage = nIndex;
        m_strTitle = page->m_sText;
        if (this->m_hWnd) this->SetWindowText(m_strTitle);
        Repaint();
    }
    void ActivatePage(CWnd* pWnd) {
        const int index = FindPage(pWnd);
        if (index < 0) return;
        SetActivePage(index);
        this->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateTabs();
        Repaint();
    }
    void SetPageTitle(CWnd* pWnd, LPCTSTR lpszText) {
        Page* page = PageAt(FindPage(pWnd));
        if (!page) return;
        const CString text = lpszText ? lpszText : L"";
        if (page->m_sText == m_strTitle) {
            m_strTitle = text;
            this->SetWindowText(text);
        }
        page->m_sText = text;
        UpdateTabs();
        Repaint();
    }
    // Takes the active page's record out and hands it to the caller; null when none is active.
    Page* DetachActivePage() { return PageAt(m_nActivePage) ? TakePage(m_nActivePage) : nullptr; }

    int m_nCaptionHeight = 20;
    CPtrList m_PageList;     // Page*, in tab order
    CPtrList m_ContextList;  // the dock contexts EnableDocking made
    int m_nActivePage = -1;
    BOOL m_bFocus = FALSE;
    CString m_strTitle;
    CCloseButton m_btnClose;
    CStudButton m_btnPin;
    CFont m_font;

protected:
    static bool IsFrameSide(UINT id) { return id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_BOTTOM; }

    // The captions' and tabs' font, the bar's own, made when its window is.
    void MakeFont() {
        m_font.CreatePointFont(85, L"Tahoma");
        this->SetFont(&m_font, TRUE);
    }
    // Repaints the non-client area and invalidates the client area.
    void Repaint(BOOL bErase = FALSE) {
        if (!this->m_hWnd) return;
        this->SendMessage(WM_NCPAINT);
        this->Invalidate(bErase);
    }
    void MakeFirstPageActive() {
        if (m_nActivePage < 0 && !m_PageList.IsEmpty()) SetActivePage(0);
    }
    void HideWhenEmpty() {
        if (m_PageList.IsEmpty() && this->m_pDockSite && this->m_hWnd)
            this->m_pDockSite->ShowControlBar(this, FALSE, FALSE);
    }
    // Appends a record (its window made the bar's child, hidden at `pages`), the first page
    // becoming the active one; the second page brings the tab row.
    void AppendPage(Page* page, const CRect& pages) {
        if (page->m_pWnd && page->m_pWnd->m_hWnd) {
            page->m_pWnd->SetParent(this);
            page->m_pWnd->MoveWindow(&pages);
            page->m_pWnd->ShowWindow(SW_HIDE);
        }
        m_PageList.AddTail(page);
        if (m_PageList.GetCount() == 2) FrameChanged();
        MakeFirstPageActive();
        UpdateTabs();
        Repaint(TRUE);
    }
    // Unlinks the page at nIndex (hidden), makes page 0 active; returns its record.
    Page* TakePage(int nIndex) {
        POSITION pos = m_PageList.FindIndex(nIndex);
        auto* page = static_cast<Page*>(m_PageList.GetAt(pos));
        if (page->m_pWnd && page->m_pWnd->m_hWnd) page->m_pWnd->ShowWindow(SW_HIDE);
        m_PageList.RemoveAt(pos);
        m_nActivePage = -1;
        if (m_PageList.GetCount() == 1) FrameChanged();
        MakeFirstPageActive();
        UpdateTabs();
        Repaint();
        return page;
    }

    // Moves the page windows to `pages` and lays their tabs out in `tabRow`; a single page takes
    // the whole client area and shows.
    void LayOutPages(const CRect& pages, const CRect& tabRow) {
        if (m_PageList.IsEmpty() || !this->m_hWnd) return;
        if (m_PageList.GetCount() == 1) {
            CWnd* page = PageAt(0)->m_pWnd;
            CRect client;
            this->GetClientRect(&client);
            if (page && page->m_hWnd) {
                page->MoveWindow(&client);
                page->ShowWindow(SW_SHOW);
            }
            return;
        }
        std::vector<int> widths;
        for (POSITION pos = m_PageList.GetHeadPosition(); pos;) {
            auto* page = static_cast<Page*>(m_PageList.GetNext(pos));
            if (page->m_pWnd && page->m_pWnd->m_hWnd) page->m_pWnd->MoveWindow(&pages);
            widths.push_back(page->m_nWidth);
        }
        const std::vector<CRect> tabs = LayoutTabs(widths, tabRow);
        size_t i = 0;
        for (POSITION pos = m_PageList.GetHeadPosition(); pos; ++i)
            static_cast<Page*>(m_PageList.GetNext(pos))->m_rect = tabs[i];
    }

    // The tab under `at` (the tabs' coordinates), or -1.
    int TabAt(CPoint at) const {
        int index = 0;
        for (POSITION pos = m_PageList.GetHeadPosition(); pos; ++index)
            if (static_cast<const Page*>(const_cast<CPtrList&>(m_PageList).GetNext(pos))->m_rect.PtInRect(at))
                return index;
        return -1;
    }

    // Runs the drag of the active tab with the capture: over another tab it swaps places with
    // it (once when oneSwap, otherwise on across the row); it ends on the button's release, the
    // right button, Escape or a lost capture, and when the cursor leaves `row` (given in the
    // tabs' coordinates, window or client ones by `inWindow`). Returns the screen point where it
    // left the row, if it did.
    std::optional<CPoint> DragTab(const CRect& row, bool inWindow, bool oneSwap) {
        std::optional<CPoint> leftAt;
        this->SetCapture();
        px::win::NestedLoop loop;
        loop.captureWindow = this->m_hWnd;
        loop.preTranslate = [&](MSG& msg) {
            switch (msg.message) {
                case WM_MOUSEMOVE: {
                    CPoint screen(msg.lParam);
                    ::ClientToScreen(msg.hwnd, &screen);
                    const CPoint at = ToTabs(screen, inWindow);
                    if (!row.PtInRect(at)) {
                        leftAt = screen;
                        ::ReleaseCapture();
                        return true;
                    }
                    const int over = TabAt(at);
                    if (over < 0 || over == m_nActivePage) return true;
                    const POSITION overPos = m_PageList.FindIndex(over);
                    const POSITION activePos = m_PageList.FindIndex(m_nActivePage);
                    void* const overPage = m_PageList.GetAt(overPos);
                    m_PageList.SetAt(overPos, m_PageList.GetAt(activePos));
                    m_PageList.SetAt(activePos, overPage);
                    m_nActivePage = over;
                    UpdateTabs();
                    Repaint();
                    if (oneSwap) ::ReleaseCapture();
                    return true;
                }
                case WM_LBUTTONUP:
                case WM_RBUTTONDOWN: ::ReleaseCapture(); return true;
                case WM_KEYDOWN:
                    if (msg.wParam != VK_ESCAPE) return false;
                    ::ReleaseCapture();
                    return true;
                default: return false;
            }
        };
        px::win::RunNestedLoop(loop);
        if (::GetCapture() == this->m_hWnd) ::ReleaseCapture();
        return leftAt;
    }

private:
    void FrameChanged() {
        if (this->m_hWnd)
            this->SetWindowPos(nullptr, 0, 0, 0, 0,
                               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    CPoint ToTabs(CPoint screen, bool inWindow) const {
        if (!inWindow) {
            this->ScreenToClient(&screen);
            return screen;
        }
        CRect window;
        this->GetWindowRect(&window);
        return screen - window.TopLeft();
    }
};

}  // namespace docking
