/*
 * Holds the checks and edits on group records in one place, so the tree and the dialogs share the
 * same limits. Positions and the member cap are checked before a record changes, and the result
 * tells the caller whether there is anything to save or redraw. Functions that can empty a group
 * also clear its Is_Patrol.
 */
#include "group_model.h"

#include <algorithm>

namespace liveview {

namespace {

bool HoldsPosition(const GroupInfo& group, int position) {
    return position >= 0 && position < static_cast<int>(group.members.size());
}

void LeaveTourWhenEmpty(GroupInfo& group) {
    if (group.members.empty()) group.Is_Patrol = 0;
}

}  // namespace

CString GroupCaption(const GroupInfo& group) {
    CString caption;
    caption.Format(L"%s [%d]", group.GroupName, static_cast<int>(group.members.size()));
    return caption;
}

GroupChange InsertMember(GroupInfo& group, int position, int deviceId) {
    if (position != kFront && !HoldsPosition(group, position)) return GroupChange::kUnchanged;
    if (static_cast<int>(group.members.size()) >= kGroupMemberLimit) return GroupChange::kFull;
    // The position names the member to insert behind, hence the + 1: kFront (-1) gives index 0.
    // AppendMember on an empty group passes 0 - 1, which is kFront too.
    group.members.insert(group.members.begin() + (position + 1), deviceId);
    return GroupChange::kChanged;
}

GroupChange MoveMember(GroupInfo (&groups)[kGroupRecords], int fromGroup, int from, int toGroup, int after) {
    if (fromGroup < 0 || fromGroup >= kGroupRecords || toGroup < 0 || toGroup >= kGroupRecords)
        return GroupChange::kUnchanged;
    GroupInfo& source = groups[fromGroup];
    GroupInfo& target = groups[toGroup];
    if (!HoldsPosition(source, from) || (after != kFront && !HoldsPosition(target, after)))
        return GroupChange::kUnchanged;
    if (fromGroup == toGroup) {
        // On itself, or on the member right before it: the order stays.
        if (from == after || from == after + 1) return GroupChange::kUnchanged;
        auto& members = source.members;
        // Rotating shifts the members between the two places by one. For A B C D, from 3 after 0
        // gives A D B C; from 0 after 2 gives B C A D.
        if (from > after)
            std::rotate(members.begin() + (after + 1), members.begin() + from, members.begin() + from + 1);
        else
            std::rotate(members.begin() + from, members.begin() + from + 1, members.begin() + after + 1);
        return GroupChange::kChanged;
    }
    const int deviceId = source.members[from];
    // Insertion comes first, so a full target leaves the source untouched and the device is not
    // lost.
    const GroupChange added = InsertMember(target, after, deviceId);
    if (added != GroupChange::kChanged) return added;
    source.members.erase(source.members.begin() + from);
    LeaveTourWhenEmpty(source);
    return GroupChange::kChanged;
}

bool RemoveMemberAt(GroupInfo& group, int position) {
    if (!HoldsPosition(group, position)) return false;
    group.members.erase(group.members.begin() + position);
    LeaveTourWhenEmpty(group);
    return true;
}

void RemoveAllMembers(GroupInfo& group) {
    group.members.clear();
    group.Is_Patrol = 0;
}

bool RemoveDevice(GroupInfo& group, int deviceId) {
    const auto found = std::find(group.members.begin(), group.members.end(), deviceId);
    return found != group.members.end() &&
           RemoveMemberAt(group, static_cast<int>(found - group.members.begin()));
}

}  // namespace liveview
