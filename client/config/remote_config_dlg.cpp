/*
 * Hosts the configuration pages and carries their commands to the camera and back. QueueCommand
 * gives a request to the worker and records its page, generation and handler in pending_ under the
 * returned number. The worker's message brings OnCommandDone, which calls the handler unless the
 * page has moved on since. Whenever pending_ changes while the dialog runs, UpdateWaiting works
 * out again which pages and buttons are disabled. The worker lives from OnInitDialog to OnDestroy,
 * so commands can be queued only between the two.
 */
#include "remote_config_dlg.h"

#include <array>
#include <utility>

#include "common/language.h"
#include "log.h"
#include "ostrel_resource.h"

namespace {

// The worker's results: wParam the request number.
constexpr UINT WM_CONFIG_COMMAND_DONE = WM_APP + 0x351;

constexpr int kTabWindowId = 20000;
constexpr int kStripHeight = 21;
constexpr int kButtonRowHeight = 50;
// An index into kTabs, so it must follow the device status entry when tabs are moved.
constexpr int kStatusTab = 7;
constexpr std::array<int, 3> kPageButtons = {IDOK, IDC_REMOTE_ADD, IDC_REMOTE_DELETE};

struct TabEntry {
    UINT templateId;
    UINT caption;
};
// Must keep the order of the array in PageOfTab: OnInitDialog pairs template and page by index
// alone.
constexpr std::array<TabEntry, 9> kTabs = {{
    {IDD_WIFI_CONFIG, IDS_TAB_WIFI},
    {IDD_ALARM_CONFIG, IDS_TAB_ALARM},
    {IDD_RECORD_CONFIG, IDS_TAB_RECORD},
    {IDD_AUDIO_CONFIG, IDS_TAB_AUDIO},
    {IDD_TF_MANAGE, IDS_TAB_TF_CARD},
    {IDD_TIME_ZONE_CONFIG, IDS_TAB_TIME_ZONE},
    {IDD_ACCOUNT_CONFIG, IDS_TAB_ACCOUNTS},
    {IDD_DEVICE_STATUS, IDS_TAB_DEVICE_STATUS},
    {IDD_VIDEO_MODE_CONFIG, IDS_TAB_VIDEO_MODE},
}};

}  // namespace

CRemoteConfigDlg::CRemoteConfigDlg(CIDevice* device, CWnd* /*pParent*/)
    : CDialog(IDD_REMOTE_CONFIG),
      m_wifiPane(*this),
      m_alarmPane(*this),
      m_recordPane(*this),
      m_audioPane(*this),
      m_tfPane(*this),
      m_timeZonePane(*this),
      m_accountPane(*this),
      m_statusPane(*this),
      m_videoModePane(*this),
      device_(device) {}

CRemoteConfigDlg::~CRemoteConfigDlg() = default;

BEGIN_MESSAGE_MAP(CRemoteConfigDlg, CDialog)
ON_WM_SIZE()
ON_WM_SETCURSOR()
ON_WM_DESTROY()
ON_BN_CLICKED(IDOK, &CRemoteConfigDlg::OnBnClickedOk)
ON_BN_CLICKED(IDC_REMOTE_ADD, &CRemoteConfigDlg::OnBnClickedAdd)
ON_BN_CLICKED(IDC_REMOTE_DELETE, &CRemoteConfigDlg::OnBnClickedDelete)
ON_MESSAGE(WM_CONFIG_COMMAND_DONE, &CRemoteConfigDlg::OnCommandDone)
END_MESSAGE_MAP()

CConfigPane* CRemoteConfigDlg::PageOfTab(int index) {
    const std::array<CConfigPane*, 9> pages = {&m_wifiPane,    &m_alarmPane,  &m_recordPane,
                                               &m_audioPane,   &m_tfPane,     &m_timeZonePane,
                                               &m_accountPane, &m_statusPane, &m_videoModePane};
    // The null past the end also stops the page loop in UpdateWaiting.
    return index >= 0 && index < static_cast<int>(pages.size()) ? pages[index] : nullptr;
}

void CRemoteConfigDlg::WaitForCommands() {
    if (worker_) worker_->WaitIdle();
}

