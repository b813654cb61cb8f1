/*
 * Builds the main window in one fixed order and then serves its commands. OnCreate makes the bars
 * and panels first, the view after them, and at the end hands the view to the panels, so those
 * must cope with having no view until then. The folders run from the ini file through ReadFolders
 * to the view and the application, and OnConfig sends changes back the same way. The window's menu
 * handle is shared with xpMenu_, which only borrows it: a change of menu has to detach it first
 * and attach it again afterwards. fullScreen_ steers both ToggleFullScreen and the size limits
 * Windows asks for during the move.
 */
#include "main_frame.h"

#include <cstring>

#include "brindle_resource.h"
#include "common/helpers.h"
#include "common/language.h"
#include "common/menu_translation.h"
#include "fileapi.h"
#include "menu_item_text.h"
#include "playback_state.h"
#include "player_app.h"
#include "profile.h"
#include "sys_config.h"

namespace {

// Window messages from the range above WM_USER (1024). All four reach OnStatusText, but only 1331
// and 1332 change a text there.
constexpr UINT kStatusConnecting = 1331;
constexpr UINT kStatusConnected = 1332;
constexpr UINT kStatusUnused1 = 1330;
constexpr UINT kStatusUnused2 = 1333;
constexpr LPCWSTR kDefaultCapture = L"C:\\Capture";

struct LanguageCommand {
    UINT command;
    LANGID language;
};
// OnLanguage and OnUpdateLanguage both search this table. Another language needs a row here, a
// case in MenuSection, an update entry in the message map and a command number between
// ID_LANG_ENGLISH and ID_LANG_FRENCH, because the map routes that range to OnLanguage.
constexpr LanguageCommand kLanguageCommands[] = {
    {ID_LANG_ENGLISH, 0x409}, {ID_LANG_CHINESE, 0x804},    {ID_LANG_RUSSIAN, 0x419},
    {ID_LANG_SPANISH, 0x40A}, {ID_LANG_PORTUGUESE, 0x816}, {ID_LANG_FRENCH, 0x40C},
};

// The language file's menu section of a language; 0 for none.
UINT MenuSection(LANGID language) {
    switch (language) {
        case 0x804: return IDR_MAINFRAME;
        case 0x409: return IDR_MENU_ENGLISH;
        case 0x419: return IDR_MENU_RUSSIAN;
        case 0x40A: return IDR_MENU_SPANISH;
        case 0x816: return IDR_MENU_PORTUGUESE;
        case 0x40C: return IDR_MENU_FRENCH;
        default: return 0;
    }
}

// The menu a language switch sets and the section it is translated with: Chinese and English
// take each other's numbers of the creation above; the others keep theirs.
UINT SwitchMenu(LANGID language) {
    // French, 0x40C, falls to the default and gets IDR_MENU_FRENCH. A language MenuSection does
    // not know, such as 0x407, gives 0, on which ReloadMenu leaves everything as it is.
    switch (language) {
        case 0x804: return IDR_MENU_ENGLISH;
        case 0x409: return IDR_MAINFRAME;
        default: return MenuSection(language);
    }
}

// A missing key comes back empty, just like an empty one, and ReadFolders relies on that to choose
// its defaults. A value longer than 255 characters is cut.
CString ReadIni(LPCWSTR section, LPCWSTR key, const CString& path) {
    wchar_t text[256] = {};
    GetPrivateProfileStringW(section, key, L"", text, 256, path);
    return text;
}

}  // namespace

using brindle::CAutoHideFrame;

// The macro pastes the base class's name into an identifier, which a name qualified with brindle::
// would break; hence the using-declaration above.
IMPLEMENT_DYNCREATE(CMainFrame, CAutoHideFrame)

