// Frames, documents and views.
//
// A single-document program registers a CSingleDocTemplate (resource id, document, frame and view
// classes) and lets ProcessShellCommand run File New: the template makes the document, then the
// frame with LoadFrame (menu, icon, accelerators and title from the template's resources), whose
// OnCreateClient makes the view (id AFX_IDW_PANE_FIRST) from the CCreateContext; the view becomes
// the active one and gets WM_INITIALUPDATE.
//
// Layout. The frame's client area is shared by its control bars and the view: RecalcLayout asks
// each child in z-order for its space (WM_SIZEPARENT through RepositionBars) and gives the view
// what is left. DelayRecalcLayout only marks the layout due (m_nIdleFlags); the frame runs it when
// its thread goes idle (WM_IDLEUPDATECMDUI), so nested loops - modal dialogs, menus, drags - never
// lay the frame out underneath the code that started them.
//
// Commands go from the frame to its active view (and the view's document), then to the frame's
// own map, then to the application. A frame's PreTranslateMessage translates its accelerators.
#pragma once

#include "afx_cmdui.h"
#include "afx_collections.h"
#include "afx_dialog.h"
#include "afx_wnd.h"
#include "cstring.h"
#include "winuser.h"

class CControlBar;
class CDockBar;
class CDocTemplate;
class CDocument;
class CFrameWnd;
class CMiniDockFrameWnd;
class CView;

// ---- ids and messages of frames and their bars ---------------------------------------------
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;  // also the View menu's tool-bar command
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_REBAR = 0xE804;
constexpr UINT AFX_IDW_MENUBAR = 0xE806;
constexpr UINT AFX_IDW_DOCKBAR_TOP = 59419;
constexpr UINT AFX_IDW_DOCKBAR_LEFT = 59420;
constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 59421;
constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 59422;
constexpr UINT AFX_IDW_DOCKBAR_FLOAT = 59423;
constexpr UINT AFX_IDW_CONTROLBAR_FIRST = 0xE800;
constexpr UINT AFX_IDW_CONTROLBAR_LAST = 0xE8FF;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;
// The View menu's commands that show and hide the frame's standard bars.
constexpr UINT ID_VIEW_TOOLBAR = AFX_IDW_TOOLBAR;
constexpr UINT ID_VIEW_STATUS_BAR = AFX_IDW_STATUS_BAR;
constexpr UINT ID_VIEW_REBAR = AFX_IDW_REBAR;

// Control-bar styles (CControlBar::m_dwStyle; the CBRS_ALL bits of a bar's window style).
constexpr DWORD CBRS_FLOATING = 0x0001;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
constexpr DWORD CBRS_SIZE_FIXED = 0x0008;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_FLOAT_MULTI = 0x0040;
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_BORDER_ANY = 0x0F00;
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;
constexpr DWORD CBRS_ORIENT_ANY = CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD CBRS_ALL = 0x0040FFFF;
constexpr DWORD CBRS_NOALIGN = 0x00000000;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;

// Layout modes of CControlBar::CalcDynamicLayout.
constexpr DWORD LM_STRETCH = 0x01;
constexpr DWORD LM_HORZ = 0x02;
constexpr DWORD LM_MRUWIDTH = 0x04;
constexpr DWORD LM_HORZDOCK = 0x08;
constexpr DWORD LM_VERTDOCK = 0x10;
constexpr DWORD LM_LENGTHY = 0x20;
constexpr DWORD LM_COMMIT = 0x40;

// Frame styles: the document's title is put in front of the frame's title.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD FWS_PREFIXTITLE = 0x00004000;
constexpr DWORD FWS_SNAPTOBARS = 0x00002000;

// Asks a child for its share of the parent's client area: lParam is an AFX_SIZEPARENTPARAMS; the
// child takes its space from `rect` and moves itself through `hDWP` (null: only measure).
constexpr UINT WM_SIZEPARENT = 0x0361;
// Fly-by text for the status bar: wParam a string id, or lParam the text.
constexpr UINT WM_SETMESSAGESTRING = 0x0362;
// Sent to the views of a frame once document and views are made.
constexpr UINT WM_INITIALUPDATE = 0x0364;

struct AFX_SIZEPARENTPARAMS {
    HDWP hDWP;
    RECT rect;
    SIZE sizeTotal;
    BOOL bStretch;
};

// Adds hWnd's move to *lpRect (parent client coordinates) to the layout's batch, unless the window
// is there already or the layout only measures (null hDWP).
void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect);