BOOL CRemoteConfigDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_REMOTE_CONFIG);
    // Needs the window handle for its messages, and must exist before the first Load below queues
    // a command.
    worker_ = std::make_unique<ConfigWorker>(m_hWnd, WM_CONFIG_COMMAND_DONE);

    m_tabs.m_bStripButtons = FALSE;
    m_tabs.m_nStripHeight = kStripHeight;
    m_tabs.Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), this, kTabWindowId);
    // The pages sit in the tab window: Tab and the arrows go through it into the visible page and
    // on to the dialog's buttons, instead of circling inside the page.
    m_tabs.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    for (int tab = 0; tab < static_cast<int>(kTabs.size()); ++tab) {
        CConfigPane* page = PageOfTab(tab);
        page->Create(kTabs[tab].templateId, this);
        page->SetParent(&m_tabs);
        m_tabs.AddTab(page, LoadLangString(kTabs[tab].caption), -1, tab);
    }
    m_tabs.SelectTab(kStatusTab);
    GetDlgItem(IDC_REMOTE_ADD)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_REMOTE_DELETE)->ShowWindow(SW_HIDE);
    m_statusPane.SetDevice(device_);
    m_statusPane.Load();
    // The tab window was created with an empty rectangle and gets its size here.
    LayoutTabs();
    EnableHostButton(IDOK, false);
    return TRUE;
}

LRESULT CRemoteConfigDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The message is still passed on to the base class afterwards; lParam is the index of the
    // newly chosen tab.
    if (message == WM_TAB_SELCHANGE) OnTabSelected(static_cast<int>(lParam));
    return CDialog::WindowProc(message, wParam, lParam);
}

void CRemoteConfigDlg::OnTabSelected(int index) {
    // Relies on GetCurSel still naming the tab being left. MoveOn comes before the sweep, which
    // drops the entries whose generation no longer matches their page.
    if (CConfigPane* previous = PageOfTab(m_tabs.GetCurSel())) previous->MoveOn();
    // Nothing is cancelled in the worker here: a result that arrives later finds no entry, and
    // OnCommandDone ignores it.
    std::erase_if(pending_, [](const auto& entry) {
        return entry.second.generation != entry.second.page->Generation();
    });
    UpdateWaiting();

    CConfigPane* page = PageOfTab(index);
    if (page) {
        page->SetDevice(device_);
        page->Load();
    }
    const bool accounts = page == &m_accountPane;
    GetDlgItem(IDOK)->SetWindowText(LoadLangString(accounts ? IDS_LOG_MODIFY : IDS_OK));
    GetDlgItem(IDC_REMOTE_DELETE)->ShowWindow(accounts ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_REMOTE_ADD)->ShowWindow(accounts ? SW_SHOW : SW_HIDE);
}

void CRemoteConfigDlg::OnBnClickedOk() {
    // Enter arrives through OnOK even while the button is disabled, so its state is checked here.
    if (!GetDlgItem(IDOK)->IsWindowEnabled()) return;
    if (CConfigPane* page = PageOfTab(m_tabs.GetCurSel())) page->Save();
}

// Enter reaches the dialog as IDOK: it writes as the button does, never ends the dialog.
void CRemoteConfigDlg::OnOK() { OnBnClickedOk(); }

void CRemoteConfigDlg::OnCancel() { EndDialog(IDCANCEL); }

void CRemoteConfigDlg::OnBnClickedAdd() {
    if (PageOfTab(m_tabs.GetCurSel()) == &m_accountPane) m_accountPane.AddUser();
}

void CRemoteConfigDlg::OnBnClickedDelete() {
    if (PageOfTab(m_tabs.GetCurSel()) == &m_accountPane) m_accountPane.DeleteUser();
}

void CRemoteConfigDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // WM_SIZE can arrive before OnInitDialog has created the tab window.
    if (m_tabs.m_hWnd) LayoutTabs();
}

void CRemoteConfigDlg::LayoutTabs() {
    CRect client;
    GetClientRect(&client);
    // The bottom 50 pixels stay free for the buttons: a client area 400 high leaves 350 for the
    // tabs.
    m_tabs.SetWindowPos(nullptr, client.left, client.top, client.Width(), client.Height() - kButtonRowHeight,
                        SWP_NOZORDER | SWP_NOREDRAW);
}

