/*
 * Runs the query panel: cameras to check, a calendar of the days with records, and the search.
 * Checking a camera starts a worker that asks the device for its days; the answer returns as a
 * message and is matched by daysSerial_, so only the latest question marks the calendar. Picking a
 * day or pressing the button collects the checked cameras and passes them to the view, which does
 * the searching. cameras_ is the panel's own copy of the application's list, and the tree's node
 * ids lead back into it. The rest keeps the panel scrollable when its bar is lower than its
 * content.
 */
#include "query_rec_file_dlg.h"

#include <algorithm>
#include <cwchar>

#include "Pallox.h"
#include "brindle_resource.h"
#include "channel_form.h"
#include "common/helpers.h"
#include "common/language.h"
#include "common/record_queries.h"
#include "playback_messages.h"
#include "playback_state.h"
#include "player_app.h"
#include "player_view.h"
#include "profile.h"
#include "record_days.h"
#include "shlobj_folders.h"

namespace {

constexpr int kTreeItemHeight = 20;
constexpr int kCalendarGap = 10;
// The most cameras one search takes; OnSearch ignores those checked beyond it.
constexpr int kMaxChecked = 4;

// Keeps a step from running past the end: with 3 pixels left a step of 5 becomes 3, and at the end
// it becomes 0, which ScrollBy ignores.
int ClampStep(int step, int remaining) { return std::min(step, remaining); }

// The function the day queries go through. SetDeviceCommand can replace it, and null puts
// NET_KEConfig back.
record_queries::DeviceCommand g_deviceCommand = &NET_KEConfig;

}  // namespace

BEGIN_MESSAGE_MAP(CQueryRecFileDlg, CDialog)
ON_MESSAGE(WM_TREE_CHECK, &CQueryRecFileDlg::OnTreeCheck)
ON_MESSAGE(ZUDateTable::kPickedMessage, &CQueryRecFileDlg::OnDayPicked)
ON_MESSAGE(WM_RECORD_DAYS, &CQueryRecFileDlg::OnRecordDays)
ON_BN_CLICKED(IDC_SEARCH, &CQueryRecFileDlg::OnSearchButton)
ON_BN_CLICKED(IDC_OPEN_FILE, &CQueryRecFileDlg::OnOpenFile)
ON_BN_CLICKED(IDC_EXPORT, &CQueryRecFileDlg::OnExport)
ON_BN_CLICKED(IDC_GET_DEVICE_NAMES, &CQueryRecFileDlg::OnGetDeviceNames)
ON_BN_CLICKED(IDC_RESEND, &CQueryRecFileDlg::OnResend)
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SETCURSOR()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CQueryRecFileDlg::CQueryRecFileDlg() : CDialog(kTemplate) {}

CQueryRecFileDlg::~CQueryRecFileDlg() = default;

void CQueryRecFileDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DEVICE_TREE, deviceTree_);
    DDX_Control(pDX, IDC_SECOND_TREE, secondTree_);
    DDX_Text(pDX, IDC_RECORDER_ADDR, recorderAddress_);
    DDX_Check(pDX, IDC_REMOTE_QUERY, remoteQuery_);
    DDX_Check(pDX, IDC_RESEND, resend_);
    // The port is kept as text: a value another program wrote there is no reason to refuse.
    if (pDX->m_bSaveAndValidate) {
        CString port;
        GetDlgItemText(IDC_RECORDER_PORT, port);
        // wcstol reads the leading digits and ignores the rest: "80x" gives 80, a text without
        // digits 0. DDX_Text would have stopped the whole exchange with a message instead.
        recorderPort_ = static_cast<int>(std::wcstol(port, nullptr, 10));
    } else {
        SetDlgItemInt(IDC_RECORDER_PORT, static_cast<UINT>(recorderPort_), TRUE);
    }
}

