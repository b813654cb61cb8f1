// The group records' rules: members added under the cap of 72, moved within a group and between
// groups (as the tree's drops give them), removed, and the tour flag of a group left empty.
#include "group_model.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using liveview::GroupChange;
using liveview::kFront;
using liveview::kGroupMemberLimit;

// With the default start each id equals its position, so an expected order can be read directly as
// the old positions.
std::vector<int> Members(int count, int first = 0) {
    std::vector<int> members(count);
    std::iota(members.begin(), members.end(), first);
    return members;
}

TEST(GroupModel, MovesWithinAGroupEndJustAfterTheDropItem) {
    // from and after are positions before the move. In the first case member 0 is taken out and
    // put behind old position 2, which gives 1, 2, 0, 3, 4.
    struct Case {
        int from;
        int after;
        std::vector<int> order;
        GroupChange change;
    };
    const Case cases[] = {
        {0, 2, {1, 2, 0, 3, 4}, GroupChange::kChanged},        {3, 0, {0, 3, 1, 2, 4}, GroupChange::kChanged},
        {4, kFront, {4, 0, 1, 2, 3}, GroupChange::kChanged},   {0, 4, {1, 2, 3, 4, 0}, GroupChange::kChanged},
        {2, 1, {0, 1, 2, 3, 4}, GroupChange::kUnchanged},       // onto the member right before it
        {2, 2, {0, 1, 2, 3, 4}, GroupChange::kUnchanged},       // onto itself
        {0, kFront, {0, 1, 2, 3, 4}, GroupChange::kUnchanged},  // already first
        {5, 0, {0, 1, 2, 3, 4}, GroupChange::kUnchanged},       // no such member
        {1, 7, {0, 1, 2, 3, 4}, GroupChange::kUnchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " after " << c.after);
        // Declared inside the loop so that no case starts from the order left by the one before.
        GroupInfo groups[kGroupRecords];
        groups[3].members = Members(5);
        // Source and target are the same record, so this takes the path where removing the member
        // shifts the positions behind it.
        EXPECT_EQ(liveview::MoveMember(groups, 3, c.from, 3, c.after), c.change);
        EXPECT_EQ(groups[3].members, c.order);
    }
}

TEST(GroupModel, MovesBetweenGroupsKeepTheCapAndEndTheEmptiedGroupsTour) {
    GroupInfo groups[kGroupRecords];
    groups[0].members = {100};
    groups[0].Is_Patrol = 1;
    groups[11].members = {1, 2};
    groups[11].Is_Patrol = 1;
    // Id 100 goes behind position 0 of record 11, between 1 and 2. It was the last member of
    // record 0, so that group's tour ends while the tour of the receiving group goes on.
    EXPECT_EQ(liveview::MoveMember(groups, 0, 0, 11, 0), GroupChange::kChanged);
    EXPECT_EQ(groups[11].members, (std::vector<int>{1, 100, 2}));
    EXPECT_TRUE(groups[0].members.empty());
    EXPECT_EQ(groups[0].Is_Patrol, 0);
    EXPECT_EQ(groups[11].Is_Patrol, 1);

    // Position 2 is id 2 by now, because 100 was inserted before it. kFront also serves as the
    // place in an empty group.
    EXPECT_EQ(liveview::MoveMember(groups, 11, 2, 5, kFront), GroupChange::kChanged);
    EXPECT_EQ(groups[5].members, (std::vector<int>{2}));

    // A full group takes nothing and the source keeps its member.
    groups[7].members = Members(kGroupMemberLimit, 1000);
    // The cap has to be tested before the member is taken from its source, or a refused move would
    // lose it.
    EXPECT_EQ(liveview::MoveMember(groups, 11, 0, 7, 3), GroupChange::kFull);
    EXPECT_EQ(groups[11].members, (std::vector<int>{1, 100}));
    EXPECT_EQ(groups[7].members.size(), static_cast<size_t>(kGroupMemberLimit));
    // Records outside the twenty change nothing.
    EXPECT_EQ(liveview::MoveMember(groups, 11, 0, kGroupRecords, kFront), GroupChange::kUnchanged);
    // A negative source record must be turned away before it is used as an index into the array.
    EXPECT_EQ(liveview::MoveMember(groups, -1, 0, 11, kFront), GroupChange::kUnchanged);
}

TEST(GroupModel, AddingStopsAtTheCapSoPositionsFitTheirByte) {
    GroupInfo group;
    // Ids 1 to 71, which leaves exactly one free place.
    for (int id = 1; id < kGroupMemberLimit; ++id)
        ASSERT_EQ(liveview::AppendMember(group, id), GroupChange::kChanged);
    EXPECT_EQ(liveview::InsertMember(group, 0, 500), GroupChange::kChanged);  // the 72nd
    EXPECT_EQ(group.members[1], 500);
    EXPECT_EQ(liveview::AppendMember(group, 501), GroupChange::kFull);
    EXPECT_EQ(liveview::InsertMember(group, kFront, 502), GroupChange::kFull);
    EXPECT_EQ(group.members.size(), static_cast<size_t>(kGroupMemberLimit));
    // Valid positions are 0 to 71, so 72 is out of range. The answer is kUnchanged although the
    // group is also full: a bad position is reported ahead of the cap.
    EXPECT_EQ(liveview::InsertMember(group, kGroupMemberLimit, 503), GroupChange::kUnchanged);

    // FindDeviceGroup packs the position into 8 bits: the last position of the last record fits.
    DeviceMap devices;
    CRegistryReferences references(devices);
    references.m_groups[kGroupRecords - 1] = group;
    const int last = group.members.back();
    // The record sits above the low 8 bits and the position in them: 19 << 8 | 71 is 4935. A
    // position above 255 would spill into the record number.
    EXPECT_EQ(references.FindDeviceGroup(last), (kGroupRecords - 1) << 8 | (kGroupMemberLimit - 1));
}

TEST(GroupModel, RemovingEndsTheTourOfAnEmptiedGroup) {
    GroupInfo group;
    group.members = {7, 8};
    group.Is_Patrol = 1;
    // Position 2 is one past the last of two members. A refused removal returns false and leaves
    // the tour flag alone.
    EXPECT_FALSE(liveview::RemoveMemberAt(group, 2));
    EXPECT_FALSE(liveview::RemoveDevice(group, 9));
    EXPECT_TRUE(liveview::RemoveDevice(group, 8));
    // One member is left, so the tour goes on; the next removal empties the group and ends it.
    EXPECT_EQ(group.Is_Patrol, 1);
    EXPECT_TRUE(liveview::RemoveMemberAt(group, 0));
    EXPECT_EQ(group.Is_Patrol, 0);

    group.members = {1, 2, 3};
    group.Is_Patrol = 1;
    wcscpy(group.GroupName, L"Hall");
    liveview::RemoveAllMembers(group);
    EXPECT_TRUE(group.members.empty());
    EXPECT_EQ(group.Is_Patrol, 0);
    // RemoveAllMembers keeps the group's name, and the caption follows with the count in brackets.
    EXPECT_EQ(liveview::GroupCaption(group), CString(L"Hall [0]"));
}

}  // namespace
