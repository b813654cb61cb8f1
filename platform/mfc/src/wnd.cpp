// CWnd's core: handle maps, attaching and subclassing, creation, the window procedure, message
// dispatch with reflection, and the end of a window.
#include <utility>

#include "afx_app.h"
#include "afx_cmdui.h"
#include "afx_gdi.h"
#include "afx_wnd.h"
#include "thread_state.h"
#include "window_objects.h"
#include "winuser.h"

using px::mfc::CurrentThreadState;
using px::mfc::EntryKind;

// Keeps C++ objects and native windows tied together, from creation to the end of the window.
// CreateEx parks the object in the thread's windowInit slot, and the creation hook takes it from
// there and subclasses the new window. Messages then run from AfxWndProc through AfxCallWndProc,
// WindowProc and OnWndMsg, where controls are offered reflected messages before the message map is
// searched, and DefWindowProc gets what is left. EndOfWindow undoes the link and calls
// PostNcDestroy last, since an override may delete the object. The handle map, the slot and the
// current message belong to the thread, so an object must be used on its window's thread.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

// HWND_TOP needs no test here: it is 0, so the destructor's check of m_hWnd already leaves it out.
bool IsStandIn(HWND hwnd) { return hwnd == HWND_BOTTOM || hwnd == HWND_TOPMOST || hwnd == HWND_NOTOPMOST; }

void CreationHook(HWND hwnd);

}  // namespace

// Framework calls that need CWnd's private parts.
struct CWndAccess {
    static void AttachAndSubclass(CWnd& wnd, HWND hwnd) { wnd.AttachAndSubclass(hwnd); }
    static void EndOfWindow(CWnd& wnd) { wnd.EndOfWindow(); }
};

namespace {

// Taking the object empties the slot, so a window created from inside a handler of this one is not
// attached to the same object. CreateEx also reads the empty slot as proof that a window was made.
void CreationHook(HWND hwnd) {
    if (CWnd* wnd = std::exchange(CurrentThreadState().windowInit, nullptr))
        CWndAccess::AttachAndSubclass(*wnd, hwnd);
}

// The comma expression runs the call during static initialisation and yields true, so the hook is
// in place without a set-up call by the program.
const bool kCreationHookInstalled = (px::SetWindowCreationHook(&CreationHook), true);

}  // namespace

// The stand-ins' handles are HWND_TOP and friends; they are never windows.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// Only the object in the permanent map takes the window down with it; a temporary object with the
// same handle just goes away.
CWnd::~CWnd() {
    if (m_hWnd && !IsStandIn(m_hWnd)) {
        // Destroying the object destroys its window; this object's PostNcDestroy is the base's
        // by now, so nothing deletes it again.
        if (FromHandlePermanent(m_hWnd) == this) ::DestroyWindow(m_hWnd);
        auto& windows = CurrentThreadState().windows;
        // The entry is removed only if it still names this object. When DestroyWindow has already
        // led to Detach, m_hWnd is 0 and nothing is found.
        if (auto found = windows.find(m_hWnd); found != windows.end() && found->second == this)
            windows.erase(found);
    }
}

// ---- handle maps ------------------------------------------------------------------------------

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd) return nullptr;
    // The map is per thread, so a handle whose object lives on another thread gives nullptr here.
    auto& windows = CurrentThreadState().windows;
    auto found = windows.find(hWnd);
    return found == windows.end() ? nullptr : found->second;
}

// Without a permanent object the result is a temporary one, which CWinThread::OnIdle clears. Don't
// keep the pointer beyond the current message.
CWnd* CWnd::FromHandle(HWND hWnd) { return px::mfc::WindowObject<CWnd>(hWnd, RUNTIME_CLASS(CWnd)); }

CScrollBar* CScrollBar::FromHandle(HWND hWnd) {
    return px::mfc::WindowObject<CScrollBar>(hWnd, RUNTIME_CLASS(CScrollBar));
}

BOOL CWnd::Attach(HWND hWndNew) {
    // One object holds one window and one window has one permanent object; breaking either would
    // leave a map entry that no longer matches m_hWnd.
    if (!hWndNew || m_hWnd || FromHandlePermanent(hWndNew)) return FALSE;
    m_hWnd = hWndNew;
    // The window procedure is left alone, so messages do not reach this object's message map
    // through Attach.
    CurrentThreadState().windows[hWndNew] = this;
    return TRUE;
}

// Gives the handle back without destroying the window. A second call returns 0 and does nothing.
HWND CWnd::Detach() {
    const HWND hwnd = std::exchange(m_hWnd, 0);
    if (hwnd) {
        auto& windows = CurrentThreadState().windows;
        if (auto found = windows.find(hwnd); found != windows.end() && found->second == this)
            windows.erase(found);
    }
    return hwnd;
}

