// The property dialog of one group (template 222): name, dwell time, layout and the two tour
// options. It edits copies; the group tree writes them back with ApplyTo after OK.
#pragma once

#include "afxwin.h"
#include "core/registry_references.h"

namespace liveview {

class CGroupProperty : public CDialog {
public:
    explicit CGroupProperty(const GroupInfo& group, CWnd* pParent = nullptr);

    // Is_Patrol, the name (blanks trimmed, at most 30 characters), PatrolDelay, Layout, Field6.
    void ApplyTo(GroupInfo& group) const;

    UINT m_nDelay = 0;
    CString m_strName;
    int m_bTourGroups = 0;
    int m_nLayout = 0;
    int m_bTourMembers = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnTourGroups();
    afx_msg void OnTourMembers();
    DECLARE_MESSAGE_MAP()

private:
    // Keeps the two tour options apart: `clicked` on clears `other`.
    void Exclude(int clicked, int other);

    bool hasMembers_ = false;
    CComboBox layouts_;
};

}  // namespace liveview