BEGIN_MESSAGE_MAP(CMainFrame, CAutoHideFrame)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_GETMINMAXINFO()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_MENUCHAR()
ON_WM_COPYDATA()
ON_MESSAGE(kStatusConnecting, &CMainFrame::OnStatusText)
ON_MESSAGE(kStatusConnected, &CMainFrame::OnStatusText)
ON_MESSAGE(kStatusUnused1, &CMainFrame::OnStatusText)
ON_MESSAGE(kStatusUnused2, &CMainFrame::OnStatusText)
ON_COMMAND(ID_SHOW_QUERY_BAR, &CMainFrame::OnShowQueryBar)
ON_UPDATE_COMMAND_UI(ID_SHOW_QUERY_BAR, &CMainFrame::OnUpdateShowQueryBar)
ON_COMMAND(ID_SHOW_QUERY_PAGE, &CMainFrame::OnShowQueryPage)
ON_UPDATE_COMMAND_UI(ID_SHOW_QUERY_PAGE, &CMainFrame::OnUpdateShowQueryPage)
ON_COMMAND(ID_TOPMOST, &CMainFrame::OnTopmost)
ON_UPDATE_COMMAND_UI(ID_TOPMOST, &CMainFrame::OnUpdateTopmost)
ON_COMMAND(ID_FULL_SCREEN, &CMainFrame::OnFullScreen)
ON_UPDATE_COMMAND_UI(ID_FULL_SCREEN, &CMainFrame::OnUpdateFullScreen)
ON_COMMAND(ID_CONFIG, &CMainFrame::OnConfig)
ON_COMMAND_RANGE(ID_LANG_ENGLISH, ID_LANG_FRENCH, &CMainFrame::OnLanguage)
ON_UPDATE_COMMAND_UI(ID_LANG_ENGLISH, &CMainFrame::OnUpdateLanguage)
ON_UPDATE_COMMAND_UI(ID_LANG_CHINESE, &CMainFrame::OnUpdateLanguage)
ON_UPDATE_COMMAND_UI(ID_LANG_RUSSIAN, &CMainFrame::OnUpdateLanguage)
ON_UPDATE_COMMAND_UI(ID_LANG_SPANISH, &CMainFrame::OnUpdateLanguage)
ON_UPDATE_COMMAND_UI(ID_LANG_PORTUGUESE, &CMainFrame::OnUpdateLanguage)
ON_UPDATE_COMMAND_UI(ID_LANG_FRENCH, &CMainFrame::OnUpdateLanguage)
ON_COMMAND(ID_APP_EXIT, &CMainFrame::OnAppExit)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

