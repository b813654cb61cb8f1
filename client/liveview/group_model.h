// The rules of the twenty group records that the group tree and the group dialogs change: adding,
// moving and removing members under the cap of 72, and the group's caption. A record's member
// positions stay below the cap everywhere, so the 8-bit position of FindDeviceGroup always holds
// them.
#pragma once

#include "core/registry_references.h"
#include "cstring.h"

namespace liveview {

inline constexpr int kGroupMemberLimit = 72;
// A drop "after" this position puts a member first.
inline constexpr int kFront = -1;

enum class GroupChange {
    kChanged,
    kUnchanged,  // nothing to do, or a position that is not the group's
    kFull,       // the target group holds kGroupMemberLimit members
};

// "%s [%d]": the group's name and its member count.
CString GroupCaption(const GroupInfo& group);

// Adds the device after `position` (kFront: first; the member count: last).
GroupChange InsertMember(GroupInfo& group, int position, int deviceId);
inline GroupChange AppendMember(GroupInfo& group, int deviceId) {
    return InsertMember(group, static_cast<int>(group.members.size()) - 1, deviceId);
}

// Moves member `from` of record `fromGroup` to just after member `after` of record `toGroup`
// (kFront: first). Dropping a member on itself or on the member before it changes nothing; a
// source group left empty leaves the tour between groups.
GroupChange MoveMember(GroupInfo (&groups)[kGroupRecords], int fromGroup, int from, int toGroup, int after);

// Removes the member at `position`, or every member; a group left empty leaves the tour.
bool RemoveMemberAt(GroupInfo& group, int position);
void RemoveAllMembers(GroupInfo& group);
// Removes the device's entry; false when the group does not hold it.
bool RemoveDevice(GroupInfo& group, int deviceId);

}  // namespace liveview