BOOL CRemoteConfigDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (Waiting()) {
        ::SetCursor(::LoadCursor(0, IDC_WAIT));
        // TRUE ends the handling of the message, so the wait cursor is not replaced by the default
        // one.
        return TRUE;
    }
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CRemoteConfigDlg::QueueCommand(CConfigPane& page, ConfigCommandKind kind, const ConfigTarget& target,
                                    const ConfigRequest& request, ConfigReplyHandler handler) {
    const int number = worker_->Queue({target, request.Print(), ReplySizeOf(request.Command())});
    // Storing the entry after queueing is early enough: completion comes as a message to this
    // thread, which handles it after this function has returned. The generation is the page's at
    // this moment, for the comparison on arrival.
    pending_[number] = {&page, page.Generation(), kind, request.Command(), std::move(handler)};
    UpdateWaiting();
}

LRESULT CRemoteConfigDlg::OnCommandDone(WPARAM wParam, LPARAM /*lParam*/) {
    const int number = static_cast<int>(wParam);
    const std::optional<ConfigResult> result = worker_ ? worker_->Take(number) : std::nullopt;
    const auto found = pending_.find(number);
    if (!result || found == pending_.end()) return 0;
    // Taken out before the handler runs, because the handler may queue another command and so
    // change pending_.
    Pending pending = std::move(found->second);
    pending_.erase(found);
    UpdateWaiting();
    // Covers a page that has moved on without a tab change having swept its entries.
    if (pending.generation != pending.page->Generation()) return 0;

    // Without an answer the handler still runs, with an empty reply, so the page learns of the
    // failure.
    const ConfigReply reply =
        result->sent ? ConfigReply(result->reply.data(), result->reply.size()) : ConfigReply();
    if (!reply.Succeeded())
        Log("remote configuration: command %d failed (%s, result %d)", pending.command,
            result->sent ? "answered" : "no answer", reply.GetInt("result"));
    pending.handler(reply);
    return 0;
}

// Derives the state from pending_ alone: a read disables its own page, while a write of whichever
// page holds the tabs and the three buttons.
void CRemoteConfigDlg::UpdateWaiting() {
    bool writing = false;
    for (int tab = 0; CConfigPane* page = PageOfTab(tab); ++tab) {
        bool reading = false;
        for (const auto& [number, pending] : pending_) {
            if (pending.kind == ConfigCommandKind::kWrite) writing = true;
            if (pending.page == page && pending.kind == ConfigCommandKind::kRead) reading = true;
        }
        if (page->m_hWnd) page->EnableWindow(!reading);
    }
    // heldButtons_ also tells that a write is already being waited for. Without that test a second
    // call would save the disabled states as the ones to restore.
    if (writing && !heldButtons_) {
        heldButtons_.emplace();
        for (const int id : kPageButtons) {
            (*heldButtons_)[id] = GetDlgItem(id)->IsWindowEnabled();
            GetDlgItem(id)->EnableWindow(FALSE);
        }
        m_tabs.EnableWindow(FALSE);
    } else if (!writing && heldButtons_) {
        // Emptied before the buttons are restored, so EnableHostButton acts on the buttons
        // directly again from here on.
        const std::map<int, bool> held = std::move(*heldButtons_);
        heldButtons_.reset();
        for (const auto& [id, enabled] : held) GetDlgItem(id)->EnableWindow(enabled);
        m_tabs.EnableWindow(TRUE);
    }
}

// During a write the wish is only noted and takes effect when the write ends: a page that enables
// OK meanwhile finds it enabled afterwards, even if it was disabled before.
void CRemoteConfigDlg::EnableHostButton(int id, bool enable) {
    if (heldButtons_)
        (*heldButtons_)[id] = enable;
    else if (CWnd* button = GetDlgItem(id))
        button->EnableWindow(enable);
}

// Posted and not sent, so a page can call this from its reply handler and return before the dialog
// closes.
void CRemoteConfigDlg::CloseHost() { PostMessage(WM_CLOSE); }

void CRemoteConfigDlg::OnDestroy() {
    // The worker goes first, while the window it reports to still exists; then the handlers are
    // dropped without being called.
    worker_.reset();
    pending_.clear();
    heldButtons_.reset();
    CDialog::OnDestroy();
}