void CWnd::AttachAndSubclass(HWND hWnd) {
    m_hWnd = hWnd;
    // The map entry comes before PreSubclassWindow and the change of procedure, so that lookups
    // made from either already find this object.
    CurrentThreadState().windows[hWnd] = this;
    PreSubclassWindow();
    const auto previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A window whose class already uses AfxWndProc has nothing older to call. Storing AfxWndProc
    // here would make DefWindowProc call back into WindowProc without end.
    m_pfnSuper = previous == &AfxWndProc ? nullptr : previous;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!::IsWindow(hWnd) || m_hWnd || FromHandlePermanent(hWnd)) return FALSE;
    // AfxWndProc looks the object up in the map of the thread that handles the message, so a
    // window of another thread would not find it.
    if (::GetWindowThreadProcessId(hWnd, nullptr) != ::GetCurrentThreadId()) return FALSE;
    AttachAndSubclass(hWnd);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent) return FALSE;
    const HWND control = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return control ? SubclassWindow(control) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    if (!m_hWnd) return 0;
    // With no saved procedure, AfxWndProc stays in place; once Detach has removed the object it
    // passes messages to ::DefWindowProc.
    if (m_pfnSuper) ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

void CWnd::PreSubclassWindow() {}

// ---- creation ---------------------------------------------------------------------------------

namespace {

LPCTSTR DefaultWindowClass() {
    // The static registers the class at the first use, and later windows share the name.
    static const LPCTSTR name =
        AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(0, IDC_ARROW));
    return name;
}

}  // namespace

// An override can change cs before the window is made, or return FALSE to cancel the creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) cs.lpszClass = DefaultWindowClass();
    return TRUE;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    // WS_CHILD is added whatever the caller passes; a top-level window has to go through CreateEx.
    // The context travels as the creation parameter.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // The rectangle becomes a position and a size: (10, 20, 110, 70) gives x 10, y 20, width 100
    // and height 50. The control id takes the menu argument's place.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : 0,
                    static_cast<HMENU>(nID), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
    if (m_hWnd) return FALSE;
    CREATESTRUCT cs;
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        // Ends the object as a destroyed window would, so one that deletes itself in PostNcDestroy
        // is not leaked. Nothing of it may be used afterwards.
        PostNcDestroy();
        return FALSE;
    }
    auto& state = CurrentThreadState();
    // The previous occupant is kept because this call may run while another creation is still
    // waiting for its hook; it is put back below.
    CWnd* const outer = std::exchange(state.windowInit, this);
    const HWND hwnd =
        ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                         cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // Still ours: the layer refused before making any window (class, parent).
    const bool neverMade = state.windowInit == this;
    state.windowInit = outer;
    // A window that failed in WM_NCCREATE or WM_CREATE has been through WM_NCDESTROY already,
    // and an object that deletes itself there is gone: nothing of it may be touched then. One
    // that never had a window ends the same way, so its creator can rely on either.
    if (neverMade) PostNcDestroy();
    return hwnd != 0;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    const HWND hwnd = m_hWnd;
    // Read before the call, because PostNcDestroy may delete this object during it. When it is
    // true, the test below stops before reading m_hWnd.
    const bool attached = FromHandlePermanent(hwnd) == this;
    const BOOL result = ::DestroyWindow(hwnd);
    // A window attached without subclassing sees no WM_NCDESTROY: forget it here.
    if (!attached && m_hWnd == hwnd) Detach();
    return result;
}

// The last call an object gets for its window. The base does nothing, so an object that should
// free itself must override this.
void CWnd::PostNcDestroy() {}

// ---- the window procedure ---------------------------------------------------------------------

px::mfc::ScopedCurrentMessage::ScopedCurrentMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
    : saved_(CurrentThreadState().lastSentMsg) {
    // Handlers can send messages that are handled before they return. Saving and restoring the
    // slot lets Default still see the outer message after such a nested one.
    MSG& current = CurrentThreadState().lastSentMsg;
    current.hwnd = hWnd;
    current.message = message;
    current.wParam = wParam;
    current.lParam = lParam;
}

px::mfc::ScopedCurrentMessage::~ScopedCurrentMessage() { CurrentThreadState().lastSentMsg = saved_; }

