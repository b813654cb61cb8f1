/*
 * Edits the alarm linkage rules, which live in a map owned by the opener and shared under a lock.
 * Each list row carries its rule's id as item data, and current_ is the row whose rule the
 * controls show, or -1. MakeCurrent and ShowRule bring a rule to the controls, and ReadControls
 * takes it back on Add or Save. While showing_ is set, notifications caused by the code itself are
 * not taken for the user's edits. SetRules must be called before the dialog opens, because the
 * list is filled only then.
 */
#include "alarm_linkage_dlg.h"

#include <cwchar>
#include <filesystem>
#include <system_error>

#include "afx_file_dialog.h"
#include "common/helpers.h"
#include "common/language.h"
#include "fileapi.h"
#include "mmsystem.h"
#include "ostrel_resource.h"
#include "volumes.h"

namespace {

constexpr int kNameChars = 31;
// The rule keeps the sound file's name in 64 characters with its terminator.
constexpr int kSoundFileChars = 63;
constexpr int kNumberColumnWidth = 50;
constexpr int kNameColumnWidth = 150;
// The texts are bare numbers without padding, because SelectNumber looks for an exact match.
constexpr const wchar_t* kSoundSeconds[] = {L"5",   L"10",  L"30",   L"60",   L"90",    L"120",
                                            L"300", L"600", L"1200", L"3600", L"999999"};
constexpr const wchar_t* kRecordSeconds[] = {L"30",  L"60",  L"90",  L"120", L"180",
                                             L"240", L"300", L"600", L"1200"};
// The system sound: two high-low pairs of 250 ms.
constexpr DWORD kBeepHz[] = {800, 1000, 800, 1000};
constexpr DWORD kBeepMs = 250;

// Ends with a backslash, so a file name can be appended directly.
CString SoundFolder() { return GetAppPath() + L"Sound\\"; }

bool IsPlainName(const CString& name) {
    if (name.IsEmpty() || name == L"." || name == L"..") return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        const wchar_t c = name[i];
        // Without separators and colons a name can't point outside the sound folder: "bell.wav"
        // passes, "..\bell.wav" and "C:bell.wav" don't. Control characters are refused too.
        if (c < 0x20 || c == 0x7f || c == L'\\' || c == L'/' || c == L':') return false;
    }
    return true;
}

// Both paths name one existing file (the chosen file already is the folder's).
bool SameFile(const CString& a, const CString& b) {
    std::error_code error;
    // With an error code the comparison doesn't throw. If the target doesn't exist yet, the result
    // is false, and the caller goes on to copy.
    return std::filesystem::equivalent(px::NativePath(a.GetString()), px::NativePath(b.GetString()), error);
}

// The entry whose text is the number, else the first.
void SelectNumber(CComboBox& combo, int number) {
    CString text;
    text.Format(L"%d", number);
    // The match must be exact: a search by prefix for 30 could stop at "300". A number not in the
    // list, such as 45, selects the first entry.
    const int found = combo.FindStringExact(-1, text);
    combo.SetCurSel(found == CB_ERR ? 0 : found);
}

int SelectedNumber(const CComboBox& combo) {
    CString text;
    // With nothing selected the text stays empty and converts to 0.
    if (combo.GetCurSel() >= 0) combo.GetLBText(combo.GetCurSel(), text);
    return static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
}

}  // namespace

CString LinkageSoundPath(const CString& fileName) {
    // An empty path means the name is unusable, so callers must test for it before loading.
    return IsPlainName(fileName) ? SoundFolder() + fileName : CString();
}

CAlarmLinkage::CAlarmLinkage(CWnd* pParent) : CDialog(IDD_ALARM_LINKAGE, pParent) {}

CAlarmLinkage::~CAlarmLinkage() {
    // OnDestroy stops the sound when the window goes; this covers an object that is destroyed
    // without that.
    if (sound_.IsLoaded()) sound_.Stop();
}

void CAlarmLinkage::SetRules(LinkageRules* rules, CCriticalSection* lock, int* nextId) {
    // The three pointers are borrowed: rules, lock and id counter must outlive the dialog. Without
    // rules the list stays empty and Add does nothing.
    rules_ = rules;
    lock_ = lock;
    nextId_ = nextId;
}

