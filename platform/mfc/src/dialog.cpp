// CDialog: dialogs from templates, modal and modeless, and their command routing.
#include <utility>

#include "afx_app.h"
#include "afx_dialog.h"
#include "dialog_template.h"
#include "thread_state.h"
#include "winuser.h"

// Runs dialogs made from templates, either modal in the system's own loop or modeless. Both ways
// put the object in the thread's windowInit and the template in template_ around the system call;
// AfxDlgProc then finds the object by its handle and passes WM_INITDIALOG to OnInitDialog, which
// fills the controls. OnOK runs the data exchange the other way and ends the dialog only if it
// succeeds. Menu commands a dialog does not handle go on to its owner and then to the application.
IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

using px::mfc::CurrentThreadState;

namespace {

// Inside the window layer's modal dialog loops, messages for the framework's windows go through
// the PreTranslateMessage walk first (a dialog's own override, then IsDialogMessage), as they
// would in the application's loop. Message boxes and windows without objects are left alone.
LRESULT MessageFilter(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    // The message is usually meant for a control, so the object is looked up by the root window
    // above it.
    if (code == MSGF_DIALOGBOX && msg && msg->hwnd &&
        CWnd::FromHandlePermanent(::GetAncestor(msg->hwnd, GA_ROOT))) {
        CWinThread* thread = AfxGetThread();
        const BOOL taken = thread ? thread->PreTranslateMessage(msg)
                                  : CWnd::WalkPreTranslateTree(::GetAncestor(msg->hwnd, GA_ROOT), msg);
        // A nonzero result tells the dialog loop that the message is dealt with and must not be
        // dispatched.
        if (taken) return 1;
    }
    return ::CallNextHookEx(CurrentThreadState().messageFilterHook, code, wParam, lParam);
}

void EnsureMessageFilter() {
    auto& state = CurrentThreadState();
    // One hook serves all later dialogs of the thread; a second would send untaken messages
    // through the walk again.
    if (!state.messageFilterHook)
        state.messageFilterHook = ::SetWindowsHookEx(WH_MSGFILTER, &MessageFilter, 0, 0);
}

}  // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {
    // A numeric template id travels inside the pointer value, and then also becomes the help id; a
    // real name gives none.
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
}

LPCDLGTEMPLATE px::mfc::FindDialogTemplate(LPCTSTR lpszTemplateName) {
    if (!lpszTemplateName) return nullptr;
    const HINSTANCE instance = AfxGetResourceHandle();
    const HRSRC resource = ::FindResource(instance, lpszTemplateName, RT_DIALOG);
    if (!resource) return nullptr;
    // Resource memory lasts as long as its module is loaded, so the pointer can be kept and needs
    // no freeing.
    return static_cast<LPCDLGTEMPLATE>(::LockResource(::LoadResource(instance, resource)));
}

LPCDLGTEMPLATE CDialog::FindTemplate() const { return px::mfc::FindDialogTemplate(m_lpszTemplateName); }

// The result for WM_INITDIALOG decides the focus: TRUE lets the system give it to the default
// control, FALSE means OnInitDialog has set it itself. For other messages FALSE asks for the
// default handling.
INT_PTR AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (!wnd || !wnd->IsKindOf(RUNTIME_CLASS(CDialog))) return TRUE;
    return static_cast<CDialog*>(wnd)->OnInitDialog();
}

INT_PTR CDialog::DoModal() {
    const LPCDLGTEMPLATE dialogTemplate = FindTemplate();
    // Without a template, or with a window already attached, nothing is shown and the caller gets
    // -1.
    if (!dialogTemplate || m_hWnd) return -1;
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : 0;
    if (!parent) {
        CWnd* main = AfxGetMainWnd();
        // The dialog may itself be the main window, and it cannot own itself; a main window whose
        // handle is already dead is passed over as well.
        if (main && main != this && ::IsWindow(main->m_hWnd)) parent = main->m_hWnd;
    }
    EnsureMessageFilter();
    template_ = dialogTemplate;
    auto& state = CurrentThreadState();
    // The previous value is restored afterwards, because a dialog can be opened while another
    // window is still being created.
    CWnd* const outer = std::exchange(state.windowInit, this);
    const INT_PTR result =
        ::DialogBoxIndirectParam(AfxGetResourceHandle(), dialogTemplate, parent, &AfxDlgProc, 0);
    state.windowInit = outer;
    template_ = nullptr;
    return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
    const LPCDLGTEMPLATE dialogTemplate = FindTemplate();
    return dialogTemplate ? CreateFromTemplate(dialogTemplate, pParentWnd) : FALSE;
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
    return CreateFromTemplate(lpDialogTemplate, pParentWnd);
}

BOOL CDialog::CreateFromTemplate(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
    if (m_hWnd || !lpDialogTemplate) return FALSE;
    if (!pParentWnd) pParentWnd = AfxGetMainWnd();
    // AfxGetMainWnd may return this very dialog, which is then created without a parent.
    if (pParentWnd == this) pParentWnd = nullptr;
    m_pParentWnd = pParentWnd;
    EnsureMessageFilter();
    template_ = lpDialogTemplate;
    auto& state = CurrentThreadState();
    CWnd* const outer = std::exchange(state.windowInit, this);
    const HWND hwnd = ::CreateDialogIndirectParam(AfxGetResourceHandle(), lpDialogTemplate,
                                                  pParentWnd ? pParentWnd->m_hWnd : 0, &AfxDlgProc, 0);
    if (hwnd) template_ = nullptr;  // otherwise the object may be gone (PostNcDestroy)
    state.windowInit = outer;
    return hwnd != 0;
}

BOOL CDialog::OnInitDialog() {
    // Items go in before the data exchange, since DDX_CBIndex can only select an entry that
    // already exists. template_ is null outside creation and the modal run, and then no items are
    // added.
    if (template_) px::win::AddDialogItems(m_hWnd, template_);
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // Refused input keeps the dialog open; the exchange has already shown its prompt and set the
    // focus.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Makes the modal loop return nResult from DoModal. A modeless dialog is not destroyed by this and
// needs DestroyWindow.
void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    // TRUE marks wParam as a window handle. In NextDlgCtrl and PrevDlgCtrl the lParam is 0, and
    // wParam is a direction instead: 0 forward, 1 back.
    if (pWndCtrl) SendMessage(WM_NEXTDLGCTL, static_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}

void CDialog::NextDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 1, 0); }
void CDialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID, 0); }
// The id is in the low word; the high word holds DC_HASDEFID when there is a default button.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID, 0, 0)); }
void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    // The base class goes first; a message it takes never reaches PreTranslateInput.
    if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
    return PreTranslateInput(pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // Only commands of menus and accelerators (and their updates) go on; control notifications,
    // control ids and system commands stay here.
    if ((nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI) || nID < 0x8000 || nID >= 0xF000) return FALSE;
    CWnd* owner = GetOwner();
    // Comparing with `this` prevents endless recursion when the dialog is its own owner. Ids from
    // 0x8000 up to 0xEFFF get this far, so an unhandled IDOK (1) cannot set off the OK of an
    // owning dialog.
    if (owner && owner != this && owner->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

// ---- pages --------------------------------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate) {
    if (nIDCaption) m_strCaption.LoadString(nIDCaption);
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption) : CDialog(lpszTemplateName) {
    if (nIDCaption) m_strCaption.LoadString(nIDCaption);
}

// A page neither saves its data nor ends a dialog on OK or Cancel, unlike the handlers it
// replaces.
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