// The scope object is declared first, so the outer message comes back after the clean-up too.
// After WM_NCDESTROY pWnd may point to a deleted object, so it is compared with the map before it
// is used.
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    const px::mfc::ScopedCurrentMessage current(hWnd, nMsg, wParam, lParam);
    const LRESULT result = pWnd->WindowProc(nMsg, wParam, lParam);
    // A handler of WM_NCDESTROY that did not call the base's leaves the object attached.
    if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd) CWndAccess::EndOfWindow(*pWnd);
    return result;
}

LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    // Reached when the window has no object on this thread, for example after UnsubclassWindow on
    // a class that uses AfxWndProc itself.
    if (!wnd) return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
    return AfxCallWndProc(wnd, hWnd, nMsg, wParam, lParam);
}

const MSG* CWnd::GetCurrentMessage() {
    auto& state = CurrentThreadState();
    // The position is filled in on request, as ScopedCurrentMessage does not set it. The pointer
    // leads to the thread's shared slot, whose contents change with the next message.
    state.lastSentMsg.pt = CPoint(static_cast<LPARAM>(::GetMessagePos()));
    return &state.lastSentMsg;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A subclassed control keeps its own behaviour through the saved procedure; other windows get
    // the system default.
    if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Repeats the message as it arrived, so changing a handler's by-value parameters has no effect on
// the default processing. It makes sense only while a message is being handled.
LRESULT CWnd::Default() {
    const MSG& msg = CurrentThreadState().lastSentMsg;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    for (HWND hwnd = pMsg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        if (CWnd* wnd = FromHandlePermanent(hwnd); wnd && wnd->PreTranslateMessage(pMsg)) return TRUE;
        // The test follows the call, so the stop window itself is still asked. With a stop of 0
        // the walk goes on until there is no parent.
        if (hwnd == hWndStop) break;
    }
    return FALSE;
}

BOOL CWnd::PreTranslateInput(LPMSG lpMsg) {
    const bool key = lpMsg->message >= WM_KEYFIRST && lpMsg->message <= WM_KEYLAST;
    const bool mouse = lpMsg->message >= WM_MOUSEFIRST && lpMsg->message <= WM_MOUSELAST;
    // Other messages, such as timers and painting, are not offered to the dialog keyboard
    // handling.
    return (key || mouse) && IsDialogMessage(lpMsg);
}

// ---- dispatch ---------------------------------------------------------------------------------

namespace {

// The control a message to its parent is about, for the messages that are reflected.
HWND ReflectionTarget(HWND self, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND child = 0;
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        child = static_cast<HWND>(lParam);
    } else if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // For a menu, hwndItem holds a menu handle, which must not be looked up as a window.
        if (item && item->CtlType != ODT_MENU) child = item->hwndItem;
    } else if (message == WM_PARENTNOTIFY) {
        // For the other events of WM_PARENTNOTIFY, such as mouse clicks, lParam holds coordinates
        // and not a handle.
        if (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY) child = static_cast<HWND>(lParam);
    }
    // A dialog box gets WM_CTLCOLORDLG with its own handle, and must not reflect the message to
    // itself.
    return child == self ? 0 : child;
}

}  // namespace

BOOL CWnd::ReflectToChild(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    CWnd* child = FromHandlePermanent(hWndChild);
    if (!child) return FALSE;
    LRESULT result = 0;
    // When the child declines, pResult stays untouched and the parent goes on to handle the
    // message itself.
    if (!child->OnChildNotify(message, wParam, lParam, &result)) return FALSE;
    if (pResult) *pResult = result;
    return TRUE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    EntryKind kind;
    // Stays 0 for the kinds without a notification code, so their map entries must carry 0 as
    // well.
    UINT code = 0;
    if (message == WM_COMMAND) {
        kind = EntryKind::kReflectCommand;
        // The high word is the notification: wParam 0x03000064 gives code 0x0300, sent by control
        // 100.
        code = HIWORD(wParam);
    } else if (message == WM_NOTIFY) {
        kind = EntryKind::kReflectNotify;
        // Notification codes are often negative; the low word makes -2 into 0xFFFE, and the map
        // entry must hold that form to match.
        code = LOWORD(reinterpret_cast<const NMHDR*>(lParam)->code);
    } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        kind = EntryKind::kReflectCtlColor;
    } else if (message == WM_DRAWITEM) {
        kind = EntryKind::kReflectDrawItem;
    } else if (message == WM_PARENTNOTIFY) {
        kind = EntryKind::kReflectParentNotify;
    } else {
        return FALSE;
    }
    const AFX_MSGMAP_ENTRY* entry = px::mfc::MapAccess::Find(
        this, [&](const AFX_MSGMAP_ENTRY& e) { return e.kind == kind && e.nCode == code; });
    if (!entry) return FALSE;
    px::mfc::MessageCall call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    if (!entry->pfn(this, call)) return FALSE;
    if (pResult) *pResult = call.result;
    return TRUE;
}

