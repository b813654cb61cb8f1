// What the camera page and the channel page of the device configuration window share: the
// alarm-linkage and schedule choices, the stream choices, the live-view performance, the PTZ
// tour with its presets, the name checks and Save. A page edits one device at a time; nothing
// reaches the device before Save, which has the window apply and store it. A pane, not a dialog
// of its own: Enter and Esc never end it, and only a click on Save saves.
#pragma once

#include <vector>

#include "afxwin.h"
#include "rule_ctrl.h"

class CDeviceRegistry;
class CDevConfigPane;
class CIDevice;
class UserSession;

class CDevicePage : public CDialog {
public:
    // The ids of the three choices, which differ between the pages.
    struct ChoiceIds {
        int motion, input, schedule;
    };

    CDevicePage(UINT templateId, ChoiceIds choices, CDeviceRegistry& registry, const UserSession& session);

    // Creates the page as a hidden child of the window, which applies its saves.
    BOOL CreatePage(CDevConfigPane* owner);
    // Forgets the device, which is about to go: nothing can be written to it any more.
    void ClearDevice() { device_ = nullptr; }
    CIDevice* Device() const { return device_; }

    BOOL m_bDefaultPerformance = FALSE, m_bAutoPoll = FALSE;
    CComboBox m_cbMotion, m_cbInput, m_cbSchedule, m_cbPlayStream, m_cbRecordStream;
    CComboBox m_cbPollInterval, m_cbSpeed;
    CRuleCtrl m_ruler;
    CListCtrl m_lstPresets;

protected:
    BOOL OnInitDialog() override;
    // Enter outside a button does nothing on the page.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Save is the click on button 1; any other IDOK or IDCANCEL (Enter, Esc) does nothing.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override {}
    virtual void OnSave() = 0;

    // Makes the device current with its change bits cleared, and shows its shared values;
    // the schedule of a device whose schedule was deleted becomes 0. The page's own values
    // follow, then LoadDone.
    void LoadShared(CIDevice* device);
    // Shows the values and disables Save.
    void LoadDone();
    // The name checks of Save: an empty name, and for a changed one a name in use or with an
    // illegal character, each refused with its message on the edit. The name comes back trimmed.
    bool AcceptName(CString& name, const CIDevice& device, int editId);
    // Writes the shared values (after the page's own), then the window applies and stores the
    // device and Save is disabled.
    void WriteSharedAndApply(CIDevice* device);

    void EnableSave(BOOL enable);
    afx_msg void OnChanged(UINT id);
    afx_msg void OnDefaultPerformance();
    afx_msg void OnAddPreset();
    afx_msg void OnDeletePreset();
    afx_msg void OnPresetNumberChanged();
    afx_msg LRESULT OnRulePosChange(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CDeviceRegistry& registry_;
    const UserSession& session_;
    CDevConfigPane* owner_ = nullptr;
    CIDevice* device_ = nullptr;

private:
    void ShowPerformanceRuler(BOOL show);

    const UINT templateId_;
    const ChoiceIds choices_;
    std::vector<int> presets_;
    int presetNumber_ = 1;
};
