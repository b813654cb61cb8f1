// The alarm-linkage rule editor: lists the main window's rules and adds, changes and deletes them
// in place, each change at once under the main window's linkage lock. A deleted rule's id is sent
// to the main window first (WM_LINKAGE_DELETED), so that devices drop it from their slots. The
// test button plays a rule's sound: four beeps for the system sound, or the custom ".wav" file
// from the "Sound" folder beside the program.
#pragma once

#include <map>
#include <memory>

#include "afx_sync.h"
#include "afxwin.h"
#include "core/registry_references.h"
#include "wave_sound.h"

// To the main window before a rule goes: wParam its id.
constexpr UINT WM_LINKAGE_DELETED = 0x422;

// What a rule does when a device raises an alarm (AlarmLinkageRule::TriggerProc).
enum LinkageAction : int {
    kLinkEMapHint = 0x1,
    kLinkDatabase = 0x2,
    kLinkSound = 0x4,
    kLinkRecord = 0x8,
    kLinkVideoPopUp = 0x10,
};
// AlarmLinkageRule::SoundType
constexpr int kSystemSound = 0;
constexpr int kCustomSound = 1;

using LinkageRules = std::map<int, std::unique_ptr<AlarmLinkageRule>>;

// The full path of a custom alarm sound: "<program folder>Sound\<name>". Empty unless the name
// is one plain file name (no separator, drive, control character, "." or ".."), so that a typed
// name never reaches a file outside the folder.
CString LinkageSoundPath(const CString& fileName);

class CAlarmLinkage : public CDialog {
public:
    explicit CAlarmLinkage(CWnd* pParent = nullptr);
    ~CAlarmLinkage() override;

    // The main window's rules, the lock its readers take and the next rule id it hands out
    // (taken and increased by each add); set before DoModal.
    void SetRules(LinkageRules* rules, CCriticalSection* lock, int* nextId);

    int CurrentRow() const { return current_; }

    CListCtrl m_list;
    CComboBox m_soundType;
    CComboBox m_soundSeconds;
    CComboBox m_recordSeconds;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnAdd();
    afx_msg void OnSave();
    afx_msg void OnDelete();
    afx_msg void OnBrowseSound();
    afx_msg void OnTestSound();
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnFieldChange();
    afx_msg void OnSoundCheck();
    afx_msg void OnRecordCheck();
    afx_msg void OnSoundTypeChange();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    AlarmLinkageRule* RuleOfRow(int row) const;
    // Another rule than `except` has the name (letter case counts).
    bool NameTaken(const CString& name, const AlarmLinkageRule* except) const;
    // The name edit's text, trimmed; empty after telling the operator.
    CString CheckedName(const AlarmLinkageRule* except);
    void ShowRule(const AlarmLinkageRule& rule);
    // The controls' values into `rule`; the fields of an action that is off stay as they were.
    void ReadControls(AlarmLinkageRule& rule);
    void MakeCurrent(int row);
    void MarkChanged();
    void EnableSoundControls(bool sound);
    void EnableBrowse();
    void Renumber();

    LinkageRules* rules_ = nullptr;  // the main window's
    CCriticalSection* lock_ = nullptr;
    int* nextId_ = nullptr;
    int current_ = -1;
    bool changed_ = false;
    bool showing_ = false;  // the controls are being filled: their notifications change nothing
    CWaveSound sound_;
};