BEGIN_MESSAGE_MAP(CAlarmLinkage, CDialog)
ON_BN_CLICKED(IDC_LINKAGE_ADD, &CAlarmLinkage::OnAdd)
ON_BN_CLICKED(IDC_LINKAGE_SAVE, &CAlarmLinkage::OnSave)
ON_BN_CLICKED(IDC_LINKAGE_DELETE, &CAlarmLinkage::OnDelete)
ON_BN_CLICKED(IDC_LINKAGE_BROWSE, &CAlarmLinkage::OnBrowseSound)
ON_BN_CLICKED(IDC_LINKAGE_TEST_SOUND, &CAlarmLinkage::OnTestSound)
ON_NOTIFY(NM_CLICK, IDC_LINKAGE_LIST, &CAlarmLinkage::OnListClick)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_LINKAGE_LIST, &CAlarmLinkage::OnListItemChanged)
ON_EN_CHANGE(IDC_LINKAGE_NAME, &CAlarmLinkage::OnFieldChange)
ON_EN_CHANGE(IDC_LINKAGE_SOUND_FILE, &CAlarmLinkage::OnFieldChange)
ON_BN_CLICKED(IDC_LINKAGE_POPUP, &CAlarmLinkage::OnFieldChange)
ON_BN_CLICKED(IDC_LINKAGE_EMAP, &CAlarmLinkage::OnFieldChange)
ON_BN_CLICKED(IDC_LINKAGE_DATABASE, &CAlarmLinkage::OnFieldChange)
ON_CBN_SELCHANGE(IDC_LINKAGE_SOUND_SECONDS, &CAlarmLinkage::OnFieldChange)
ON_CBN_SELCHANGE(IDC_LINKAGE_RECORD_SECONDS, &CAlarmLinkage::OnFieldChange)
ON_BN_CLICKED(IDC_LINKAGE_SOUND, &CAlarmLinkage::OnSoundCheck)
ON_BN_CLICKED(IDC_LINKAGE_RECORD, &CAlarmLinkage::OnRecordCheck)
ON_CBN_SELCHANGE(IDC_LINKAGE_SOUND_TYPE, &CAlarmLinkage::OnSoundTypeChange)
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CAlarmLinkage::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // Only the controls are attached here. Their values are moved by ShowRule and ReadControls,
    // not by UpdateData.
    DDX_Control(pDX, IDC_LINKAGE_LIST, m_list);
    DDX_Control(pDX, IDC_LINKAGE_SOUND_TYPE, m_soundType);
    DDX_Control(pDX, IDC_LINKAGE_SOUND_SECONDS, m_soundSeconds);
    DDX_Control(pDX, IDC_LINKAGE_RECORD_SECONDS, m_recordSeconds);
}

