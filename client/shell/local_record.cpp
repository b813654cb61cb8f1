/*
 * Loads the record settings into the page's controls and writes them back into the same SoftConfig
 * once they pass the checks. OnInitDialog copies the settings into the exchanged members first,
 * then fills the disk list and sets the radio buttons from them. The click handlers in between
 * change only the controls, and which of them are visible. SaveSettings is the one method that
 * writes to settings_, and its two refusals come before the first write, so a refused save leaves
 * the copy as it was.
 */
#include "local_record.h"

#include "common/language.h"
#include "ostrel_resource.h"
#include "report_list.h"
#include "settings_boxes.h"
#include "shlobj_folders.h"
#include "skin_images.h"

namespace {

constexpr int kMinReservedGB = 1;
constexpr int kMaxReservedGB = 500;
constexpr int kMaxRetentionDays = 600;
constexpr double kBytesPerGB = 1024.0 * 1024.0 * 1024.0;

// Divides by 1024 three times and rounds to two decimals: 1610612736 bytes become "1.50".
CString Gigabytes(uint64_t bytes) {
    CString text;
    text.Format(L"%.2f", static_cast<double>(bytes) / kBytesPerGB);
    return text;
}

// At most three characters, digits only, are let through before the conversion, so wcstol can't
// overflow or meet a sign or space. "007" passes as 7, while "000" and "501" fail on the range.
bool IsReservedSpaceText(const CString& text) {
    if (text.IsEmpty() || text.GetLength() > 3) return false;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < L'0' || text[i] > L'9') return false;
    const int value = static_cast<int>(std::wcstol(text, nullptr, 10));
    return value >= kMinReservedGB && value <= kMaxReservedGB;
}

}  // namespace

CLocalRecord::CLocalRecord(SoftConfig& settings, DriveProbe probe)
    : CPropertyPage(IDD_LOCAL_RECORD, IDS_RECORD_PAGE), settings_(settings), probe_(std::move(probe)) {}

BEGIN_MESSAGE_MAP(CLocalRecord, CPropertyPage)
ON_BN_CLICKED(IDC_STOP_RECORDING, &CLocalRecord::OnStopRecording)
ON_BN_CLICKED(IDC_DELETE_OLDEST, &CLocalRecord::OnDeleteOldest)
ON_BN_CLICKED(IDC_DELETE_BY_DAY, &CLocalRecord::OnDeleteByDay)
ON_BN_CLICKED(IDC_DELETE_BY_FILE, &CLocalRecord::OnDeleteByFile)
ON_EN_CHANGE(IDC_RESERVED_SPACE, &CLocalRecord::OnReservedSpaceChange)
ON_BN_CLICKED(IDC_BROWSE_CAPTURE_DIR, &CLocalRecord::OnBrowse)
END_MESSAGE_MAP()

void CLocalRecord::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DISK_LIST, disks_);
    DDX_Control(pDX, IDC_RECORD_DURATION, duration_);
    DDX_Control(pDX, IDC_DELETE_VOLUME, deleteVolume_);
    DDX_Text(pDX, IDC_RESERVED_SPACE, m_nReservedSpace);
    DDX_Text(pDX, IDC_RECORD_RETENTION, m_nRecordRetention);
    DDV_MinMaxInt(pDX, m_nRecordRetention, 0, kMaxRetentionDays);
    DDX_Text(pDX, IDC_ALARM_RECORD_RETENTION, m_nAlarmRecordRetention);
    DDV_MinMaxInt(pDX, m_nAlarmRecordRetention, 0, kMaxRetentionDays);
    DDX_Text(pDX, IDC_CAPTURE_DIR, m_strCaptureDir);
}

