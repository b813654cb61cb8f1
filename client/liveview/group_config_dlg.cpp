/*
 * Lets the user move cameras and channels between a list of free devices and the group picked in a
 * drop-down. Attach must supply the device map and the group records before the dialog opens;
 * OnInitDialog then fills both lists and the drop-down. Rows carry device ids and drop-down
 * entries carry record numbers as item data, so the handlers reach the records through these and
 * not through screen positions. Adding and removing go through the group model functions, then
 * save the record and set modified_.
 */
#include "group_config_dlg.h"

#include <algorithm>
#include <vector>

#include "common/language.h"
#include "group_model.h"
#include "ostrel_resource.h"

namespace liveview {

namespace {

constexpr UINT kTextDvs = 151;

CString MonitorCaption(int monitor, int monitorCount) {
    CString caption = LoadLangString(IDS_VIDEO_MONITOR);
    if (monitorCount > 1) caption.Format(L"%s-%d", LoadLangString(IDS_VIDEO_MONITOR), monitor + 1);
    return caption;
}

}  // namespace

BEGIN_MESSAGE_MAP(CGroupConfig, CDialog)
ON_CBN_SELCHANGE(IDC_GROUP_CONFIG_CHOICE, &ThisClass::OnGroupChanged)
ON_BN_CLICKED(IDC_GROUP_CONFIG_ADD, &ThisClass::OnAddMembers)
ON_BN_CLICKED(IDC_GROUP_CONFIG_REMOVE, &ThisClass::OnRemoveMembers)
END_MESSAGE_MAP()

CGroupConfig::CGroupConfig(CWnd* pParent) : CDialog(IDD_GROUP_CONFIG, pParent) {}

// Keeps just the pointers, so both objects must outlive the dialog. The clamp holds the later
// loops inside the offered range: a count of 0 becomes 1.
void CGroupConfig::Attach(const DeviceMap* devices, CRegistryReferences* references, int monitorCount) {
    devices_ = devices;
    references_ = references;
    monitorCount_ = std::clamp(monitorCount, 1, kGroupMonitors);
}

void CGroupConfig::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GROUP_CONFIG_DEVICES, deviceList_);
    DDX_Control(pDX, IDC_GROUP_CONFIG_MEMBERS, memberList_);
    DDX_Control(pDX, IDC_GROUP_CONFIG_CHOICE, groups_);
}

BOOL CGroupConfig::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches the lists and the drop-down to their
    // controls; the lines below need them attached.
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_GROUP_CONFIG);
    for (CListCtrl* list : {&deviceList_, &memberList_}) {
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        list->InsertColumn(0, LoadLangString(IDS_DEVICE_TYPE_COLUMN), LVCFMT_LEFT, 100);
        list->InsertColumn(1, LoadLangString(IDS_DEVICE_COLUMN), LVCFMT_LEFT, 180);
    }
    // Without data the drop-down stays empty, so SelectedRecord gives -1 and the handlers return
    // before they use either pointer.
    if (!devices_ || !references_) return TRUE;
    for (const auto& [id, device] : *devices_) {
        // FindDeviceGroup packs its answer: the record above the low 8 bits, the member position
        // in them. 0x0305 is member 5 of record 3.
        const int found = device ? references_->FindDeviceGroup(id) : kNoGroup;
        // Members of a group of a monitor not offered are free for the offered ones.
        if (device && (found == kNoGroup || (found >> 8) >= monitorCount_ * kGroupsPerMonitor))
            AddRow(deviceList_, *device);
    }
    for (int monitor = 0; monitor < monitorCount_; ++monitor) {
        const CString caption = MonitorCaption(monitor, monitorCount_);
        for (int group = 0; group < kGroupsPerMonitor; ++group) {
            const int record = monitor * kGroupsPerMonitor + group;
            CString entry;
            entry.Format(L"%s-%s", caption.GetString(), references_->m_groups[record].GroupName);
            // AddString returns the index where the entry landed, so the record number sticks to
            // its entry even if the box sorts.
            groups_.SetItemData(groups_.AddString(entry), record);
        }
    }
    if (groups_.GetCount() > 0) {
        groups_.SetCurSel(0);
        FillMembers();
    }
    return TRUE;
}