BOOL CAlarmLinkage::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_ALARM_LINKAGE);
    // Filling the list can send item-changed messages, which must not make a row current before
    // the list is complete.
    showing_ = true;
    GetDlgItem(IDC_LINKAGE_SAVE)->EnableWindow(FALSE);
    GetDlgItem(IDC_LINKAGE_DELETE)->EnableWindow(FALSE);
    // EM_LIMITTEXT holds back typing and pasting but not text set by the program, so OnBrowseSound
    // checks the length itself.
    SendDlgItemMessage(IDC_LINKAGE_NAME, EM_LIMITTEXT, kNameChars);
    SendDlgItemMessage(IDC_LINKAGE_SOUND_FILE, EM_LIMITTEXT, kSoundFileChars);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, LoadLangString(IDS_COLUMN_NUMBER), LVCFMT_CENTER, kNumberColumnWidth);
    m_list.InsertColumn(1, LoadLangString(IDS_COLUMN_LINKAGE), LVCFMT_CENTER, kNameColumnWidth);
    // The entries' order must agree with kSystemSound and kCustomSound, which serve as indices
    // into this combo box.
    m_soundType.AddString(LoadLangString(IDS_SYSTEM_SOUND));
    m_soundType.AddString(LoadLangString(IDS_CUSTOM_SOUND));
    for (const wchar_t* seconds : kSoundSeconds) m_soundSeconds.AddString(seconds);
    for (const wchar_t* seconds : kRecordSeconds) m_recordSeconds.AddString(seconds);
    m_soundSeconds.SetCurSel(0);
    m_recordSeconds.SetCurSel(0);
    if (rules_)
        for (const auto& [id, rule] : *rules_) {
            const int row = m_list.GetItemCount();
            CString number;
            number.Format(L"%d", row + 1);
            m_list.InsertItem(row, number);
            m_list.SetItemText(row, 1, rule->Name);
            // The id ties the row to its rule. The number shown is only a position and changes
            // when rows are deleted.
            m_list.SetItemData(row, static_cast<DWORD_PTR>(id));
        }
    // Cleared before MakeCurrent, which sets and clears the flag for itself.
    showing_ = false;
    if (m_list.GetItemCount() > 0) {
        MakeCurrent(0);
        // ShowRule sets the sound type only for a rule with sound, so it is set here for the first
        // one in either case. The rule can't be null, as the row was just made from it.
        m_soundType.SetCurSel(RuleOfRow(0)->SoundType);
        GetDlgItem(IDC_LINKAGE_BROWSE)->EnableWindow(TRUE);
    } else {
        GetDlgItem(IDC_LINKAGE_BROWSE)->EnableWindow(FALSE);
        m_soundType.SetCurSel(kSystemSound);
    }
    return TRUE;
}

// Enter in an edit ends nothing: the dialog has no OK, and every change is kept at once.
void CAlarmLinkage::OnOK() {}

// Gives null when there are no rules, the row is out of range or its id is no longer in the map.
// The map owns the rule, so the pointer is good only until the rule is erased.
AlarmLinkageRule* CAlarmLinkage::RuleOfRow(int row) const {
    if (!rules_ || row < 0 || row >= m_list.GetItemCount()) return nullptr;
    const auto found = rules_->find(static_cast<int>(m_list.GetItemData(row)));
    return found == rules_->end() ? nullptr : found->second.get();
}

bool CAlarmLinkage::NameTaken(const CString& name, const AlarmLinkageRule* except) const {
    for (const auto& [id, rule] : *rules_)
        if (rule.get() != except && rule->Name == name) return true;
    return false;
}

CString CAlarmLinkage::CheckedName(const AlarmLinkageRule* except) {
    CString name;
    GetDlgItemText(IDC_LINKAGE_NAME, name);
    name.Trim();
    if (name.IsEmpty()) {
        AfxMessageBox(LoadLangString(IDS_EMPTY_NAME));
    } else if (NameTaken(name, except)) {
        AfxMessageBox(LoadLangString(IDS_NAME_EXISTS));
        // An empty result stands for any refusal. The message has been shown by then, so callers
        // just return.
        name.Empty();
    }
    return name;
}

void CAlarmLinkage::ShowRule(const AlarmLinkageRule& rule) {
    // Setting the edit texts sends change notifications, which would otherwise enable Save for a
    // rule nobody has touched.
    showing_ = true;
    SetDlgItemText(IDC_LINKAGE_NAME, rule.Name);
    SetDlgItemText(IDC_LINKAGE_SOUND_FILE, rule.SoundFile);
    const bool sound = (rule.TriggerProc & kLinkSound) != 0;
    const bool record = (rule.TriggerProc & kLinkRecord) != 0;
    CheckDlgButton(IDC_LINKAGE_SOUND, sound ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_LINKAGE_RECORD, record ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_LINKAGE_POPUP, (rule.TriggerProc & kLinkVideoPopUp) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_LINKAGE_EMAP, (rule.TriggerProc & kLinkEMapHint) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_LINKAGE_DATABASE, (rule.TriggerProc & kLinkDatabase) ? BST_CHECKED : BST_UNCHECKED);
    EnableSoundControls(sound);
    GetDlgItem(IDC_LINKAGE_RECORD_SECONDS)->EnableWindow(record);
    if (sound) {
        m_soundType.SetCurSel(rule.SoundType);
        SelectNumber(m_soundSeconds, rule.RingTime);
    } else {
        // Without sound or recording the rule's stored time isn't shown; the list goes back to its
        // first entry.
        m_soundSeconds.SetCurSel(0);
    }
    // A file can be chosen only for a rule that plays a custom sound.
    GetDlgItem(IDC_LINKAGE_BROWSE)->EnableWindow(sound && rule.SoundType == kCustomSound);
    if (record)
        SelectNumber(m_recordSeconds, rule.RecSpan);
    else
        m_recordSeconds.SetCurSel(0);
    showing_ = false;
}