namespace {

// What an update handler says about a command arriving from a menu or an accelerator.
class EnabledCheck : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        enabled = bOn;
        m_bEnableChanged = TRUE;
    }
    // There is no menu item or control behind this query, so these changes are dropped.
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}
    // Starts as TRUE, so a command without an update handler is let through.
    BOOL enabled = TRUE;
};

}  // namespace

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const auto control = static_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (!control) {
        if (id == 0) return FALSE;
        // A command its update handler disables is dropped (an accelerator of a grey item).
        EnabledCheck check;
        check.m_nID = id;
        OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &check, nullptr);
        if (!check.enabled) return TRUE;
        // A menu gives 0 in the high word and an accelerator 1; both become the same command code
        // for the message map.
        code = CN_COMMAND;
    } else {
        if (CurrentThreadState().lockoutNotifyWindow == m_hWnd) return TRUE;  // UpdateData is running
        // Comes before the test for id 0, so a control without an id still gets its own
        // notifications.
        if (ReflectToChild(control, WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
        if (id == 0) return FALSE;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header || !header->hwndFrom) return FALSE;
    if (ReflectToChild(header->hwndFrom, WM_NOTIFY, wParam, lParam, pResult)) return TRUE;
    AFX_NOTIFY notify;
    // The handler writes its result through this pointer, straight into the caller's variable.
    notify.pResult = pResult;
    notify.pNMHDR = header;
    // The code and WM_NOTIFY are packed into one number, which keeps notifications apart from
    // WM_COMMAND codes: -2 becomes 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(header->idFrom), static_cast<int>(MAKELONG(header->code, WM_NOTIFY)),
                    &notify, nullptr);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT result = 0;
    if (message == WM_COMMAND) {
        // Commands and notifications leave through their own virtual functions and never reach the
        // map search below.
        if (!OnCommand(wParam, lParam)) return FALSE;
        *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        if (!OnNotify(wParam, lParam, &result)) return FALSE;
        *pResult = result;
        return TRUE;
    }
    if (const HWND child = ReflectionTarget(m_hWnd, message, wParam, lParam);
        child && ReflectToChild(child, message, wParam, lParam, pResult))
        return TRUE;
    if (message == WM_SETCURSOR) {
        // The wait cursor stays while the application holds it.
        if (CWinApp* app = AfxGetApp(); app && app->WaitCursorCount() > 0) {
            app->DoWaitCursor(0);
            *pResult = TRUE;
            return TRUE;
        }
    }
    const bool ctlColor = message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
    const AFX_MSGMAP_ENTRY* entry = px::mfc::MapAccess::Find(this, [&](const AFX_MSGMAP_ENTRY& e) {
        switch (e.kind) {
            case EntryKind::kMessage: return e.nMessage == message;
            // A registered message gets its number at run time, so the entry points to the
            // variable. The test against 0 keeps a variable not yet set from matching WM_NULL.
            case EntryKind::kRegisteredMessage: return *e.pnRegistered == message && message != 0;
            // One entry serves the whole range of colour messages; the exact one is passed on in
            // call.message.
            case EntryKind::kCtlColor: return ctlColor;
            default: return false;
        }
    });
    if (!entry) return FALSE;
    px::mfc::MessageCall call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    // A handler can still decline, and the message then gets its default processing; no second
    // entry is tried.
    if (!entry->pfn(this, call)) return FALSE;
    *pResult = call.result;
    return TRUE;
}

// ---- the end of a window ------------------------------------------------------------------------

void CWnd::OnNcDestroy() {
    // Default needs the handle and the saved procedure, both of which EndOfWindow clears.
    // EndOfWindow must stay last, as the object may be gone when it returns.
    Default();
    EndOfWindow();
}

void CWnd::EndOfWindow() {
    // Losing the thread's main window posts the quit message that ends CWinThread::Run.
    if (CWinThread* thread = AfxGetThread(); thread && thread->m_pMainWnd == this) {
        thread->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    // If other code has subclassed the window since, its procedure is on top and must not be
    // overwritten.
    if (m_pfnSuper && reinterpret_cast<WNDPROC>(::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC)) == &AfxWndProc)
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    // Detaching first leaves m_hWnd at 0, so an object that deletes itself in PostNcDestroy does
    // not destroy the window again from its destructor.
    Detach();
    PostNcDestroy();
}

// The base map has these three entries alone. The other On... handlers run when a derived class
// lists them in its own map.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
END_MESSAGE_MAP()