// Each -1 returned here makes the window's creation fail, so LoadFrame leaves no usable frame. The
// steps depend on each other: the ini path comes before the folders, each bar before the panel
// that is its child, and the view before the links to it.
int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (brindle::CAutoHideFrame::OnCreate(lpCreateStruct) == -1) return -1;
    language_ = GetLanguageId();
    // With the built-in texts the language is 0, MenuSection gives 0 and the menu keeps its
    // resource texts.
    if (const UINT section = MenuSection(language_); section && GetMenu())
        TranslateMenu(GetMenu()->GetSafeHmenu(), section);

    static const UINT indicators[] = {ID_SEPARATOR, IDS_STATUS_SIZER};
    // Pane 0 is the stretching separator; pane 1 is the one OnStatusText writes to. The bar starts
    // hidden.
    if (!statusBar_.Create(this) || !statusBar_.SetIndicators(indicators, 2)) return -1;
    statusBar_.ShowWindow(SW_HIDE);

    // ReadFolders uses this path, and OnConfig writes to it later, so it is set before either can
    // run.
    iniPath_ = GetExeDirectory() + L"\\data\\Brindle.ini";
    ReadFolders();

    if (!CreatePageBar(queryBar_, LoadLangString(IDS_QUERY_BAR), CSize(360, 260), kQueryBarId)) return -1;
    // The panel is created as a child of the bar and only then added as its page, so the bar's
    // window has to exist already. The channel form below follows the same order.
    if (!queryPanel_.Create(CQueryRecFileDlg::kTemplate, &queryBar_)) return -1;
    queryPanel_.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    queryBar_.AddPage(&queryPanel_, LoadLangString(IDS_QUERY_PAGE), IDI_QUERY_PAGE);

    if (!CreatePageBar(channelBar_, L"", CSize(330, 160), kChannelBarId)) return -1;
    if (!channelForm_.Create(&channelBar_)) return -1;
    channelForm_.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    channelBar_.AddPage(&channelForm_, L"", IDR_MAINFRAME);

    // MFC docks a bar only when both the bar and the frame allow the side, so all three
    // EnableDocking calls precede the first DockControlBar.
    queryBar_.EnableDocking(CBRS_ALIGN_ANY);
    channelBar_.EnableDocking(CBRS_ALIGN_ANY);
    if (!EnableDocking(CBRS_ALIGN_ANY)) return -1;
    DockControlBar(&queryBar_, AFX_IDW_DOCKBAR_LEFT);
    DockControlBar(&channelBar_, AFX_IDW_DOCKBAR_BOTTOM);

    // Done after the menu has been translated, the same order ReloadMenu keeps.
    AttachOwnerDrawnMenu();

    view_ = static_cast<CPlayerView*>(RUNTIME_CLASS(CPlayerView)->CreateObject());
    if (!view_) return -1;
    // The folders and the full-screen handler are in place before the view's window exists, so its
    // first messages already find them.
    view_->SetDownloadFolder(downloadFolder_);
    if (CPlayerApp* app = GetPlayerApp()) view_->SetCaptureFolder(app->CaptureFolder());
    view_->SetFullScreenHandler([this](BOOL onlyLeave) { ToggleFullScreen(onlyLeave); });
    // The empty rectangle is enough: under the id AFX_IDW_PANE_FIRST the frame's layout gives the
    // view whatever client area the bars leave. ToggleFullScreen asks for that area by the same
    // id.
    if (!view_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this,
                       AFX_IDW_PANE_FIRST)) {
        view_ = nullptr;  // a view deletes itself with its window
        return -1;
    }
    SetActiveView(view_);

    queryPanel_.SetView(view_);
    channelForm_.SetView(view_);
    // Publishes the form for code that reaches it through GetChannelForm, such as the query
    // panel's search. OnDestroy withdraws it again.
    SetChannelForm(&channelForm_);
    SetFrameCursor(AfxGetApp()->LoadCursor(IDC_DRAG_CURSOR));
    // Sent rather than posted, so the view has handled its initial update before OnCreate returns,
    // with the panels already linked to it.
    view_->SendMessage(WM_INITIALUPDATE);
    return 0;
}

