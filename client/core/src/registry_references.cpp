/*
 * Keeps devices and groups in step when something they refer to is removed or renamed, and builds
 * the tree that shows the groups. Schedule and rule references in devices are reset to 0, while
 * group changes go through FindMember, which turns a device ID into a group and position. The
 * group data is changed before the tree, and the tree may be absent.
 */
#include "core/registry_references.h"

#include <algorithm>

#include "common/language.h"

namespace {

constexpr UINT kTextVideoMonitor = 153;

bool UsesRules(const CIDevice& device) {
    return device.GetType() == kDeviceChannel || device.GetType() == kDeviceIpCamera;
}

}  // namespace

void CRegistryReferences::ClearRecordSchedule(int scheduleId) {
    for (const auto& [id, device] : devices_)
        if (UsesRules(*device) && device->GetRecordScheduleID() == scheduleId) device->SetRecordScheduleID(0);
}

void CRegistryReferences::ClearAlarmLinkage(int ruleId) {
    for (const auto& [id, device] : devices_) {
        if (!UsesRules(*device)) continue;
        // The search goes on after a match, because one rule may sit in several slots.
        for (int slot = 0; slot < kAlarmLinkageSlots; ++slot)
            if (device->GetAlarmLinkage(slot) == ruleId) device->SetAlarmLinkage(slot, 0);
    }
}

// Finds the first group holding the device. The outputs are valid only when it returns true: after
// a failed search, group equals kGroupRecords and position is past the end.
bool CRegistryReferences::FindMember(int deviceId, int& group, int& position) const {
    for (group = 0; group < kGroupRecords; ++group) {
        const std::vector<int>& members = m_groups[group].members;
        const auto found = std::find(members.begin(), members.end(), deviceId);
        position = static_cast<int>(found - members.begin());
        if (found != members.end()) return true;
    }
    return false;
}

int CRegistryReferences::FindDeviceGroup(int deviceId) const {
    int group = 0;
    int position = 0;
    // Group 2 and position 5 give 2 * 256 + 5 = 517. The two can be separated again as long as the
    // position is below 256.
    return FindMember(deviceId, group, position) ? group << 8 | position : kNoGroup;
}

BOOL CRegistryReferences::RemoveDeviceFromGroups(int deviceId) {
    int group = 0;
    int position = 0;
    if (!FindMember(deviceId, group, position)) return FALSE;
    GroupInfo& info = m_groups[group];
    info.members.erase(info.members.begin() + position);
    if (info.members.empty()) {
        info.Is_Patrol = 0;
        SaveGroupInfo(group, TRUE);
    }
    if (groupTree_) {
        // The position from before the erase is still the right one for the tree, whose item has
        // not been removed yet.
        groupTree_->DeleteMemberItem(group, position);
        groupTree_->UpdateGroupItem(group);
    }
    return TRUE;
}

void CRegistryReferences::RenameGroupMember(const CIDevice& device) {
    int group = 0;
    int position = 0;
    if (groupTree_ && FindMember(device.GetID(), group, position))
        groupTree_->SetMemberText(group, position, device.GetName());
}

std::vector<GroupTreeItem> CRegistryReferences::BuildGroupTree(int monitorCount) const {
    std::vector<GroupTreeItem> monitors;
    // A negative count gives an empty tree, and a count above kGroupMonitors is cut to it.
    const int shown = std::clamp(monitorCount, 0, kGroupMonitors);
    for (int monitor = 0; monitor < shown; ++monitor) {
        GroupTreeItem& monitorItem = monitors.emplace_back();
        monitorItem.text = LoadLangString(kTextVideoMonitor);
        // A single monitor carries no number; with two, the names end in "-1" and "-2".
        if (monitorCount > 1)
            monitorItem.text.Format(L"%s-%d", LoadLangString(kTextVideoMonitor), monitor + 1);
        for (int group = monitor * kGroupsPerMonitor; group < (monitor + 1) * kGroupsPerMonitor; ++group) {
            const GroupInfo& info = m_groups[group];
            GroupTreeItem& groupItem = monitorItem.children.emplace_back();
            groupItem.text.Format(L"%s [%d]", info.GroupName, static_cast<int>(info.members.size()));
            groupItem.data = group;
            for (size_t position = 0; position < info.members.size(); ++position) {
                GroupTreeItem& member = groupItem.children.emplace_back();
                const auto device = devices_.find(info.members[position]);
                // A member whose device is unknown still gets an item, with empty text, so tree
                // positions match the indexes in members.
                if (device != devices_.end()) member.text = device->second->GetName();
                member.image = 1;
                member.data = static_cast<LPARAM>(position);
            }
        }
    }
    return monitors;
}
