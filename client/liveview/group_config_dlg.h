// The group configuration dialog (template 284): the devices that are in no group on the left,
// the members of the group chosen in the drop-down on the right, "-->" and "<--" between them.
// Moves change the records at once (Cancel keeps them); the caller rebuilds the group tree when
// Modified() says so.
#pragma once

#include "afxwin.h"
#include "core/registry_references.h"

namespace liveview {

class CGroupConfig : public CDialog {
public:
    explicit CGroupConfig(CWnd* pParent = nullptr);

    // Set before DoModal: the device map, the group records with their save, and the monitors
    // whose groups are offered.
    void Attach(const DeviceMap* devices, CRegistryReferences* references, int monitorCount);
    bool Modified() const { return modified_; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnGroupChanged();
    afx_msg void OnAddMembers();
    afx_msg void OnRemoveMembers();
    DECLARE_MESSAGE_MAP()

private:
    // A row for a camera or channel (item data: the device id); FALSE for other kinds.
    BOOL AddRow(CListCtrl& list, const CIDevice& device);
    const CIDevice* RowDevice(const CListCtrl& list, int row) const;
    // The record of the drop-down's selection, -1 without one.
    int SelectedRecord() const;
    void FillMembers();

    const DeviceMap* devices_ = nullptr;
    CRegistryReferences* references_ = nullptr;
    int monitorCount_ = 1;
    bool modified_ = false;
    CListCtrl deviceList_;
    CListCtrl memberList_;
    CComboBox groups_;
};

}  // namespace liveview