BOOL CGroupConfig::AddRow(CListCtrl& list, const CIDevice& device) {
    CString kind;
    CString name = device.GetName();
    const CIDevice* parent = device.GetParent();
    // The parent's name goes in front, so channels of different parents can be told apart. A
    // channel without a parent ends in FALSE and gets no row.
    if (device.GetType() == kDeviceChannel && parent) {
        const int parentType = parent->GetType();
        kind = LoadLangString(parentType == kDeviceRtspServer ? IDS_RTSP_SERVER
                              : parentType == kDeviceDvs      ? kTextDvs
                                                              : IDS_NVR);
        name.Format(L"%s %s", parent->GetName(), device.GetName());
    } else if (device.GetType() == kDeviceIpCamera) {
        kind = LoadLangString(IDS_IP_CAMERA);
    } else {
        return FALSE;
    }
    const int row = list.InsertItem(list.GetItemCount(), kind);
    list.SetItemText(row, 1, name);
    list.SetItemData(row, static_cast<DWORD_PTR>(device.GetID()));
    return TRUE;
}

const CIDevice* CGroupConfig::RowDevice(const CListCtrl& list, int row) const {
    const auto found = devices_->find(static_cast<int>(list.GetItemData(row)));
    return found == devices_->end() ? nullptr : found->second;
}

int CGroupConfig::SelectedRecord() const {
    const int selected = groups_.GetCurSel();
    return selected == CB_ERR ? -1 : static_cast<int>(groups_.GetItemData(selected));
}

void CGroupConfig::FillMembers() {
    memberList_.DeleteAllItems();
    const int record = SelectedRecord();
    if (record < 0 || !references_) return;
    // Ids without a device in the map get no row, so rows and member positions can differ. With
    // members 7, 8, 9 and 8 unknown, device 9 is in row 1 but at position 2.
    for (const int id : references_->m_groups[record].members) {
        const auto found = devices_->find(id);
        if (found != devices_->end() && found->second) AddRow(memberList_, *found->second);
    }
}

void CGroupConfig::OnGroupChanged() { FillMembers(); }

// Appends the selected devices to the chosen group. Their rows are gathered first and deleted
// after the loop, because deleting inside it would shift the indices GetNextItem continues from.
void CGroupConfig::OnAddMembers() {
    const int record = SelectedRecord();
    if (record < 0 || !references_) return;
    GroupInfo& group = references_->m_groups[record];
    std::vector<int> moved;
    for (int row = deviceList_.GetNextItem(-1, LVNI_SELECTED); row != -1;
         row = deviceList_.GetNextItem(row, LVNI_SELECTED)) {
        const CIDevice* device = RowDevice(deviceList_, row);
        if (!device) continue;
        const int found = references_->FindDeviceGroup(device->GetID());
        if (found != kNoGroup) {
            // Only a group of a monitor not offered may let it go.
            if ((found >> 8) < monitorCount_ * kGroupsPerMonitor) continue;
            RemoveMemberAt(references_->m_groups[found >> 8], found & 0xFF);
            references_->SaveGroupInfo(found >> 8, FALSE);
        }
        // A full group ends the loop, but devices appended before stay: their rows are still
        // deleted and the record is still saved.
        if (AppendMember(group, device->GetID()) == GroupChange::kFull) {
            AfxMessageBox(LoadLangString(IDS_GROUP_FULL), MB_OK);
            break;
        }
        AddRow(memberList_, *device);
        moved.push_back(row);
    }
    // From the bottom up, so the remaining indices stay valid: deleting row 1 first would turn row
    // 3 into row 2.
    for (auto row = moved.rbegin(); row != moved.rend(); ++row) deviceList_.DeleteItem(*row);
    if (moved.empty()) return;
    references_->SaveGroupInfo(record, FALSE);
    modified_ = true;
}

void CGroupConfig::OnRemoveMembers() {
    const int record = SelectedRecord();
    if (record < 0 || !references_) return;
    std::vector<int> rows;
    for (int row = memberList_.GetNextItem(-1, LVNI_SELECTED); row != -1;
         row = memberList_.GetNextItem(row, LVNI_SELECTED))
        rows.push_back(row);
    if (rows.empty()) return;
    GroupInfo& group = references_->m_groups[record];
    // Backwards for the same reason as in OnAddMembers, so the devices reach the free list in
    // reverse order.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        // By the row's device: rows exist only for known devices, so positions can differ.
        const CIDevice* device = RowDevice(memberList_, *row);
        if (device) RemoveDevice(group, device->GetID());
        memberList_.DeleteItem(*row);
        if (device) AddRow(deviceList_, *device);
    }
    references_->SaveGroupInfo(record, FALSE);
    modified_ = true;
}

}  // namespace liveview
