/*
 * Shows the devices that answer a network search and passes the checked ones to the registry.
 * Replies arrive on another thread, travel to the window as posted heap copies, and are parsed
 * there into entries that the list rows own through their m_dwData. Each round first deletes
 * entries still marked stale from the round before, then marks the rest, and a new reply replaces
 * the marked entry. Discovery has to stop before the queue and the rows are cleared for good.
 */
#include "search_device_dlg.h"

#include <cstring>
#include <string>

#include "codepage.h"
#include "common/language.h"
#include "core/device_registry.h"
#include "ostrel_resource.h"

namespace {

struct Column {
    UINT title;
    int width;
};
// Column 6 (version) stays empty: replies carry no version.
constexpr Column kColumns[] = {
    {IDS_SEARCH_COLUMN_ADDRESS, 140}, {IDS_HTTP_PORT, 80},          {IDS_SEARCH_COLUMN_MODEL, 140},
    {IDS_SEARCH_COLUMN_SERIAL, 140},  {IDS_SEARCH_COLUMN_MAC, 140}, {IDS_SEARCH_COLUMN_ID, 160},
    {IDS_SEARCH_COLUMN_VERSION, 100},
};

// A reply text in the system code page as a cell text; empty when it is longer than `limit`
// characters (a cell shows a whole value or none).
CString CellText(const std::string& text, int limit) {
    if (text.empty()) return CString();
    // The first call only measures. The limit counts characters, not bytes, so 40 bytes of
    // double-byte text come to 20 characters and pass a limit of 32.
    const int length =
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0 || length > limit) return CString();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return CString(wide.c_str());
}

}  // namespace

CSearchDeviceDlg::CSearchDeviceDlg(CDeviceRegistry* registry, CWnd* pParent)
    : CDialog(IDD_SEARCH_DEVICE, pParent), registry_(registry) {}

CSearchDeviceDlg::~CSearchDeviceDlg() { StopDiscovery(); }

BEGIN_MESSAGE_MAP(CSearchDeviceDlg, CDialog)
ON_BN_CLICKED(IDC_SEARCH_ADD, &CSearchDeviceDlg::OnAdd)
ON_MESSAGE(WM_SEARCH_RESULT, &CSearchDeviceDlg::OnSearchResult)
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CSearchDeviceDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEARCH_LIST, m_list);
}

BOOL CSearchDeviceDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_SEARCH_DEVICE);
    InitColumns();
    StartSearchRound();
    return TRUE;
}

void CSearchDeviceDlg::InitColumns() {
    // Comes before the columns, because the first title is padded only if the check box exists.
    m_list.CreateHeaderCheckBox();
    for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column) {
        CString title = LoadLangString(kColumns[column].title);
        // Room for the header's check-all box.
        if (column == 0 && m_list.m_chkAll.GetSafeHwnd()) title = L"     " + title;
        m_list.InsertColumn(column, title, LVCFMT_LEFT, kColumns[column].width);
    }
}

void CSearchDeviceDlg::OnOK() { StartSearchRound(); }

void CSearchDeviceDlg::StartSearchRound() {
    // Goes from the last row up, so that a deletion does not shift rows still to be looked at. A
    // device that answers in round 1 and then falls silent is marked when round 2 starts and
    // removed when round 3 starts.
    for (int row = m_list.GetItemCount() - 1; row >= 0; --row) {
        const SearchResultEntry* entry = EntryOf(row);
        if (entry && entry->stale) DeleteRow(row);
    }
    for (int row = 0, rows = m_list.GetItemCount(); row < rows; ++row)
        if (CListCtrlEx::CSortItem* item = m_list.GetSortItem(row))
            if (auto* entry = reinterpret_cast<SearchResultEntry*>(item->m_dwData)) entry->stale = 1;
    // One discovery handle serves all rounds. If starting it failed, search_ is still null and the
    // next round tries again.
    if (!search_)
        search_ = NET_Client_StartDiscover(static_cast<uintptr_t>(m_hWnd), 0, &SearchResultCallback);
    else
        NET_Client_ContinueDiscover(search_);
}

void CSearchDeviceDlg::SearchResultCallback(NET_SEARCH, int, const char* text, uintptr_t userValue) {
    if (!text) return;
    const size_t length = std::strlen(text);
    // The text is copied because PostMessage returns before the window has handled the message.
    // Once the post succeeds, the copy belongs to the window.
    auto* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    if (!::PostMessage(static_cast<HWND>(userValue), WM_SEARCH_RESULT, 0, reinterpret_cast<LPARAM>(copy)))
        delete[] copy;
}