BOOL CLocalRecord::OnInitDialog() {
    // These members are loaded before the base OnInitDialog because that call runs the data
    // exchange, which writes them into the edits. Loaded later, they would leave the edits showing
    // the zeros and the empty text of the constructor.
    m_nReservedSpace = settings_.reservedSpaceGB;
    m_nRecordRetention = settings_.recordRetentionDays;
    m_nAlarmRecordRetention = settings_.alarmRecordRetentionDays;
    m_strCaptureDir = settings_.captureDir;
    // The same text the exchange puts into the edit, so the first wrong change already has a value
    // to go back to.
    reservedText_.Format(L"%d", m_nReservedSpace);
    CPropertyPage::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_LOCAL_RECORD);
    SendDlgItemMessage(IDC_CAPTURE_DIR, EM_LIMITTEXT, kSoftConfigTextLength);
    FillDisks();

    // CheckRadioButton clears the other buttons whose ids lie between the first two arguments. The
    // two pairs, what to do when full and how to delete, are therefore set by separate calls, and
    // their id ranges must not overlap.
    CheckRadioButton(IDC_DELETE_BY_DAY, IDC_DELETE_BY_FILE,
                     settings_.deleteMode == kDeleteByDay ? IDC_DELETE_BY_DAY : IDC_DELETE_BY_FILE);
    if (settings_.diskFullAction == kDiskFullStopRecording) {
        CheckRadioButton(IDC_STOP_RECORDING, IDC_DELETE_OLDEST, IDC_STOP_RECORDING);
        ShowDeleteOptions(false, false);
    } else {
        CheckRadioButton(IDC_STOP_RECORDING, IDC_DELETE_OLDEST, IDC_DELETE_OLDEST);
        ShowDeleteOptions(true, settings_.deleteMode == kDeleteByFile);
    }
    SelectNumber(deleteVolume_, settings_.deleteVolumeLimitGB);
    SelectNumber(duration_, settings_.recordDuration);
    return TRUE;
}

