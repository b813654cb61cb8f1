/*
 * Finds the message map entry for a command, a notification or an update request and runs it or
 * merely reports it. OnCmdMsg returns FALSE when no entry matches, or when the handler declines,
 * so that a caller can try another target. The wait cursor calls go to the application object and
 * do nothing without one.
 */
#include "afx_app.h"
#include "afx_cmdui.h"
#include "afx_msgmap.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {AFX_MSGMAP_ENTRY{}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    using px::mfc::EntryKind;
    const bool update = nCode == CN_UPDATE_COMMAND_UI;
    // Notifications carry WM_NOTIFY in the high word; commands and control notifications none.
    const UINT message = update ? 0 : HIWORD(static_cast<UINT>(nCode));
    // A negative code such as NM_CLICK (-2) arrives here as 0xFFFE, so an entry's nCode must hold
    // that 16-bit form to match.
    const UINT code = update ? 0 : LOWORD(static_cast<UINT>(nCode));
    const AFX_MSGMAP_ENTRY* entry = px::mfc::MapAccess::Find(this, [&](const AFX_MSGMAP_ENTRY& e) {
        if (nID < e.nID || nID > e.nLastID) return false;
        if (update) return e.kind == EntryKind::kUpdateCommandUI;
        if (message == WM_NOTIFY) return e.kind == EntryKind::kNotify && e.nCode == code;
        return message == 0 && e.kind == EntryKind::kCommand && e.nCode == code;
    });
    if (!entry) return FALSE;
    // A caller passing pHandlerInfo only asks who would handle the command; the handler does not
    // run.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pEntry = entry;
        return TRUE;
    }
    px::mfc::MessageCall call;
    call.commandId = nID;
    call.extra = pExtra;
    if (update) {
        auto* cmdUI = static_cast<CCmdUI*>(pExtra);
        // Cleared first, so the result is FALSE only if this handler itself calls ContinueRouting.
        cmdUI->m_bContinueRouting = FALSE;
        entry->pfn(this, call);
        return !cmdUI->m_bContinueRouting;
    }
    return entry->pfn(this, call);
}

void CCmdTarget::BeginWaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
}
