// What else refers to devices: the recording schedules, the alarm-linkage rules and the twenty
// groups of the main window. Kept consistent here when a schedule, a rule or a device goes away;
// also which group holds a device and the items of the group tree. All three live in memory
// only: nothing stores them, and every start begins with none.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/device.h"
#include "cstring.h"
#include "wintypes.h"

// The registry's map from device id to device (devices and channels), in id order.
using DeviceMap = std::map<int, CIDevice*>;

// One weekly recording schedule, edited in place by the schedule dialog.
struct ScheduleTable {
    static constexpr int kDays = 7;  // Sunday first
    static constexpr int kSlots = 100;
    // The slot of a quarter of an hour: 4 * hour + quarter; it holds kRecordSlot when recorded.
    static constexpr int kRecordSlot = 3;

    int id = 0;
    int dayMarkers[kDays] = {-1, -1, -1, -1, -1, -1, -1};
    CString name;
    int slots[kDays][kSlots] = {};
};

// One alarm-linkage rule: what the main window keeps of the rule editor's records.
struct AlarmLinkageRule {
    int id = 0;
    int TriggerProc = 0;  // action flags
    int SoundType = 0;
    int RingTime = 0;  // seconds of sound
    int RecSpan = 0;   // seconds of recording
    CString SoundFile;
    CString Name;
};

// A group of one monitor: record index = monitor * 10 + group.
constexpr int kGroupsPerMonitor = 10;
constexpr int kGroupMonitors = 2;
constexpr int kGroupRecords = kGroupsPerMonitor * kGroupMonitors;
constexpr int kNoGroup = 0xFFFF;

struct GroupInfo {
    int ID = 0;
    wchar_t GroupName[32] = {};
    int PatrolDelay = 0;  // seconds in a tour
    int Is_Patrol = 0;    // takes part in the tour between groups
    int Layout = 0;       // tile count when opened
    int Field6 = 0;       // members are toured within the group
    int spare = 0;
    std::vector<int> members;  // device ids in tour and display order
};

// The group tree control (the group code implements it); positions are member positions.
class IGroupTree {
public:
    virtual ~IGroupTree() = default;
    virtual void DeleteMemberItem(int group, int position) = 0;
    // Renumbers the group's member items and re-captions the group.
    virtual void UpdateGroupItem(int group) = 0;
    virtual void SetMemberText(int group, int position, LPCWSTR text) = 0;
};

// An item of the group tree as BuildGroupTree lays it out; images index the tree's image list
// of skin icons 65, 59 and 66.
struct GroupTreeItem {
    CString text;
    int image = 0;
    LPARAM data = 0;  // monitor item 0, group item its record index, member its position
    std::vector<GroupTreeItem> children;
};

class CRegistryReferences {
public:
    explicit CRegistryReferences(const DeviceMap& devices) : devices_(devices) {}

    // NULL: no tree to keep in step.
    void SetGroupTree(IGroupTree* tree) { groupTree_ = tree; }

    // A deleted schedule or rule: every camera and channel that used it gets 0 (their change
    // bits stay set for the next configuration of the device).
    void ClearRecordSchedule(int scheduleId);
    void ClearAlarmLinkage(int ruleId);

    // The first group holding the device: record index << 8 | member position; kNoGroup when none.
    int FindDeviceGroup(int deviceId) const;
    // Removes the device from the first group holding it (only that one); a group left empty
    // leaves the tour between groups. FALSE when no group holds it.
    BOOL RemoveDeviceFromGroups(int deviceId);

    // After a rename: the device's member item in the group tree, when a group holds it.
    void RenameGroupMember(const CIDevice& device);

    // Called after every change of a group, schedule or rule; they are kept in memory only, so
    // these store nothing.
    void SaveGroupInfo(int /*group*/, BOOL /*headerOnly*/) {}
    void SaveSchedules() {}
    void SaveLinkageRules() {}

    void FreeLinkageRules() { m_linkageRules.clear(); }

    // Monitor items (string 153; "%s-%d" with the monitor number when there are several), each
    // with its ten groups ("%s [%d]": name and member count), each with its members' names.
    std::vector<GroupTreeItem> BuildGroupTree(int monitorCount) const;

    std::vector<ScheduleTable> m_schedules;
    std::map<int, std::unique_ptr<AlarmLinkageRule>> m_linkageRules;
    GroupInfo m_groups[kGroupRecords];

private:
    bool FindMember(int deviceId, int& group, int& position) const;

    const DeviceMap& devices_;
    IGroupTree* groupTree_ = nullptr;
};