void CAlarmLinkage::ReadControls(AlarmLinkageRule& rule) {
    const auto checked = [this](int id) { return IsDlgButtonChecked(id) == BST_CHECKED; };
    // The flags are built anew from the five boxes: with only popup and record checked, the result
    // is kLinkVideoPopUp | kLinkRecord, whatever the rule held before.
    rule.TriggerProc = (checked(IDC_LINKAGE_POPUP) ? kLinkVideoPopUp : 0) |
                       (checked(IDC_LINKAGE_DATABASE) ? kLinkDatabase : 0) |
                       (checked(IDC_LINKAGE_EMAP) ? kLinkEMapHint : 0) |
                       (checked(IDC_LINKAGE_SOUND) ? kLinkSound : 0) |
                       (checked(IDC_LINKAGE_RECORD) ? kLinkRecord : 0);
    // Settings of an unchecked action are left alone, so a saved rule keeps its old times and
    // sound while the action is off.
    if (checked(IDC_LINKAGE_SOUND)) {
        rule.SoundType = m_soundType.GetCurSel() == kCustomSound ? kCustomSound : kSystemSound;
        // A system sound has no file, so a name left in the edit isn't stored with it.
        rule.SoundFile.Empty();
        if (rule.SoundType == kCustomSound) GetDlgItemText(IDC_LINKAGE_SOUND_FILE, rule.SoundFile);
        rule.RingTime = SelectedNumber(m_soundSeconds);
    }
    if (checked(IDC_LINKAGE_RECORD)) rule.RecSpan = SelectedNumber(m_recordSeconds);
}

void CAlarmLinkage::MakeCurrent(int row) {
    // Edits of the previous rule that weren't saved are dropped here without a question.
    changed_ = false;
    GetDlgItem(IDC_LINKAGE_SAVE)->EnableWindow(FALSE);
    GetDlgItem(IDC_LINKAGE_DELETE)->EnableWindow(FALSE);
    // A row out of range, such as the -1 of a click on empty space, leaves no current rule. Save
    // and Delete then stay disabled, and the controls keep their text.
    current_ = row >= 0 && row < m_list.GetItemCount() ? row : -1;
    const AlarmLinkageRule* rule = RuleOfRow(current_);
    if (!rule) return;
    // Selecting the row sends an item-changed message at once; the flag keeps OnListItemChanged
    // from answering it.
    showing_ = true;
    m_list.SetItemState(current_, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    showing_ = false;
    ShowRule(*rule);
    GetDlgItem(IDC_LINKAGE_DELETE)->EnableWindow(TRUE);
}

void CAlarmLinkage::MarkChanged() {
    // With no current rule there is nothing to save; what is typed then only counts when Add is
    // pressed.
    if (showing_ || current_ < 0) return;
    changed_ = true;
    GetDlgItem(IDC_LINKAGE_SAVE)->EnableWindow(TRUE);
}

void CAlarmLinkage::EnableSoundControls(bool sound) {
    GetDlgItem(IDC_LINKAGE_TEST_SOUND)->EnableWindow(sound);
    GetDlgItem(IDC_LINKAGE_SOUND_SECONDS)->EnableWindow(sound);
    GetDlgItem(IDC_LINKAGE_SOUND_TYPE)->EnableWindow(sound);
}

void CAlarmLinkage::EnableBrowse() {
    GetDlgItem(IDC_LINKAGE_BROWSE)->EnableWindow(m_soundType.GetCurSel() == kCustomSound);
}

void CAlarmLinkage::Renumber() {
    // After the second of three rows is deleted, the numbers 1, 3 become 1, 2. The ids in the item
    // data stay as they are.
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        CString number;
        number.Format(L"%d", row + 1);
        m_list.SetItemText(row, 0, number);
    }
}