// Adds the tooltip and sizing styles to those the bar got at creation instead of replacing them.
// FALSE means no bar window, and OnCreate then gives up.
BOOL CMainFrame::CreatePageBar(brindle::CDockPageBar& bar, LPCTSTR title, CSize size, UINT id) {
    if (!bar.Create(title, this, size, TRUE, id, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM))
        return FALSE;
    bar.SetBarStyle(bar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    return TRUE;
}

// The folders of Data\Brindle.ini; a missing file or an empty key gets its default, written back.
void CMainFrame::ReadFolders() {
    // On a first start without the ini file both values are empty: downloads go to DownLoad beside
    // the program, captures to C:\Capture, and both are written so that the file shows them. If
    // writing fails, the defaults still hold for this run.
    const CString defaultDownload = GetExeDirectory() + L"\\DownLoad";
    const bool exists = GetFileAttributesW(iniPath_) != INVALID_FILE_ATTRIBUTES;
    downloadFolder_ = exists ? ReadIni(L"Download", L"Path", iniPath_) : CString();
    CString capture = exists ? ReadIni(L"Capture", L"Path", iniPath_) : CString();
    if (downloadFolder_.IsEmpty()) {
        downloadFolder_ = defaultDownload;
        WritePrivateProfileStringW(L"Download", L"Path", downloadFolder_, iniPath_);
    }
    if (capture.IsEmpty()) {
        capture = kDefaultCapture;
        WritePrivateProfileStringW(L"Capture", L"Path", capture, iniPath_);
    }
    // The capture folder lives in the application, not in the frame; OnCreate fetches it from
    // there for the view.
    if (CPlayerApp* app = GetPlayerApp()) app->SetCaptureFolder(capture);
}

// Puts xpMenu_ on the menu the window shows now and turns its items into owner-drawn ones.
// Attaching an object that still holds a handle would lose track of the old one, hence the detach.
// Must be called again after each SetMenu, since the new menu's items are not yet owner-drawn.
void CMainFrame::AttachOwnerDrawnMenu() {
    CMenu* menu = GetMenu();
    if (!menu) return;
    if (xpMenu_.GetSafeHmenu()) xpMenu_.Detach();
    xpMenu_.Attach(menu->GetSafeHmenu());
    xpMenu_.SetCheckIcon(IDI_MENU_CHECK);
    xpMenu_.SetMeasureDC(::GetWindowDC(m_hWnd));
    xpMenu_.MakeOwnerDraw(&xpMenu_);
    // Windows does not repaint the menu bar by itself when the items of a shown menu change.
    DrawMenuBar();
}

void CMainFrame::OnDestroy() {
    // Withdraws the pointer only if it is still this frame's form; one set by somebody else stays.
    if (GetChannelForm() == &channelForm_) SetChannelForm(nullptr);
    if (xpMenu_.GetSafeHmenu()) xpMenu_.Detach();  // the menu is the window's or a member's
    brindle::CAutoHideFrame::OnDestroy();
}

// Runs for each message the application is about to dispatch. In other messages wParam may happen
// to equal VK_ESCAPE, so the kind of message is checked as well.
BOOL CMainFrame::TakeEscape(const MSG* msg) {
    if (msg->wParam != VK_ESCAPE) return FALSE;
    switch (msg->message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP: break;
        default: return FALSE;
    }
    // The root of a control in the query panel is this frame, so its Escape is taken. A dialog is
    // its own root even when the frame owns it, so it keeps the key.
    if (!msg->hwnd || ::GetAncestor(msg->hwnd, GA_ROOT) != m_hWnd) return FALSE;
    // Only the key-down acts. The key-up and the character belonging to it are swallowed, or a
    // pane would see half of a key press.
    if (msg->message == WM_KEYDOWN) ToggleFullScreen(FALSE);
    return TRUE;
}

// Full screen is no mode of Windows here: the frame is made so much larger than the screen that
// its borders, menu and bars lie outside and the view alone fills the screen. Leaving shows the
// frame maximized, with savedRect_ as its restored size.
void CMainFrame::ToggleFullScreen(BOOL onlyLeave) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (fullScreen_) {
        placement.flags = WPF_RESTORETOMAXIMIZED;
        placement.showCmd = SW_SHOWMAXIMIZED;
        placement.rcNormalPosition = savedRect_;
        // Cleared before the window moves, because SetWindowPlacement makes Windows ask
        // OnGetMinMaxInfo, which must no longer answer with the full-screen size.
        fullScreen_ = FALSE;
        SetWindowPlacement(&placement);
    } else {
        if (onlyLeave) return;
        GetWindowRect(&savedRect_);
        CRect viewArea;
        // reposQuery only calculates: it yields the area the view would get and moves nothing.
        RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &viewArea);
        ClientToScreen(&viewArea);
        const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
        const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
        // Grows the frame by the distance between its edges and the view's. With a frame of
        // (-8,-8)-(1928,1048), a view at (340,50)-(1920,870) and a 1920 x 1080 screen this gives
        // (-348,-58)-(1928,1258). With the bars unchanged the view then covers (0,0)-(1920,1080).
        fullScreenRect_ = CRect(savedRect_.left - viewArea.left, savedRect_.top - viewArea.top,
                                savedRect_.right - viewArea.right + screenWidth,
                                savedRect_.bottom - viewArea.bottom + screenHeight);
        // Set before the move, so that OnGetMinMaxInfo already permits a window larger than the
        // screen.
        fullScreen_ = TRUE;
        placement.showCmd = SW_SHOWNORMAL;
        placement.rcNormalPosition = fullScreenRect_;
        SetWindowPlacement(&placement);
    }
    RecalcLayout();
}

