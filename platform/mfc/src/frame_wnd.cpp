// CFrameWnd: creation from resources, the active view, layout at idle, routing and titles.
#include <algorithm>

#include "afx_app.h"
#include "afx_frame.h"
#include "afx_gdi.h"
#include "frame_or_view.h"
#include "thread_state.h"
#include "winuser.h"

// Runs a frame window from creation to deletion and connects it with its active view. LoadFrame
// goes through Create to OnCreate, which makes the view from the creation context and then lays
// out the client area. After that activeView_ steers the rest: focus, commands, background erasing
// and the document's name in the title all depend on it. Layout and title changes can be put off
// by setting bits in m_nIdleFlags, which the idle handler works off. Frames delete themselves when
// their window ends, so they must be created with new.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

namespace px::mfc {

LPCTSTR FrameOrViewClass() {
    // The static makes the registration happen on the first call only; later calls return the same
    // name.
    static const LPCTSTR name = AfxRegisterWndClass(
        CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(0, IDC_ARROW), ::GetSysColorBrush(COLOR_WINDOW));
    return name;
}

CObject* CreateObjectOfKind(CRuntimeClass* pClass, CRuntimeClass* pKind) {
    // The kind can be tested only on a finished object, so a class of the wrong kind still has its
    // constructor and destructor run.
    CObject* object = pClass ? pClass->CreateObject() : nullptr;
    if (object && !object->IsKindOf(pKind)) {
        delete object;
        return nullptr;
    }
    return object;
}

}  // namespace px::mfc

// The three bar commands share one handler and one updater. OnBarCheck returns FALSE, which for
// ON_COMMAND_EX means the command was not handled and goes on along the route.
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_INITMENUPOPUP()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
ON_COMMAND_EX(ID_VIEW_TOOLBAR, &CFrameWnd::OnBarCheck)
ON_COMMAND_EX(ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck)
ON_COMMAND_EX(ID_VIEW_REBAR, &CFrameWnd::OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, &CFrameWnd::OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(ID_VIEW_REBAR, &CFrameWnd::OnUpdateControlBarMenu)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() { px::mfc::CurrentThreadState().frames.push_back(this); }

// The thread's frame list holds plain pointers, so the frame must take itself out before its
// memory goes. Only the accelerator table that LoadFrame loaded is destroyed; a different one put
// into m_hAccelTable stays with its owner.
CFrameWnd::~CFrameWnd() {
    auto& frames = px::mfc::CurrentThreadState().frames;
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
    if (accelLoaded_) ::DestroyAcceleratorTable(accelLoaded_);
    // The layer does not free a window's menu bar with the window; taking it away earlier
    // would resize and lay out a frame on its way out.
    if (menuLoaded_) ::DestroyMenu(menuLoaded_);
}

// ---- creation -----------------------------------------------------------------------------------

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // LoadFrame passes no class name, so its frames get the shared class here.
    if (!cs.lpszClass) cs.lpszClass = px::mfc::FrameOrViewClass();
    // The document's name goes in front of the frame's title.
    if (cs.style & FWS_ADDTOTITLE) cs.style |= FWS_PREFIXTITLE;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
    if (lpszWindowName) m_strTitle = lpszWindowName;
    HMENU menu = 0;
    if (lpszMenuName) {
        menu = ::LoadMenu(AfxGetResourceHandle(), lpszMenuName);
        if (!menu) {
            // The frame asked for a menu its program does not have: no frame, as for any
            // other failure to create it.
            PostNcDestroy();
            // PostNcDestroy has deleted this object by now, so no member may be touched on the way
            // out.
            return FALSE;
        }
        // Stored before the window is made, so that the destructor frees the menu when creation
        // fails as well.
        menuLoaded_ = menu;
    }
    // CW_USEDEFAULT is the smallest int, and taking it from rectDefault's right edge of 0 would
    // overflow. The width and height are therefore passed on as CW_USEDEFAULT instead of being
    // computed.
    const bool useDefault = rect.left == CW_USEDEFAULT;
    const int width = useDefault ? CW_USEDEFAULT : rect.right - rect.left;
    const int height = useDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
    const HWND parent = pParentWnd ? pParentWnd->m_hWnd : 0;
    // On failure the object is gone (PostNcDestroy), and the menu with it.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, width, height,
                    parent, menu, pContext);
}

// One resource ID names the title string, the menu, the icon and the accelerators. A missing menu
// makes the whole call fail, while a missing icon or accelerator table is tolerated. After FALSE
// the frame has been deleted, and the caller must drop its pointer.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    CString strings;
    strings.LoadString(nIDResource);
    AfxExtractSubString(m_strTitle, strings, CDocTemplate::windowTitle);
    if (!Create(nullptr, m_strTitle, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCE(nIDResource), 0,
                pContext))
        return FALSE;
    if (const HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource))) {
        SetIcon(icon, TRUE);
        SetIcon(icon, FALSE);
    }
    // Two fields hold the table: m_hAccelTable is the one in use, accelLoaded_ the one to destroy
    // at the end.
    accelLoaded_ = ::LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
    m_hAccelTable = accelLoaded_;
    // Without a context no template will send it: the views learn here that they are ready.
    if (!pContext) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    auto* context = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    // The view comes before the layout because it is created with an empty rectangle and gets its
    // size from RecalcLayout. A return of -1 makes the window's creation fail.
    if (!OnCreateClient(lpCreateStruct, context)) return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    // A frame without a context or a view class is no failure; it just starts with an empty client
    // area.
    if (pContext && pContext->m_pNewViewClass) return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    if (!pContext) return nullptr;
    // The cast from CObject is valid because CreateObjectOfKind lets through only kinds of CWnd.
    auto* view =
        static_cast<CWnd*>(px::mfc::CreateObjectOfKind(pContext->m_pNewViewClass, RUNTIME_CLASS(CWnd)));
    if (!view) return nullptr;
    // A view that fails deletes itself (PostNcDestroy).
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID, pContext))
        return nullptr;
    return view;
}