void CAlarmLinkage::OnAdd() {
    if (!rules_) return;
    const CString name = CheckedName(nullptr);
    if (name.IsEmpty()) return;
    auto rule = std::make_unique<AlarmLinkageRule>();
    // The counter moves on with each new rule: at 5, the rule gets id 5 and the next one 6. A
    // deleted rule's id is not given out again here.
    rule->id = (*nextId_)++;
    rule->Name = name;
    ReadControls(*rule);
    // The id is copied because the pointer is empty once the rule has moved into the map.
    const int id = rule->id;
    {
        // The rule is complete by now, so the lock covers just the insertion and isn't held while
        // a message box is open.
        CSingleLock lock(lock_, TRUE);
        (*rules_)[id] = std::move(rule);
    }
    const int row = m_list.GetItemCount();
    CString number;
    number.Format(L"%d", row + 1);
    m_list.InsertItem(row, number);
    m_list.SetItemText(row, 1, name);
    m_list.SetItemData(row, static_cast<DWORD_PTR>(id));
    // The new rule is the one shown, so Save and Delete act on it.
    MakeCurrent(row);
    SetWindowText(LoadLangString(IDS_LINKAGE_ADDED));
}

void CAlarmLinkage::OnSave() {
    AlarmLinkageRule* rule = RuleOfRow(current_);
    if (!rule) return;
    const CString name = CheckedName(rule);
    if (name.IsEmpty()) return;
    // Edits go into a copy, which starts with the stored values so that the id and settings
    // ReadControls skips survive.
    AlarmLinkageRule edited = *rule;
    edited.Name = name;
    ReadControls(edited);
    {
        // The copy replaces the rule in one step under the lock, so another thread that takes the
        // lock can't see it half changed. The rule keeps its place in memory.
        CSingleLock lock(lock_, TRUE);
        *rule = edited;
    }
    m_list.SetItemText(current_, 1, name);
    GetDlgItem(IDC_LINKAGE_SAVE)->EnableWindow(FALSE);
    changed_ = false;
    SetWindowText(LoadLangString(IDS_CONFIG_SAVED));
}