// The controls are filled from the members by UpdateData(FALSE), so the configuration, the remote
// choice and the resend flag are set before it. The calendar is placed at the end, when the tree
// it hangs below is ready.
BOOL CQueryRecFileDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Set before the calendar is created, so its first drawing has the right language.
    ZUDateTable::SetLanguge(GetLanguageId());
    calendar_.Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), m_hWnd);
    channelPicker_.Create(IDD_NVR_CHANNEL, this);
    channelPicker_.ShowWindow(SW_HIDE);
    iniPath_ = GetExeDirectory() + L"\\data\\Brindle.ini";
    TranslateDialog(m_hWnd, kTemplate);
    CRect window;
    GetWindowRect(&window);
    // The full height of the dialog template, taken before the bar resizes the panel. Scrolling
    // measures against it for as long as the panel lives.
    panelHeight_ = window.Height();
    for (CCheckBoxTree* tree : {&deviceTree_, &secondTree_}) {
        tree->LoadImages();
        tree->ModifyStyle(0, TVS_FULLROWSELECT);
        tree->SetItemHeight(kTreeItemHeight);
    }
    LoadRecorderConfig();
    secondTree_.ShowWindow(SW_HIDE);
    deviceTree_.ShowWindow(SW_SHOW);
    remoteQuery_ = TRUE;
    resend_ = GetResendFlag();
    UpdateData(FALSE);
    PlaceCalendar();
    return TRUE;
}

void CQueryRecFileDlg::LoadRecorderConfig() {
    LoadDevices();
    wchar_t address[256] = {};
    GetPrivateProfileStringW(L"UiConfig", L"RecorderAddr", L"", address, 256, iniPath_);
    recorderAddress_ = address;
    // A missing or zero port leaves recorderPort_ at the value it had.
    if (const int port = static_cast<int>(GetPrivateProfileIntW(L"UiConfig", L"RecorderPort", 0, iniPath_)))
        recorderPort_ = port;
}

// The store's cameras as start-up read them, each registered with the device library; a text
// that does not fit its field is passed empty.
void CQueryRecFileDlg::LoadDevices() {
    // Cleared first, so a second call does not list the cameras twice. Without the application the
    // list is empty.
    deviceTree_.Clear();
    CPlayerApp* app = GetPlayerApp();
    cameras_ = app ? app->StoredCameras() : std::vector<DeviceInfo>();
    for (const DeviceInfo& camera : cameras_) {
        char uid[128] = {}, user[32] = {}, password[64] = {};
        WideToAnsi(uid, sizeof uid, camera.host);
        WideToAnsi(user, sizeof user, camera.user);
        WideToAnsi(password, sizeof password, camera.password);
        NET_TUTKAddDeviceConnect(camera.id, uid, user, password);
        // The node carries the camera's id, by which OnTreeCheck and OnSearch find the camera
        // again; names need not be unique.
        deviceTree_.AddNode(camera.name, camera.id);
    }
}

LRESULT CQueryRecFileDlg::OnTreeCheck(WPARAM wParam, LPARAM lParam) {
    if (wParam != 0) return 0;
    const int id = deviceTree_.FindNodeId(reinterpret_cast<HTREEITEM>(lParam));
    // An id of 0 matches no camera, even if a stored one had that number.
    const auto camera = std::find_if(cameras_.begin(), cameras_.end(),
                                     [id](const DeviceInfo& c) { return id && c.id == id; });
    if (camera != cameras_.end()) QueryRecordDates(*camera);
    return 0;
}

void CQueryRecFileDlg::SetDeviceCommand(record_queries::DeviceCommand command) {
    g_deviceCommand = command ? command : &NET_KEConfig;
}

void CQueryRecFileDlg::QueryRecordDates(const DeviceInfo& camera) {
    // The marks belong to the camera asked before and go at once, not when the new answer arrives.
    calendar_.ClearMarkDate();
    const int id = camera.id;
    // The worker runs on after this method has returned, so it gets copies of the texts and of the
    // command, not references into cameras_.
    const CString user = camera.user, password = camera.password;
    const record_queries::DeviceCommand send = g_deviceCommand;
    daysSerial_ = record_days::Start(m_hWnd, [send, id, user, password] {
        return record_queries::QueryRecordDates(send, id, user, password);
    });
    // Repaints the band below the calendar, where OnPaint shows the waiting text.
    InvalidateRect(WaitTextRect());
}