// ---- end of the frame -----------------------------------------------------------------------------

void CFrameWnd::OnClose() {
    // Closing the main frame ends the application: its window's end posts WM_QUIT.
    DestroyWindow();
}

void CFrameWnd::PostNcDestroy() { delete this; }

// ---- views and documents ------------------------------------------------------------------------

CView* CFrameWnd::GetActiveView() const { return activeView_; }

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* old = activeView_;
    if (old == pViewNew) return;
    // Set before the notifications, so that a view asking for the active view from its handler
    // already gets the new one. The old view is told first, then the new one; either may be null.
    activeView_ = pViewNew;
    if (!bNotify) return;
    if (old) old->OnActivateView(FALSE, pViewNew, old);
    if (pViewNew) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument() { return activeView_ ? activeView_->GetDocument() : nullptr; }

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible) {
    CView* view = GetActiveView();
    if (!view) {
        CWnd* pane = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
        if (pane && pane->IsKindOf(RUNTIME_CLASS(CView))) {
            view = static_cast<CView*>(pane);
            // Switched without notice: the view hears of its activation below, once it has had its
            // initial update and the frame is shown.
            SetActiveView(view, FALSE);
        }
    }
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (bMakeVisible) {
        ActivateFrame();
        // Called directly, since SetActiveView returns early for a view that is already active.
        if (view) view->OnActivateView(TRUE, view, view);
    }
    OnUpdateFrameTitle(TRUE);
}

// The default of -1 means that the frame picks the command itself; any other value is used as
// given.
void CFrameWnd::ActivateFrame(int nCmdShow) {
    if (nCmdShow == -1) {
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == this && app->m_nCmdShow != -1) {
            // The program's start-up show command applies to its main frame once.
            nCmdShow = std::exchange(app->m_nCmdShow, -1);
        } else if (!IsWindowVisible()) {
            nCmdShow = SW_SHOWNORMAL;
        } else {
            // SW_SHOW leaves a maximized frame as it is, and only a minimized one is restored.
            nCmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
        }
    }
    ShowWindow(nCmdShow);
    // Only a frame without a parent is raised.
    if (!::GetParent(m_hWnd)) BringWindowToTop();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    CString title = m_strTitle;
    CDocument* document = GetActiveDocument();
    if (bAddToTitle && (GetStyle() & FWS_ADDTOTITLE) && document) {
        // With the document "Report" and the frame title "Editor" this gives "Report - Editor", or
        // "Editor - Report" without the prefix style.
        title = (GetStyle() & FWS_PREFIXTITLE) ? document->GetTitle() + L" - " + m_strTitle
                                               : m_strTitle + L" - " + document->GetTitle();
    }
    CString current;
    GetWindowText(current);
    // Setting an unchanged text would redraw the caption for nothing.
    if (current != title) SetWindowText(title);
}

// ---- layout --------------------------------------------------------------------------------------

void CFrameWnd::RecalcLayout(BOOL) {
    // Moving the bars can lead back here, through OnSize for example; the nested call is dropped
    // so that the pass does not recurse.
    if (m_bInRecalcLayout) return;
    m_bInRecalcLayout = TRUE;
    // Cleared first: what the bars ask for while they are laid out is due at the next idle.
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    // The range takes in every 16-bit child ID. The bars claim their edges first, and the pane
    // AFX_IDW_PANE_FIRST gets what is left, less m_rectBorder.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::DelayRecalcLayout(BOOL bNotify) { m_nIdleFlags |= idleLayout | (bNotify ? idleNotify : 0); }

void CFrameWnd::OnSize(UINT nType, int, int) {
    if (nType != SIZE_MINIMIZED) RecalcLayout();
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
    if (m_nIdleFlags & idleLayout) RecalcLayout((m_nIdleFlags & idleNotify) != 0);
    if (m_nIdleFlags & idleTitle) {
        // Cleared before the update, so that a request made while the title is being set survives
        // until the next idle.
        m_nIdleFlags &= ~idleTitle;
        OnUpdateFrameTitle(TRUE);
    }
    return 0;
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC) {
    // The view covers the client area.
    if (activeView_) return TRUE;
    return CWnd::OnEraseBkgnd(pDC);
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
    // The view object can outlive its window or not have one yet, hence the test of the handle.
    if (activeView_ && activeView_->m_hWnd) {
        activeView_->SetFocus();
    } else {
        CWnd::OnSetFocus(pOldWnd);
    }
}

// ---- commands -----------------------------------------------------------------------------------

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The view is asked first, then the frame, then the application; the first one to handle the
    // command ends the search.
    if (activeView_ && activeView_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        const HACCEL table = GetDefaultAccelerator();
        // The resulting command goes to this frame's window and from there along the route in
        // OnCmdMsg. TRUE tells the caller that the key is used up and must not be dispatched.
        if (table && ::TranslateAccelerator(m_hWnd, table, pMsg)) return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

HACCEL CFrameWnd::GetDefaultAccelerator() { return m_hAccelTable; }

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
    CWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    // Items are brought up to date just before the menu appears. The system menu is left out
    // because its items are not the program's commands.
    if (!bSysMenu && pPopupMenu) px::mfc::UpdateMenuCommands(this, pPopupMenu->m_hMenu, m_bAutoMenuEnable);
}