void CAlarmLinkage::OnDelete() {
    const AlarmLinkageRule* rule = RuleOfRow(current_);
    if (!rule) return;
    if (AfxMessageBox(LoadLangString(IDS_DELETE_ASK), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    // Kept because erasing destroys the rule, and the id is still needed for the erase.
    const int id = rule->id;
    // The devices drop the id while the rule is still there.
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_LINKAGE_DELETED, static_cast<WPARAM>(id));
    {
        // SendMessage returns only when the main window has handled the message, so the devices
        // are done with the id by now. The lock isn't held during that call.
        CSingleLock lock(lock_, TRUE);
        rules_->erase(id);
    }
    m_list.DeleteItem(current_);
    Renumber();
    // The keyboard goes on from the list, not from a button that is about to be disabled.
    if (GetFocus() == GetDlgItem(IDC_LINKAGE_DELETE)) GotoDlgCtrl(&m_list);
    GetDlgItem(IDC_LINKAGE_SAVE)->EnableWindow(FALSE);
    GetDlgItem(IDC_LINKAGE_DELETE)->EnableWindow(FALSE);
    changed_ = false;
    // No rule is current until a row is chosen. The fields keep the deleted rule's text, and Add
    // could make a new rule from it.
    current_ = -1;
    SetWindowText(LoadLangString(IDS_LINKAGE_DELETED));
}

void CAlarmLinkage::OnBrowseSound() {
    const CString folder = SoundFolder();
    // The chooser opens in the folder, which the first custom sound makes.
    CreateDirectoryTree(folder);
    // OFN_NOCHANGEDIR keeps browsing from changing the program's current directory.
    CFileDialog chooser(TRUE, nullptr, nullptr,
                        OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER | OFN_FILEMUSTEXIST,
                        L"(*.wav)|*.wav||", this);
    // The chooser holds only a pointer to this text, so folder must live until DoModal returns.
    chooser.m_ofn.lpstrInitialDir = folder;
    if (chooser.DoModal() != IDOK) return;
    const CString name = chooser.GetFileName();
    // Checked before the copy, so a refused file leaves nothing in the sound folder. A name of 63
    // characters passes, one of 64 doesn't.
    if (name.GetLength() > kSoundFileChars) {
        AfxMessageBox(LoadLangString(IDS_FILE_NAME_TOO_LONG));
        return;
    }
    // The filter doesn't stop someone from typing another file's name, so the ending is checked
    // here, in upper or lower case.
    if (name.GetLength() < 4 || name.Right(4).CompareNoCase(L".WAV") != 0) {
        AfxMessageBox(LoadLangString(IDS_FILE_TYPE_MISMATCH));
        return;
    }
    // A file of the folder is taken as it is: a copy onto itself would empty it.
    const CString target = folder + name;
    // The FALSE lets the copy replace a file of the same name already in the folder.
    if (!SameFile(chooser.GetPathName(), target) && !::CopyFile(chooser.GetPathName(), target, FALSE)) {
        AfxMessageBox(LoadLangString(IDS_COPY_FAILED));
        return;
    }
    // Just the name is kept, since LinkageSoundPath adds the folder. The rule itself changes only
    // on Save.
    SetDlgItemText(IDC_LINKAGE_SOUND_FILE, name);
    MarkChanged();
}

void CAlarmLinkage::OnTestSound() {
    // Ends a test that is still playing before another starts.
    sound_.Stop();
    if (m_soundType.GetCurSel() != kCustomSound) {
        // Beep returns only when the tone is over, so the four tones hold the dialog for about a
        // second.
        for (const DWORD hz : kBeepHz) ::Beep(hz, kBeepMs);
        return;
    }
    CString name;
    GetDlgItemText(IDC_LINKAGE_SOUND_FILE, name);
    // The name on screen is tried, saved or not. One that isn't a plain file name gives an empty
    // path and no sound.
    const CString path = LinkageSoundPath(name);
    if (!path.IsEmpty() && sound_.LoadFile(path)) sound_.Play();
}

void CAlarmLinkage::OnListClick(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // Clicking the current row again also loads its stored values and so discards unsaved edits.
    MakeCurrent(reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->iItem);
}

// A row chosen with the keyboard becomes current as a clicked one does.
void CAlarmLinkage::OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const auto* change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    // Only the step from unselected to selected counts; focus changes and rows losing the
    // selection are ignored.
    const bool selected = (change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
                          !(change->uOldState & LVIS_SELECTED);
    // The row that is already current is skipped, as loading it again would throw away edits in
    // progress.
    if (!showing_ && selected && change->iItem != current_) MakeCurrent(change->iItem);
}

void CAlarmLinkage::OnFieldChange() { MarkChanged(); }

void CAlarmLinkage::OnSoundCheck() {
    const bool sound = IsDlgButtonChecked(IDC_LINKAGE_SOUND) == BST_CHECKED;
    EnableSoundControls(sound);
    // Turning sound on doesn't enable Browse by itself: the sound type must be custom as well.
    if (sound)
        EnableBrowse();
    else
        GetDlgItem(IDC_LINKAGE_BROWSE)->EnableWindow(FALSE);
    MarkChanged();
}

void CAlarmLinkage::OnRecordCheck() {
    // The seconds can be chosen only while recording is on, as ShowRule also arranges for a stored
    // rule.
    GetDlgItem(IDC_LINKAGE_RECORD_SECONDS)
        ->EnableWindow(IsDlgButtonChecked(IDC_LINKAGE_RECORD) == BST_CHECKED);
    MarkChanged();
}

void CAlarmLinkage::OnSoundTypeChange() {
    // Browse follows the new type at once, before anything is saved.
    EnableBrowse();
    MarkChanged();
}

void CAlarmLinkage::OnDestroy() {
    // Stops a test sound while the window still exists, so it doesn't play on after the dialog
    // closes.
    if (sound_.IsLoaded()) sound_.Stop();
    CDialog::OnDestroy();
}
