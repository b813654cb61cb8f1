// Page "menus": what an operator of the main program uses to reach its commands. The menu bar
// opens flat owner-drawn pop-ups (mouse, Alt, F10, letters, arrows) with key texts and check
// marks, the tool bar in a rebar shows language tips and the load meter at 50 % CPU and 90 %
// network, and a right click in the view opens the tiles' context menu. The last command
// chosen shows in the view.
#include "menus_page.h"

#include "cool_menu_manager.h"
#include "menu_bar.h"
#include "menu_ex.h"
#include "ostrel_ui_testing/sample_resource.h"
#include "toolbar_ex.h"

namespace toolkit_gallery {
namespace {

constexpr int kWidth = 760;
constexpr int kHeight = 420;
constexpr int kTilePopup = 7;  // of the context menus: the tile menu

class MenusFrame : public CFrameWnd {
public:
    BOOL Build(int x, int y) {
        if (!LoadFrame(IDR_SAMPLE_MAIN, WS_OVERLAPPEDWINDOW)) return FALSE;
        SetWindowText(L"Toolkit gallery: menus");
        m_bAutoMenuEnable = FALSE;  // the sample's commands have no handlers; keep them enabled
        if (!m_wndMenuBar.Create(this) || !m_wndMenuBar.LoadMenu()) return FALSE;
        m_manager.m_pFrame = this;
        m_manager.AttachToWindow(m_hWnd);
        if (!m_wndReBar.Create(this) ||
            !m_wndToolBar.CreateEx(&m_wndReBar, TBSTYLE_FLAT,
                                   WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS) ||
            !m_wndToolBar.LoadToolBar(IDR_SAMPLE_MAIN) || !m_wndReBar.AddBar(&m_wndToolBar))
            return FALSE;
        m_wndToolBar.SetUsage(50, 90);
        if (!m_wndView.Create(L"", WS_CHILD | WS_VISIBLE | SS_CENTER, CRect(0, 0, 0, 0), this,
                              AFX_IDW_PANE_FIRST))
            return FALSE;
        ShowLastCommand(0);
        MoveWindow(x, y, kWidth, kHeight);
        ShowWindow(SW_SHOW);
        RecalcLayout();
        return TRUE;
    }

    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (m_wndMenuBar.TranslateFrameMessage(pMsg)) return TRUE;
        return CFrameWnd::PreTranslateMessage(pMsg);
    }

    CMenuBar m_wndMenuBar;
    CToolbarEx m_wndToolBar;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (HIWORD(wParam) == 0 || HIWORD(wParam) == 1) {
            ShowLastCommand(LOWORD(wParam));
            return TRUE;
        }
        return CFrameWnd::OnCommand(wParam, lParam);
    }
    afx_msg void OnContextMenu(CWnd* /*pWnd*/, CPoint point) {
        CMenuEx menu;
        if (!menu.LoadMenu(IDR_SAMPLE_TILES)) return;
        CMenu* tiles = menu.GetSubMenu(kTilePopup);
        CMenuEx::PrepareOwnerDraw(tiles);
        tiles->CheckMenuItem(ID_SAMPLE_RECORD, MF_BYCOMMAND | MF_CHECKED);
        tiles->EnableMenuItem(ID_SAMPLE_SOUND, MF_BYCOMMAND | MF_GRAYED);
        m_pContextMenu = &menu;
        tiles->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
        m_pContextMenu = nullptr;
    }
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
        if (m_pContextMenu)
            m_pContextMenu->MeasureMenuItem(lpMeasureItemStruct);
        else
            CFrameWnd::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
    }
    DECLARE_MESSAGE_MAP()

private:
    void ShowLastCommand(UINT id) {
        CString text;
        if (id)
            text.Format(L"Command %u chosen.\n\nRight-click here for the tiles' context menu.", id);
        else
            text =
                L"Open the menus with the mouse, Alt, F10, letters and arrows.\n\n"
                L"Right-click here for the tiles' context menu.";
        m_wndView.SetWindowText(text);
    }

    CCoolMenuManager m_manager;
    CReBar m_wndReBar;
    CStatic m_wndView;
    CMenuEx* m_pContextMenu = nullptr;
};

BEGIN_MESSAGE_MAP(MenusFrame, CFrameWnd)
ON_WM_CONTEXTMENU()
ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

class MenusPage : public GalleryPage {
public:
    ~MenusPage() override {
        if (frame_ && frame_->GetSafeHwnd()) frame_->DestroyWindow();  // the frame deletes itself
    }
    BOOL Create(int x, int y) {
        frame_ = new MenusFrame;
        if (frame_->Build(x, y)) return TRUE;
        if (frame_->GetSafeHwnd())
            frame_->DestroyWindow();
        else
            delete frame_;
        frame_ = nullptr;
        return FALSE;
    }
    CWnd& Window() override { return *frame_; }

private:
    MenusFrame* frame_ = nullptr;
};

}  // namespace

std::unique_ptr<GalleryPage> MakeMenusPage(int x, int y) {
    auto page = std::make_unique<MenusPage>();
    if (!page->Create(x, y)) return nullptr;
    return page;
}

}  // namespace toolkit_gallery