// ---- CWnd::RepositionBars ---------------------------------------------------------------------
// nFlag: reposDefault lays out with the rectangle of lpRectParam or the client area; reposQuery
// only measures (lpRectParam receives what is left for the leftover window); reposExtra takes
// lpRectParam as borders to keep free around the leftover window.
// NOLINTBEGIN(readability-identifier-naming): the framework's names
constexpr UINT reposDefault = 0;
constexpr UINT reposQuery = 1;
constexpr UINT reposExtra = 2;
// NOLINTEND(readability-identifier-naming)

// What the template hands to the frame and the frame to OnCreateClient.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// ---- CFrameWnd -------------------------------------------------------------------------------
class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)

public:
    CFrameWnd();
    ~CFrameWnd() override;

    // The window layer's default position and size.
    static const CRect rectDefault;

    // Menu items without an update handler are enabled exactly when a command handler exists.
    BOOL m_bAutoMenuEnable = TRUE;
    // The frame's accelerators (LoadFrame's resource), translated in PreTranslateMessage.
    HACCEL m_hAccelTable = 0;
    // Every control bar of the frame: bars, its dock bars and the floating frames' dock bars.
    CPtrList m_listControlBars;
    // Borders RecalcLayout keeps free around the view (reposExtra).
    CRect m_rectBorder;

    // Work due at idle (WM_IDLEUPDATECMDUI).
    // NOLINTNEXTLINE(readability-identifier-naming): the framework's names
    enum { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };
    UINT m_nIdleFlags = 0;
    // Set while RecalcLayout runs; a layout asked for meanwhile is not started again.
    BOOL m_bInRecalcLayout = FALSE;
    // The class of the frames FloatControlBar makes.
    CRuntimeClass* m_pFloatingFrameClass = nullptr;

    // ---- creation ----------------------------------------------------------------------------
    // The frame from the resources of id nIDResource: its menu, icon, accelerators, and the title
    // (the first field of the string nIDResource).
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    // lpszMenuName: a menu resource for the frame (null for none).
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The view of pContext, as child AFX_IDW_PANE_FIRST; TRUE without a context.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    // A view of pContext's class under this frame; null when it cannot be made.
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

    // ---- views and documents -------------------------------------------------------------------
    CView* GetActiveView() const;
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    // Makes the first view active if none is, sends WM_INITIALUPDATE to the views and, with
    // bMakeVisible, shows the frame (ActivateFrame).
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // Shows the frame and brings it up. nCmdShow -1: the application's m_nCmdShow, once, for its
    // main frame; else SW_SHOWNORMAL when hidden, SW_RESTORE when minimised, SW_SHOW.
    virtual void ActivateFrame(int nCmdShow = -1);
    // The title: with FWS_ADDTOTITLE "<document> - <frame title>".
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    CString GetTitle() const { return m_strTitle; }
    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }

    // ---- layout ----------------------------------------------------------------------------------
    // Lays bars and view out now (RepositionBars); clears a pending delayed layout.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // Marks the layout due at the next idle time.
    void DelayRecalcLayout(BOOL bNotify = TRUE);

    // ---- docking (the bars' machinery) --------------------------------------------------------
    // Creates the frame's dock bars for the sides of dwDockStyle (CBRS_ALIGN_*).
    void EnableDocking(DWORD dwDockStyle);
    // Docks pBar into the dock bar nDockBarID (0: the first side its dock style allows), or into
    // pDockBar, at lpRect (screen coordinates; null: at the end).
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    void DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
    // Puts pBar in a floating frame at point (screen) with the alignment of dwStyle.
    void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = CBRS_ALIGN_TOP);
    // Docks pBar back where it was last docked (its dock context's MRU position).
    void ReDockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
    // Shows or hides pBar; with bDelay at the next layout.
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    // The frame's bar of control id nID (m_listControlBars), or null.
    CControlBar* GetControlBar(UINT nID);
    // The side (CBRS_ALIGN_*) where the frame's dock bars take a bar of dwDockStyle at rect
    // (screen), 0 for none; *ppDockBar receives that dock bar.
    DWORD CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar = nullptr);
    // Bars join and leave m_listControlBars through these.
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    // A frame of m_pFloatingFrameClass owned by this frame, for a floating bar of dwStyle.
    CMiniDockFrameWnd* CreateFloatingFrame(DWORD dwStyle);
    // Tells the floating frames of this frame that it was activated or deactivated.
    void NotifyFloatingWindows(DWORD dwFlags);

    // ---- commands ---------------------------------------------------------------------------------
    // Frame, active view (then its document), the frame's own map, the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Keys through the frame's default accelerator table.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The accelerator table the frame translates keys with: m_hAccelTable. Frames with a table
    // of their own return it; menu decorators read the key texts of commands from it.
    virtual HACCEL GetDefaultAccelerator();
    // The View menu's bar commands (ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_REBAR): shows
    // or hides the bar of that id; FALSE when there is none (the command routes on).
    virtual BOOL OnBarCheck(UINT nID);
    // Checks the command's item when its bar is visible; greys it when there is no such bar.
    virtual void OnUpdateControlBarMenu(CCmdUI* pCmdUI);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    void PostNcDestroy() override;

    // The title without the document's name (the template's or LoadFrame's string).
    CString m_strTitle;
    // The resource id LoadFrame used (menu, icon, accelerators).
    UINT m_nIDHelp = 0;

    DECLARE_MESSAGE_MAP()