LRESULT CSearchDeviceDlg::OnSearchResult(WPARAM, LPARAM lParam) {
    // Takes over the copy made in the callback, so it is freed on every way out.
    const std::unique_ptr<const char[]> text(reinterpret_cast<const char*>(lParam));
    auto entry = std::make_unique<SearchResultEntry>(ParseSearchReply(text.get()));

    m_list.SetRedraw(FALSE);
    int row = -1;
    for (int candidate = 0, rows = m_list.GetItemCount(); candidate < rows; ++candidate) {
        const SearchResultEntry* old = EntryOf(candidate);
        if (old && old->macAddress == entry->macAddress) {
            row = candidate;
            break;
        }
    }
    const CString address = CellText(entry->ipAddress, 128);
    if (row < 0) {
        row = m_list.InsertSortItem(m_list.GetItemCount(), address);
    } else {
        delete EntryOf(row);
        // Keeps the row from pointing at the freed entry until the new one is stored.
        m_list.GetSortItem(row)->m_dwData = 0;
        m_list.SetItemText(row, 0, address);
    }
    if (row >= 0) {
        ShowEntry(row, *entry);
        // The row takes ownership only here, after ShowEntry has read the entry. If no row could
        // be inserted, the unique_ptr frees it.
        m_list.GetSortItem(row)->m_dwData = reinterpret_cast<DWORD_PTR>(entry.release());
    }
    m_list.SetRedraw(TRUE);
    return 0;
}

// These column numbers follow the order of kColumns, so both must change together. Column 0, the
// address, is set by the caller.
void CSearchDeviceDlg::ShowEntry(int row, const SearchResultEntry& entry) {
    m_list.SetItemText(row, 1, CellText(entry.videoPortText, 128));
    m_list.SetItemText(row, 2, CellText(entry.deviceType, 32));
    m_list.SetItemText(row, 3, CellText(entry.serialNumber, 32));
    m_list.SetItemText(row, 4, CellText(entry.macAddress, 32));
    m_list.SetItemText(row, 5, CellText(entry.p2pId, 128));
}

const SearchResultEntry* CSearchDeviceDlg::EntryOf(int row) const {
    const CListCtrlEx::CSortItem* item = m_list.GetSortItem(row);
    return item ? reinterpret_cast<const SearchResultEntry*>(item->m_dwData) : nullptr;
}

void CSearchDeviceDlg::OnAdd() {
    if (!registry_) return;
    for (int row = 0, rows = m_list.GetItemCount(); row < rows; ++row) {
        const SearchResultEntry* entry = EntryOf(row);
        if (entry && m_list.GetCheck(row)) registry_->AddSearchedDevice(SearchedRecordOf(*entry));
    }
}

// The entry is freed first, since it can no longer be reached once the row is gone. A row without
// an entry is fine, as deleting null does nothing.
void CSearchDeviceDlg::DeleteRow(int row) {
    delete EntryOf(row);
    m_list.DeleteItem(row);
}

void CSearchDeviceDlg::DeleteAllRows() {
    for (int row = m_list.GetItemCount() - 1; row >= 0; --row) DeleteRow(row);
}

void CSearchDeviceDlg::OnClose() {
    DeleteAllRows();
    CDialog::OnClose();
}

// The list control still exists at this point, so its rows can be read and their entries freed.
// After OnClose this pass finds just what arrived since.
void CSearchDeviceDlg::OnDestroy() {
    StopDiscovery();
    DeleteAllRows();
    CDialog::OnDestroy();
}

// Runs from OnDestroy and again from the destructor, where the cleared handle and the missing
// window make it do nothing.
void CSearchDeviceDlg::StopDiscovery() {
    if (search_) NET_Client_StopDiscover(search_);
    search_ = nullptr;
    if (!m_hWnd) return;
    MSG queued;
    // If discovery were still running, it could post another copy after this loop had emptied the
    // queue, and nothing would free it.
    while (::PeekMessage(&queued, m_hWnd, WM_SEARCH_RESULT, WM_SEARCH_RESULT, PM_REMOVE))
        delete[] reinterpret_cast<char*>(queued.lParam);
}