// Windows normally limits a window to about the size of the screen. In full screen the limit is
// raised to the wanted rectangle, 2276 x 1316 in the example of ToggleFullScreen; without it the
// frame would be cut down and the bars would stay in view.
void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize = CPoint(kMinimumSize.cx, kMinimumSize.cy);
    if (fullScreen_) {
        info->ptMaxSize = CPoint(fullScreenRect_.Width(), fullScreenRect_.Height());
        info->ptMaxTrackSize = info->ptMaxSize;
    }
}

// A control id of 0 marks a menu item, which xpMenu_ draws. Messages from real controls go to the
// base class alone.
void CMainFrame::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (nIDCtl == 0 && xpMenu_.GetSafeHmenu()) xpMenu_.DrawItem(lpDrawItemStruct);
    brindle::CAutoHideFrame::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

void CMainFrame::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (nIDCtl == 0 && xpMenu_.GetSafeHmenu()) xpMenu_.MeasureItem(lpMeasureItemStruct);
    brindle::CAutoHideFrame::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

LRESULT CMainFrame::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
    // Windows cannot read the letters of owner-drawn items, so the texts come from xpMenu_'s
    // entries, found by each item's data; an item without an entry yields null. An answer of 0,
    // also given for a null menu, passes the question on to the base class.
    const LRESULT answer = pMenu ? AnswerMenuChar(pMenu->m_hMenu, nChar,
                                                  [this](ULONG_PTR data) -> const CString* {
                                                      const CXPMenu::Entry* entry = xpMenu_.EntryOfData(data);
                                                      return entry ? &entry->text : nullptr;
                                                  })
                                 : 0;
    return answer ? answer : brindle::CAutoHideFrame::OnMenuChar(nChar, nFlags, pMenu);
}

// Another process may send anything: only the known kind is read, and never more than its
// 32-bit field holds.
BOOL CMainFrame::OnCopyData(CWnd*, COPYDATASTRUCT* data) {
    if (!data || data->dwData != kCopyDataValue) return FALSE;
    // An empty message therefore stores -1. From an 8-byte message only the first four bytes are
    // taken.
    int value = -1;
    if (data->cbData > 0 && data->lpData)
        std::memcpy(&value, data->lpData, std::min<size_t>(data->cbData, sizeof(value)));
    copyDataValue_ = value;
    return TRUE;
}

LRESULT CMainFrame::OnStatusText(WPARAM, LPARAM) {
    // One handler serves four messages and its parameters do not tell which one arrived, so the
    // number is read from the message being handled.
    const MSG* current = GetCurrentMessage();
    if (current->message == kStatusConnecting) statusBar_.SetPaneText(1, LoadLangString(IDS_STATUS_A));
    if (current->message == kStatusConnected) statusBar_.SetPaneText(1, LoadLangString(IDS_STATUS_B));
    return 0;
}

void CMainFrame::OnShowQueryBar() { ShowControlBar(&queryBar_, !queryBar_.IsWindowVisible(), FALSE); }

void CMainFrame::OnUpdateShowQueryBar(CCmdUI* pCmdUI) {
    if (queryBar_.m_hWnd) pCmdUI->SetCheck(queryBar_.IsWindowVisible());
}

void CMainFrame::OnShowQueryPage() { queryBar_.ShowPage(&queryPanel_, LoadLangString(IDS_QUERY_PAGE)); }

// The command is offered only while the page is neither in the bar nor visible elsewhere, that is,
// when there is something to bring back.
void CMainFrame::OnUpdateShowQueryPage(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!queryBar_.HasPage(&queryPanel_) && !queryPanel_.IsWindowVisible());
}

