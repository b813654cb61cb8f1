/*
 * Routes the messages of a hooked window through a chain of hook objects before the window's own
 * procedure gets them. The first hook puts HookWndProc in place of that procedure; HookWndProc
 * looks up the chain's head in the shared map and calls its WindowProc. The base WindowProc hands
 * a message on along m_pNext, and the oldest hook calls the saved procedure, of which every
 * attached hook keeps a copy. WM_NCDESTROY skips the hooks' WindowProc and takes the chain apart.
 */
#include "subclass_wnd.h"

#include <cstdint>

IMPLEMENT_DYNAMIC(CSubclassWnd, CObject)
IMPLEMENT_DYNAMIC(CSubclassWndMap, CMapPtrToPtr)

namespace {

void* KeyOf(HWND hWnd) { return reinterpret_cast<void*>(static_cast<uintptr_t>(hWnd)); }

// The window procedure of every hooked window: the chain's head first, with the message
// reported by GetCurrentMessage while the hooks run.
LRESULT HookWndProc(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp) {
    const px::mfc::ScopedCurrentMessage current(hWnd, msg, wp, lp);
    CSubclassWndMap& map = CSubclassWndMap::Instance();
    CSubclassWnd* head = map.Head(hWnd);
    if (!head) return ::DefWindowProc(hWnd, msg, wp, lp);
    if (msg != WM_NCDESTROY) return head->WindowProc(msg, wp, lp);
    // The hooks leave before the window's own procedure sees its last message.
    const WNDPROC own = head->m_pOldWndProc;
    while (CSubclassWnd* hook = map.Head(hWnd)) hook->AttachToWindow(0);
    return ::CallWindowProc(own, hWnd, msg, wp, lp);
}

}  // namespace

CSubclassWnd::~CSubclassWnd() {
    if (m_hWnd) CSubclassWndMap::Instance().Unhook(this);
    m_hWnd = 0;
    m_pOldWndProc = nullptr;
}

BOOL CSubclassWnd::AttachToWindow(HWND hWnd) {
    CSubclassWndMap& map = CSubclassWndMap::Instance();
    if (hWnd) {
        m_pNext = map.Head(hWnd);
        map.SetHead(hWnd, this);
        if (m_pNext) {
            // Copied from the next hook, not read from the window, whose procedure is already
            // HookWndProc; calling that from the oldest hook would never end.
            m_pOldWndProc = m_pNext->m_pOldWndProc;
        } else {
            m_pOldWndProc = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HookWndProc)));
        }
    } else if (m_hWnd) {
        // Unhook finds the chain by m_hWnd, so it has to run before the handle is overwritten
        // below.
        map.Unhook(this);
        m_pOldWndProc = nullptr;
    }
    m_hWnd = hWnd;
    return TRUE;
}

LRESULT CSubclassWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (m_pNext) return m_pNext->WindowProc(msg, wp, lp);
    return ::CallWindowProc(m_pOldWndProc, m_hWnd, msg, wp, lp);
}

CSubclassWndMap& CSubclassWndMap::Instance() {
    static CSubclassWndMap map;
    return map;
}

CSubclassWnd* CSubclassWndMap::Head(HWND hWnd) const {
    void* head = nullptr;
    return Lookup(KeyOf(hWnd), head) ? static_cast<CSubclassWnd*>(head) : nullptr;
}

void CSubclassWndMap::SetHead(HWND hWnd, CSubclassWnd* pSubclassWnd) { SetAt(KeyOf(hWnd), pSubclassWnd); }

void CSubclassWndMap::Unhook(CSubclassWnd* pSubclassWnd) {
    const HWND hWnd = pSubclassWnd->m_hWnd;
    CSubclassWnd* head = Head(hWnd);
    if (head == pSubclassWnd) {
        if (pSubclassWnd->m_pNext) {
            SetHead(hWnd, pSubclassWnd->m_pNext);
        } else {
            RemoveKey(KeyOf(hWnd));
            ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pSubclassWnd->m_pOldWndProc));
        }
    } else {
        for (CSubclassWnd* hook = head; hook; hook = hook->m_pNext)
            if (hook->m_pNext == pSubclassWnd) {
                // A hook that is not the newest leaves by one changed link; the map entry and the
                // window's procedure stay as they are.
                hook->m_pNext = pSubclassWnd->m_pNext;
                break;
            }
    }
    pSubclassWnd->m_pNext = nullptr;
}