LRESULT CQueryRecFileDlg::OnRecordDays(WPARAM wParam, LPARAM) {
    const int serial = static_cast<int>(wParam);
    // If a second camera is checked while the first is still being asked, say serial 6 after 5,
    // the answer to 5 is dropped here and cannot mark days under the wrong camera.
    if (serial != daysSerial_) return 0;
    const std::optional<record_days::Days> days = record_days::Take(serial);
    if (!days) return 0;
    // The question is answered; the repaint below then removes the waiting text.
    daysSerial_ = 0;
    for (const record_queries::RecordDate& day : *days)
        calendar_.AddMarkDate(ZUDate(day.year, day.month, day.day));
    InvalidateRect(WaitTextRect());
    return 0;
}

LRESULT CQueryRecFileDlg::OnDayPicked(WPARAM, LPARAM) {
    OnSearch();
    return 0;
}

// Reached from the calendar as well as from the button, so it reads the controls itself instead of
// trusting the members to be current.
void CQueryRecFileDlg::OnSearch() {
    UpdateData(TRUE);
    const ZUDate picked = calendar_.GetSelectedDate();
    // With no valid day picked, the search gets a default-made SearchDay.
    const SearchDay day =
        picked.IsValid() ? SearchDay::Of(picked.GetYear(), picked.GetMonth(), picked.GetDay()) : SearchDay();
    std::vector<int> ids;
    std::vector<CString> texts;
    int count = 0;
    deviceTree_.GetChecked(ids, texts, count);
    std::vector<DeviceInfo> checked;
    for (const int id : ids) {
        const auto camera =
            std::find_if(cameras_.begin(), cameras_.end(), [id](const DeviceInfo& c) { return c.id == id; });
        // Takes the first four checked cameras in the tree's order and skips ids that are not in
        // the list.
        if (camera != cameras_.end() && checked.size() < kMaxChecked) checked.push_back(*camera);
    }
    if (checked.empty()) {
        // With nothing to search, the time line is rebuilt for no cameras before the message box
        // holds up the panel.
        if (CChannelForm* form = GetChannelForm()) form->RebuildMinuteMaps(0, FALSE);
        AfxMessageBox(LoadLangString(IDS_CHOOSE_CHANNEL), MB_OK);
    } else if (view_) {
        // Keeps the button from being pressed again while the search call runs; the end of the
        // method enables it on each path.
        GetDlgItem(IDC_SEARCH)->EnableWindow(FALSE);
        const int count = static_cast<int>(checked.size());
        if (remoteQuery_)
            view_->SearchRemoteRecords(checked.data(), count, day);
        else
            view_->SearchLocalDevices(checked.data(), count, day);
    }
    CString port;
    // Saved as the text stands in the field, not as the number read from it, so an unusual entry
    // is still there at the next start.
    GetDlgItemText(IDC_RECORDER_PORT, port);
    WritePrivateProfileStringW(L"UiConfig", L"RecorderPort", port, iniPath_);
    WritePrivateProfileStringW(L"UiConfig", L"RecorderAddr", recorderAddress_, iniPath_);
    GetDlgItem(IDC_SEARCH)->EnableWindow(TRUE);
}

void CQueryRecFileDlg::OnOpenFile() {
    if (view_) view_->OpenRecordFile(L"");
}

// Nothing fills the export list, so after the folder is chosen there is nothing to export.
void CQueryRecFileDlg::OnExport() {
    BROWSEINFOW info{};
    info.hwndOwner = m_hWnd;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    // The shell allocates the item list and leaves it to the caller to free; Cancel yields null.
    if (LPITEMIDLIST item = SHBrowseForFolderW(&info)) CoTaskMemFree(item);
    AfxMessageBox(LoadLangString(IDS_NO_FILE_SELECTED), MB_OK);
}

void CQueryRecFileDlg::OnGetDeviceNames() {
    secondTree_.Clear();
    UpdateData(TRUE);
}

void CQueryRecFileDlg::OnResend() {
    UpdateData(TRUE);
    // Kept outside the panel; OnInitDialog reads it back for the check box.
    SetResendFlag(resend_);
}

void CQueryRecFileDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // Only a new height affects scrolling; a change of width just moves the calendar.
    if (cy != clientHeight_) {
        clientHeight_ = cy;
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        const bool fits = panelHeight_ <= cy;
        // A panel that fits gets an empty range, which hides the scroll bar. With a panel of 600
        // and a client height of 400 the range is 600 and the page 400, so the thumb covers two
        // thirds of the bar and about 200 pixels remain to scroll.
        info.nMax = fits ? 0 : panelHeight_;
        info.nPage = fits ? 0 : static_cast<UINT>(cy);
        SetScrollInfo(SB_VERT, &info, TRUE);
        if (scrollOffset_ != 0) ScrollWindow(0, scrollOffset_);
        scrollPos_ = 0;
        scrollOffset_ = 0;
    }
    PlaceCalendar();
}

