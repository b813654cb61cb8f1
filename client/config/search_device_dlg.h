// The LAN search dialog (dialog 300): finds cameras through the library's LAN discovery, one
// row per answering device keyed by its MAC address, drops devices silent for a whole search
// round, and hands the checked ones to the device registry, which makes each a camera named by
// its P2P ID. Button 1 (and Enter) runs another round; Esc and the close box end it.
//
// The discovery callback runs on the library's thread and only posts a copy of the reply to
// the window; discovery stops when the window goes, before the copies still queued are freed.
#pragma once

#include <cstdint>
#include <memory>

#include "Pallox.h"
#include "afxwin.h"
#include "list_ctrl_ex.h"
#include "search_reply.h"

class CDeviceRegistry;

// A reply for the dialog: lParam is a heap copy of its text (new char[]), which the window frees.
constexpr UINT WM_SEARCH_RESULT = WM_USER + 207;

class CSearchDeviceDlg : public CDialog {
public:
    // registry: the main window's, which takes the added devices; null: Add adds nothing.
    explicit CSearchDeviceDlg(CDeviceRegistry* registry, CWnd* pParent = nullptr);
    ~CSearchDeviceDlg() override;

    // The DiscoverCallback: userValue is the dialog's window. A null text (the idle tick) does
    // nothing; else a copy goes to the window, freed at once when the post fails.
    static void SearchResultCallback(NET_SEARCH search, int zero, const char* text, uintptr_t userValue);

    // The row's reply, null for a row without one.
    const SearchResultEntry* EntryOf(int row) const;

    CListCtrlEx m_list;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Button 1 runs a search round and keeps the dialog open.
    void OnOK() override;
    afx_msg void OnAdd();
    afx_msg LRESULT OnSearchResult(WPARAM wParam, LPARAM lParam);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void InitColumns();
    // Drops the rows silent since the last round began, marks the others, and probes again.
    void StartSearchRound();
    void DeleteRow(int row);
    void DeleteAllRows();
    // Ends discovery (waiting for its thread) and frees the replies still queued for the window.
    void StopDiscovery();
    void ShowEntry(int row, const SearchResultEntry& entry);

    CDeviceRegistry* registry_;
    NET_SEARCH search_ = nullptr;
};
