// CMainFrame, Brindle's main window: the query panel as the page of a page bar at the left, the
// channel time line as the page of a page bar at the bottom, the playback view in the centre.
// It keeps the folders of Data\Brindle.ini, the menu in the chosen language, the topmost and
// full-screen modes and the settings dialog. Escape toggles full screen for every window inside
// the frame (the application hands it the key before the panes see it); windows of their own
// (dialogs, message boxes, the large pane) keep their Escape.
#pragma once

#include "afxwin.h"
#include "channel_form.h"
#include "docking/auto_hide_frame.h"
#include "docking/dock_page_bar.h"
#include "player_view.h"
#include "query_rec_file_dlg.h"
#include "xp_menu.h"

class CMainFrame : public brindle::CAutoHideFrame {
    DECLARE_DYNCREATE(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;

    static constexpr SIZE kMinimumSize{1080, 500};
    // The page bars' control ids (each its own).
    static constexpr UINT kQueryBarId = 123;
    static constexpr UINT kChannelBarId = 124;
    // WM_COPYDATA's one known kind: a 32-bit value.
    static constexpr ULONG_PTR kCopyDataValue = 34358;

    // Enters or leaves full screen; with `onlyLeave` it only leaves.
    void ToggleFullScreen(BOOL onlyLeave);
    // Escape's key messages for the frame or a window inside it: key-down toggles full screen;
    // all are taken so that no pane sees them. TRUE when `msg` was taken.
    BOOL TakeEscape(const MSG* msg);

    BOOL IsFullScreen() const { return fullScreen_; }
    BOOL IsTopmost() const { return topmost_; }
    LANGID Language() const { return language_; }
    const CString& DownloadFolder() const { return downloadFolder_; }
    const CString& IniPath() const { return iniPath_; }
    int CopyDataValue() const { return copyDataValue_; }

    CQueryRecFileDlg& QueryPanel() { return queryPanel_; }
    CChannelForm& Timeline() { return channelForm_; }
    CPlayerView* View() { return view_; }
    brindle::CDockPageBar& QueryBar() { return queryBar_; }
    brindle::CDockPageBar& ChannelBar() { return channelBar_; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    // The owner-drawn menu's letters: the menu loop asks the owner for items it cannot read.
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    afx_msg LRESULT OnStatusText(WPARAM wParam, LPARAM lParam);
    afx_msg void OnShowQueryBar();
    afx_msg void OnUpdateShowQueryBar(CCmdUI* pCmdUI);
    afx_msg void OnShowQueryPage();
    afx_msg void OnUpdateShowQueryPage(CCmdUI* pCmdUI);
    afx_msg void OnTopmost();
    afx_msg void OnUpdateTopmost(CCmdUI* pCmdUI);
    afx_msg void OnFullScreen();
    afx_msg void OnUpdateFullScreen(CCmdUI* pCmdUI);
    afx_msg void OnConfig();
    afx_msg void OnLanguage(UINT nID);
    afx_msg void OnUpdateLanguage(CCmdUI* pCmdUI);
    afx_msg void OnAppExit();
    DECLARE_MESSAGE_MAP()

private:
    void ReadFolders();
    void AttachOwnerDrawnMenu();
    void ReloadMenu(LANGID language);
    BOOL CreatePageBar(brindle::CDockPageBar& bar, LPCTSTR title, CSize size, UINT id);

    CQueryRecFileDlg queryPanel_;
    CChannelForm channelForm_;
    BOOL topmost_ = FALSE;
    BOOL fullScreen_ = FALSE;
    CRect savedRect_;
    CRect fullScreenRect_;
    CPlayerView* view_ = nullptr;
    CString downloadFolder_;
    CString iniPath_;
    CXPMenu xpMenu_;
    CMenu chineseMenu_;
    CMenu otherLanguageMenu_;
    LANGID language_ = 0;
    CStatusBar statusBar_;
    brindle::CDockPageBar queryBar_;
    brindle::CDockPageBar channelBar_;
    int copyDataValue_ = 0;
};