void CQueryRecFileDlg::PlaceCalendar() {
    // Size messages arrive while the dialog is still being created, before the tree and the
    // calendar have windows.
    if (!calendar_.GetSafeHwnd() || !deviceTree_.m_hWnd) return;
    CRect tree;
    deviceTree_.GetWindowRect(&tree);
    // The tree's place is read from its window each time, so the calendar follows it wherever
    // scrolling has moved it.
    ScreenToClient(&tree);
    const SIZE size = calendar_.GetAppropriateSize(tree.Width(), kCalendarHeight);
    calendar_.MoveWindow(tree.left, tree.bottom + kCalendarGap, size.cx, size.cy, TRUE);
}

// Where the panel says it waits for an answer: the band below the calendar.
CRect CQueryRecFileDlg::WaitTextRect() const {
    if (!calendar_.GetSafeHwnd()) return CRect();
    CRect calendar;
    ::GetWindowRect(calendar_.GetSafeHwnd(), &calendar);
    ::ScreenToClient(m_hWnd, &calendar.TopLeft());
    ::ScreenToClient(m_hWnd, &calendar.BottomRight());
    // A band 20 pixels high, 4 below the calendar: one ending at 500 gives 504 to 524. Both the
    // repaint requests and OnPaint use it, so they agree on the place.
    return CRect(calendar.left, calendar.bottom + 4, calendar.right, calendar.bottom + 24);
}

// A positive step goes down, so the content moves up. The caller has already limited the step to
// the range; nothing is checked here.
void CQueryRecFileDlg::ScrollBy(int step) {
    if (step == 0) return;
    scrollPos_ += step;
    ScrollWindow(0, -step);
    scrollOffset_ -= step;
    SetScrollPos(SB_VERT, scrollPos_, TRUE);
}

void CQueryRecFileDlg::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    const int range = std::max(0, panelHeight_ - clientHeight_);
    const int line = std::max(range / 20, 5), page = std::max(range / 10, 5);
    switch (nSBCode) {
        case SB_LINEDOWN: ScrollBy(ClampStep(line, range - scrollPos_)); break;
        case SB_LINEUP: ScrollBy(-ClampStep(line, scrollPos_)); break;
        case SB_PAGEDOWN: ScrollBy(ClampStep(page, range - scrollPos_)); break;
        case SB_PAGEUP: ScrollBy(-ClampStep(page, scrollPos_)); break;
        case SB_THUMBPOSITION:
        // The thumb gives a position, not a step, so the difference from the current one is
        // scrolled.
        case SB_THUMBTRACK: ScrollBy(std::clamp(static_cast<int>(nPos), 0, range) - scrollPos_); break;
        default: break;
    }
    CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
}

// One wheel message is one line step, whatever its delta.
BOOL CQueryRecFileDlg::OnMouseWheel(UINT, short zDelta, CPoint) {
    // A turn towards the user has a negative delta and scrolls down. The handler is called
    // directly, so the wheel obeys the same limits as the scroll bar.
    OnVScroll(zDelta < 0 ? SB_LINEDOWN : SB_LINEUP, 0, nullptr);
    return TRUE;
}

void CQueryRecFileDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Filling the background here also wipes out the waiting text once the answer has come.
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    if (!IsAskingDays()) return;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    CFont* font = GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    CRect text = WaitTextRect();
    dc.DrawText(LoadLangString(IDS_ASKING_DAYS), -1, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    // The dialog's font must not stay selected when the device context goes.
    if (old) dc.SelectObject(old);
}

BOOL CQueryRecFileDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (IsAskingDays()) {
        ::SetCursor(::LoadCursor(0, IDC_WAIT));
        // TRUE ends the handling; otherwise the default would put the normal cursor back.
        return TRUE;
    }
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CQueryRecFileDlg::OnDestroy() {
    // The window is about to vanish, so answers still on their way are given up, and no serial
    // remains for them to match.
    record_days::Forget();
    daysSerial_ = 0;
    CDialog::OnDestroy();
}
