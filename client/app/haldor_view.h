// Ostrel's view (C_HaldorView): a tab window (id 20000) filling the view, whose pages are the
// monitors' video panes. The active tab is the current monitor. Tab changes go to the main
// window.
#pragma once

#include "afxwin.h"
#include "gui_tab_wnd.h"

class C_HaldorView : public CView {
    DECLARE_DYNCREATE(C_HaldorView)

public:
    static constexpr UINT kTabId = 20000;

    // Re-parents the window into the tab window and inserts its tab (image -1: none; the
    // position is clamped to the tab count).
    void AddPage(CWnd* page, LPCTSTR caption, int image, int position);
    void SetPageTitle(int index, LPCTSTR caption) { tabs_.SetTabCaption(index, caption); }
    // Makes the window's tab the active one when the tab window holds it.
    void ActivatePage(CWnd* page);
    int ActivePage() const { return tabs_.GetCurSel(); }
    CGuiTabWnd& Tabs() { return tabs_; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC*) override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    CGuiTabWnd tabs_;
};