void CMainFrame::OnTopmost() {
    SetWindowPos(topmost_ ? &wndNoTopMost : &wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    topmost_ = !topmost_;
}

void CMainFrame::OnUpdateTopmost(CCmdUI* pCmdUI) { pCmdUI->SetCheck(topmost_); }

void CMainFrame::OnFullScreen() { ToggleFullScreen(FALSE); }

void CMainFrame::OnUpdateFullScreen(CCmdUI* pCmdUI) { pCmdUI->SetCheck(fullScreen_); }

// The dialog works on copies, so Cancel changes nothing. After OK a folder left empty keeps its
// former value. A changed one has to reach each holder: the download folder this frame, the view
// and the ini file; the capture folder the application, the view and the ini file.
void CMainFrame::OnConfig() {
    CPlayerApp* app = GetPlayerApp();
    CSysConfig dialog(this);
    dialog.m_page.m_strDownloadFolder = downloadFolder_;
    dialog.m_page.m_strCaptureFolder = app ? app->CaptureFolder() : CString();
    if (dialog.DoModal() != IDOK) return;
    if (!dialog.m_page.m_strDownloadFolder.IsEmpty()) {
        downloadFolder_ = dialog.m_page.m_strDownloadFolder;
        view_->SetDownloadFolder(downloadFolder_);
        WritePrivateProfileStringW(L"Download", L"Path", downloadFolder_, iniPath_);
    }
    if (!dialog.m_page.m_strCaptureFolder.IsEmpty()) {
        if (app) app->SetCaptureFolder(dialog.m_page.m_strCaptureFolder);
        view_->SetCaptureFolder(dialog.m_page.m_strCaptureFolder);
        WritePrivateProfileStringW(L"Capture", L"Path", dialog.m_page.m_strCaptureFolder, iniPath_);
    }
}

// The message map sends the whole command range here; a number missing from the table does
// nothing.
void CMainFrame::OnLanguage(UINT nID) {
    for (const LanguageCommand& entry : kLanguageCommands)
        if (entry.command == nID) ReloadMenu(entry.language);
}

// With the built-in texts language_ is 0, so no language is checked.
void CMainFrame::OnUpdateLanguage(CCmdUI* pCmdUI) {
    for (const LanguageCommand& entry : kLanguageCommands)
        if (entry.command == pCmdUI->m_nID) pCmdUI->SetCheck(entry.language == language_);
}

// The menu of the chosen language: the language is switched (the frame shows its menu even when
// the language has no file), the language's menu set and translated from its section (or given
// its resource texts without a language file), the owner drawing made anew and the view's texts
// translated again. Chinese keeps a menu of its own; the other languages share one, loaded by
// the first of them chosen.
void CMainFrame::ReloadMenu(LANGID language) {
    if (language == language_) return;
    const UINT menuId = SwitchMenu(language);
    if (!menuId) return;
    CMenu* shown = GetMenu();
    // Gets the menu still on the window, before SetMenu below replaces it.
    SetLanguage(shown ? shown->GetSafeHmenu() : HMENU{}, language);
    CMenu& menu = language == 0x804 ? chineseMenu_ : otherLanguageMenu_;
    // Loaded once and then reused. If French is chosen first and Russian next, the menu loaded
    // from IDR_MENU_FRENCH stays and is only given the texts of section IDR_MENU_RUSSIAN.
    if (!menu.GetSafeHmenu()) menu.LoadMenu(menuId);
    if (menu.GetSafeHmenu()) {
        // xpMenu_ still holds the handle of the old menu, so it lets go before the window changes
        // menus.
        if (xpMenu_.GetSafeHmenu()) xpMenu_.Detach();
        SetMenu(&menu);
        if (IsLanguageFileSelected())
            TranslateMenu(menu.GetSafeHmenu(), menuId);
        else
            RestoreMenuText(menu.GetSafeHmenu(), menuId);
        AttachOwnerDrawnMenu();
    }
    if (view_) view_->Retranslate();
    // Set last, since the test at the top compares with it. From here on OnUpdateLanguage checks
    // the new language.
    language_ = language;
}

// Posted, so the frame closes only after this command has returned.
void CMainFrame::OnAppExit() { PostMessage(WM_CLOSE); }