// Adds one row per disk and ticks those whose letter occurs in settings_.recordDisks: with "CE"
// stored, C: and E: are ticked. The check box style has to be set before SetCheck, which has no
// box to tick without it.
void CLocalRecord::FillDisks() {
    disks_.SetExtendedStyle(disks_.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    AddListColumns(disks_, {{IDS_COLUMN_DISK, 70}, {IDS_COLUMN_DISK_SIZE, 150}, {IDS_COLUMN_DISK_FREE, 150}});
    UseSkinIcon(disks_, icons_, kSkinDiskIcon);
    for (const RecordDiskRow& disk : ListRecordDisks(probe_)) {
        // Column 0 has to begin with the bare drive letter, because SaveSettings takes the first
        // character of this text as the disk.
        const int row = disks_.InsertItem(disks_.GetItemCount(), CString(disk.letter) + L":", 0);
        if (disk.sizesKnown) {
            disks_.SetItemText(row, 1, Gigabytes(disk.totalBytes));
            disks_.SetItemText(row, 2, Gigabytes(disk.freeBytes));
        }
        disks_.SetCheck(row, settings_.recordDisks.Find(disk.letter) >= 0);
    }
}

// The two flags are independent of each other: the first shows the by-day and by-file buttons, the
// second the volume box with its label. Hidden controls keep their state, so a choice survives
// being hidden and shown again.
void CLocalRecord::ShowDeleteOptions(bool deleteRadios, bool volume) {
    for (const int id : {IDC_DELETE_BY_DAY, IDC_DELETE_BY_FILE})
        GetDlgItem(id)->ShowWindow(deleteRadios ? SW_SHOW : SW_HIDE);
    for (const int id : {IDC_DELETE_VOLUME_LABEL, IDC_DELETE_VOLUME})
        GetDlgItem(id)->ShowWindow(volume ? SW_SHOW : SW_HIDE);
}

// The by-day or by-file button stays checked while hidden, and OnDeleteOldest reads it to decide
// whether the volume box comes back too.
void CLocalRecord::OnStopRecording() { ShowDeleteOptions(false, false); }

void CLocalRecord::OnDeleteOldest() { ShowDeleteOptions(true, IsDlgButtonChecked(IDC_DELETE_BY_FILE) != 0); }

// Choosing how to delete chooses deleting.
void CLocalRecord::OnDeleteByDay() {
    CheckRadioButton(IDC_STOP_RECORDING, IDC_DELETE_OLDEST, IDC_DELETE_OLDEST);
    ShowDeleteOptions(true, false);
}

void CLocalRecord::OnDeleteByFile() {
    CheckRadioButton(IDC_STOP_RECORDING, IDC_DELETE_OLDEST, IDC_DELETE_OLDEST);
    ShowDeleteOptions(true, true);
}

// The edit never holds anything but a number of 1 to 500: a wrong change gives the last good
// text back.
void CLocalRecord::OnReservedSpaceChange() {
    CString text;
    GetDlgItemText(IDC_RESERVED_SPACE, text);
    // Setting the text back below raises this notification again. The second call finds the text
    // equal to reservedText_ and ends here, which stops the recursion.
    if (text == reservedText_) return;
    if (IsReservedSpaceText(text)) {
        reservedText_ = text;
        return;
    }
    // An empty text is wrong as well, so deleting the only digit of "5" brings the 5 back. The
    // caret then goes behind the last digit, since replacing the text would leave it at the start.
    SetDlgItemText(IDC_RESERVED_SPACE, reservedText_);
    SendDlgItemMessage(IDC_RESERVED_SPACE, EM_SETSEL, reservedText_.GetLength(), reservedText_.GetLength());
}

void CLocalRecord::OnBrowse() {
    const CString title = LoadLangString(IDS_SELECT_FOLDER);
    wchar_t name[MAX_PATH] = {};
    BROWSEINFO info;
    info.hwndOwner = m_hWnd;
    info.pszDisplayName = name;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    const PIDLIST_ABSOLUTE chosen = SHBrowseForFolder(&info);
    // A cancelled dialog returns null and leaves the folder edit as it was.
    if (!chosen) return;
    wchar_t folder[MAX_PATH] = {};
    if (SHGetPathFromIDList(chosen, folder)) SetDlgItemText(IDC_CAPTURE_DIR, folder);
    // The shell allocates the item list and the caller has to free it, also when it has no file
    // system path and the edit stays unchanged.
    CoTaskMemFree(chosen);
}

BOOL CLocalRecord::SaveSettings() {
    // UpdateData returns FALSE when a retention is out of range, after the exchange has shown its
    // message. It also brings the edits' current values into the members used below.
    if (!UpdateData(TRUE)) return FALSE;
    CString disks;
    // Joins the first letters of the ticked rows: C: and E: ticked give "CE". The length condition
    // stops the loop once the text has reached the limit of the settings field.
    for (int row = 0; row < disks_.GetItemCount() && disks.GetLength() < kSoftConfigTextLength; ++row)
        if (disks_.GetCheck(row)) disks += disks_.GetItemText(row, 0).Left(1);
    if (disks.IsEmpty()) {
        AfxMessageBox(LoadLangString(IDS_NO_RECORD_DISK), MB_OK);
        return FALSE;
    }
    settings_.recordDisks = disks;
    SelectedNumber(duration_, settings_.recordDuration);
    // The snapshot names are joined to the folder as it is: it ends with its separator.
    CString captureDir = m_strCaptureDir.Trim();
    // "D:\pics" becomes "D:\pics\", and a folder that already ends with the separator is left
    // alone. An empty folder stays empty, because a lone backslash would mean the root of the
    // current drive.
    if (!captureDir.IsEmpty() && captureDir[captureDir.GetLength() - 1] != L'\\' &&
        captureDir.GetLength() < kSoftConfigTextLength)
        captureDir += L'\\';
    settings_.captureDir = captureDir;
    settings_.alarmRecordRetentionDays = m_nAlarmRecordRetention;
    settings_.recordRetentionDays = m_nRecordRetention;
    settings_.reservedSpaceGB = m_nReservedSpace;
    // The delete mode is written only when deleting is chosen, and the volume limit only for
    // deletion by file. Switching to stop recording thus keeps the earlier mode and limit for the
    // next time the page opens.
    if (IsDlgButtonChecked(IDC_DELETE_OLDEST)) {
        settings_.diskFullAction = kDiskFullDeleteOldest;
        if (IsDlgButtonChecked(IDC_DELETE_BY_DAY)) {
            settings_.deleteMode = kDeleteByDay;
        } else if (IsDlgButtonChecked(IDC_DELETE_BY_FILE)) {
            settings_.deleteMode = kDeleteByFile;
            SelectedNumber(deleteVolume_, settings_.deleteVolumeLimitGB);
        }
    } else if (IsDlgButtonChecked(IDC_STOP_RECORDING)) {
        settings_.diskFullAction = kDiskFullStopRecording;
    }
    return TRUE;
}
