// Window subclassing for objects that are not windows: a CSubclassWnd sees every message of a
// window that belongs to someone else before that window does, and passes on what it does not
// keep. Any number of hooks may sit on one window; they form a chain, newest first, served by
// one shared window procedure installed with the first hook and removed with the last.
#pragma once

#include "afxwin.h"

class CSubclassWnd : public CObject {
    DECLARE_DYNAMIC(CSubclassWnd)

public:
    CSubclassWnd() = default;
    ~CSubclassWnd() override;
    CSubclassWnd(const CSubclassWnd&) = delete;
    CSubclassWnd& operator=(const CSubclassWnd&) = delete;

    // Hooks hWnd (a hook that is attached must be unhooked first); NULL unhooks. Always TRUE.
    BOOL AttachToWindow(HWND hWnd);
    // Handles a message of the hooked window; this base passes it to the next hook, or to the
    // window's own procedure after the oldest.
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);

    HWND m_hWnd = 0;
    WNDPROC m_pOldWndProc = nullptr;  // the window's procedure before its first hook
    CSubclassWnd* m_pNext = nullptr;  // the hook installed before this one

private:
    friend class CSubclassWndMap;
};

// The process-wide map from a hooked window to the newest hook on it (the head of its chain).
// UI thread only.
class CSubclassWndMap : public CMapPtrToPtr {
    DECLARE_DYNAMIC(CSubclassWndMap)

public:
    static CSubclassWndMap& Instance();

    // The newest hook on hWnd, NULL when it has none.
    CSubclassWnd* Head(HWND hWnd) const;
    void SetHead(HWND hWnd, CSubclassWnd* pSubclassWnd);
    // Takes a hook out of its window's chain; the last one gives the window its procedure back.
    void Unhook(CSubclassWnd* pSubclassWnd);

private:
    CSubclassWndMap() : CMapPtrToPtr(10) {}
};