private:
    CView* activeView_ = nullptr;
    // What LoadFrame loaded for the frame, freed with it.
    HMENU menuLoaded_ = 0;
    HACCEL accelLoaded_ = 0;
};

// ---- views ------------------------------------------------------------------------------------
// A child window of a frame that shows a document. Views delete themselves when their window
// goes (PostNcDestroy).
class CView : public CWnd {
    DECLARE_DYNAMIC(CView)

public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The view first, then its document.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Paints the document; the view's WM_PAINT calls it with the paint DC.
    virtual void OnDraw(CDC* pDC) = 0;
    // After the document is ready (WM_INITIALUPDATE): the base repaints the view.
    virtual void OnInitialUpdate();
    // The document changed: the base repaints the view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    // The frame made the view active (or another view, bActivate FALSE).
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    // Gives the view's client origin to pDC (scroll views move it).
    virtual void OnPrepareDC(CDC* pDC);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
    void PostNcDestroy() override;

    CDocument* m_pDocument = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend class CDocument;
};

// A view larger than its window: scroll bars move the origin of the view's drawing (MM_TEXT).
class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)

public:
    CScrollView() = default;

    // Only MM_TEXT is kept. A zero page is a tenth of the total, a zero line a tenth of the page.
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    CPoint GetScrollPosition() const;
    void ScrollToPosition(POINT pt);
    CSize GetTotalSize() const { return m_totalLog; }
    void OnPrepareDC(CDC* pDC) override;

    static const SIZE sizeDefault;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

    int m_nMapMode = 0;
    CSize m_totalLog;
    CSize m_pageDev;
    CSize m_lineDev;

    DECLARE_MESSAGE_MAP()

private:
    void UpdateBars();
    void ScrollBy(int nBar, int nPos);
};

// A view made from a child dialog template: its controls, keyboard navigation and data exchange
// work as in a dialog.
class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)

public:
    explicit CFormView(UINT nIDTemplate);
    explicit CFormView(LPCTSTR lpszTemplateName);

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;
    // Moves the template's data into the controls (UpdateData(FALSE)).
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Sizes the parent frame so the view shows the whole template (bShrinkOnly: never larger).
    void ResizeParentToFit(BOOL bShrinkOnly = TRUE);

    LPCTSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;

protected:
    CFormView() = default;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);

    DECLARE_MESSAGE_MAP()

private:
    // The context of Create while the dialog manager makes the window.
    CCreateContext* createContext_ = nullptr;
};

// ---- documents and templates ---------------------------------------------------------------------
class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)

public:
    CDocument() = default;
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    // A fresh document (File New): the base empties the path and the modified flag.
    virtual BOOL OnNewDocument();
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
    CView* GetNextView(POSITION& rPosition) const;
    // OnUpdate of every view but pSender.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

    // With m_bAutoDelete the document is deleted when its last view goes.
    BOOL m_bAutoDelete = TRUE;

protected:
    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    CPtrList m_viewList;
    BOOL m_bModified = FALSE;

private:
    friend class CDocTemplate;
};

// Field iSubString of lpszFullString, fields separated by chSep; FALSE (and an empty string) when
// there are fewer fields.
BOOL AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep = L'\n');

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)

public:
    // The fields of the document string (resource nIDResource, fields separated by '\n').
    // NOLINTBEGIN(readability-identifier-naming): the framework's names
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };
    // NOLINTEND(readability-identifier-naming)

    ~CDocTemplate() override;

    BOOL GetDocString(CString& rString, DocStringIndex index) const;
    virtual CDocument* CreateNewDocument();
    // A frame of the template's class, loaded from its resources, with a view of its class.
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual void SetDefaultTitle(CDocument* pDocument);
    // File New (lpszPathName null); opening files is not supported: null.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;

protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                 CRuntimeClass* pViewClass);
};

// One document at a time in one frame: File New again starts the same document afresh.
class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)

public:
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass);
    ~CSingleDocTemplate() override;

    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    CDocument* GetOnlyDocument() const { return m_pOnlyDoc; }

protected:
    CDocument* m_pOnlyDoc = nullptr;
};
