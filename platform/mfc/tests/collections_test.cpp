/*
 * Checks the framework's array, list and map classes by comparing their contents with standard
 * containers. The ItemsOf helpers copy an array or a list into a vector, and Ptr makes pointers
 * out of small integers, which are compared but never dereferenced. Within a test the containers
 * carry their contents from step to step, so changing one step shifts the expectations after it.
 * Misuse has to show as std::out_of_range.
 */
#include "afx_collections.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

template <class TYPE, class ARG_TYPE>
std::vector<TYPE> ItemsOf(const CArray<TYPE, ARG_TYPE>& array) {
    // An empty array may give a null pointer; null plus 0 is valid and yields an empty vector.
    return std::vector<TYPE>(array.GetData(), array.GetData() + array.GetSize());
}

std::vector<intptr_t> ItemsOf(const CPtrList& list) {
    std::vector<intptr_t> items;
    // GetNext returns the element at the position and moves the position on; past the tail it
    // becomes null, which ends the loop.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        items.push_back(reinterpret_cast<intptr_t>(list.GetNext(pos)));
    return items;
}

void* Ptr(intptr_t value) { return reinterpret_cast<void*>(value); }

TEST(CArray, GrowsWithZeroedElements) {
    CArray<int, int> array;
    array.SetSize(3);
    EXPECT_EQ(ItemsOf(array), (std::vector<int>{0, 0, 0}));
    array[1] = 5;
    // Index 5 lies beyond the size of 3, so the array grows to 6 and indexes 3 and 4 are zeroed.
    array.SetAtGrow(5, 9);
    EXPECT_EQ(ItemsOf(array), (std::vector<int>{0, 5, 0, 0, 0, 9}));
    EXPECT_EQ(array.GetUpperBound(), 5);
    array.SetSize(2);
    EXPECT_EQ(ItemsOf(array), (std::vector<int>{0, 5}));
    EXPECT_EQ(array.Add(4), 2);

    // InsertAt shifts what follows; beyond the end it first fills the gap.
    array.InsertAt(1, 7, 2);
    EXPECT_EQ(ItemsOf(array), (std::vector<int>{0, 7, 7, 5, 4}));
    // The size is 5 here: indexes 5 and 6 are filled with 0, the 1 lands at 7 and the size becomes
    // 8.
    array.InsertAt(7, 1);
    EXPECT_EQ(ItemsOf(array), (std::vector<int>{0, 7, 7, 5, 4, 0, 0, 1}));
    array.RemoveAt(1, 3);
    EXPECT_EQ(ItemsOf(array), (std::vector<int>{0, 4, 0, 0, 1}));

    CArray<int, int> other;
    other.Add(8);
    other.Add(9);
    array.InsertAt(2, &other);
    EXPECT_EQ(ItemsOf(array), (std::vector<int>{0, 4, 8, 9, 0, 0, 1}));
    array.InsertAt(0, &array);  // an array into itself
    EXPECT_EQ(array.GetSize(), 14);
    // Append returns the index of the first element it added, which is the old size: 8 lands at 14
    // and 9 at 15.
    EXPECT_EQ(array.Append(other), 14);
    EXPECT_EQ(array[15], 9);
    other.Copy(array);
    EXPECT_EQ(ItemsOf(other), ItemsOf(array));
    array.RemoveAll();
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(array.GetData(), nullptr);
}

// names[0] is passed by reference into the storage that growth replaces, so it must be copied
// before the old storage goes. The sizes run 101 after the loop, 301 after SetAtGrow and 351 after
// the insertion. "first" then fills 0 to 150 and 350, with empty strings from 151 to 349.
TEST(CArray, ElementsOfTheArrayItselfSurviveItsGrowth) {
    CArray<std::string> names;
    names.Add("first");
    for (int i = 0; i < 100; ++i) names.Add(names[0]);
    names.SetAtGrow(300, names[0]);
    names.InsertAt(0, names[300], 50);
    ASSERT_EQ(names.GetSize(), 351);
    EXPECT_EQ(names[0], "first");
    EXPECT_EQ(names[150], "first");
    EXPECT_EQ(names[151], "");  // the gap SetAtGrow left
    EXPECT_EQ(names[350], "first");
}

TEST(CArray, MisuseIsRefused) {
    CUIntArray array;
    array.Add(1);
    EXPECT_THROW(array.GetAt(1), std::out_of_range);
    EXPECT_THROW(array[-1], std::out_of_range);
    EXPECT_THROW(array.SetAt(2, 0), std::out_of_range);
    EXPECT_THROW(array.RemoveAt(0, 2), std::out_of_range);
    EXPECT_THROW(array.InsertAt(-1, 5u), std::out_of_range);
    EXPECT_THROW(array.SetSize(-1), std::out_of_range);
    // The refused calls must also leave the array unchanged.
    EXPECT_EQ(array.GetSize(), 1);
}

TEST(CPtrList, WalksAndRemovesByPosition) {
    // The argument is the block size for allocating nodes; the list still starts empty and may
    // hold more.
    CPtrList list(10);
    for (intptr_t i = 1; i <= 6; ++i) list.AddTail(Ptr(i));
    list.AddHead(Ptr(0));
    EXPECT_EQ(ItemsOf(list), (std::vector<intptr_t>{0, 1, 2, 3, 4, 5, 6}));

    // Removing the element just passed leaves the walk going.
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        // GetNext moves `pos` on before the node is removed, so the walk never stands on a freed
        // node.
        const POSITION at = pos;
        if (reinterpret_cast<intptr_t>(list.GetNext(pos)) % 2 == 0) list.RemoveAt(at);
    }
    EXPECT_EQ(ItemsOf(list), (std::vector<intptr_t>{1, 3, 5}));
    EXPECT_EQ(list.GetCount(), 3);

    // Backwards, with insertions beside a position.
    POSITION three = list.Find(Ptr(3));
    ASSERT_NE(three, nullptr);
    list.InsertBefore(three, Ptr(2));
    list.InsertAfter(three, Ptr(4));
    list.InsertAfter(list.GetTailPosition(), Ptr(6));
    EXPECT_EQ(ItemsOf(list), (std::vector<intptr_t>{1, 2, 3, 4, 5, 6}));
    std::vector<intptr_t> backwards;
    for (POSITION pos = list.GetTailPosition(); pos;)
        backwards.push_back(reinterpret_cast<intptr_t>(list.GetPrev(pos)));
    EXPECT_EQ(backwards, (std::vector<intptr_t>{6, 5, 4, 3, 2, 1}));

    // Find from a position on; FindIndex; SetAt through a position.
    list.AddTail(Ptr(3));
    // The search starts after the given position: `three` itself holds 3, yet the new tail is
    // found.
    EXPECT_EQ(list.Find(Ptr(3), three), list.GetTailPosition());
    EXPECT_EQ(list.Find(Ptr(9)), nullptr);
    EXPECT_EQ(list.FindIndex(2), three);
    EXPECT_EQ(list.FindIndex(7), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    list.SetAt(three, Ptr(30));
    EXPECT_EQ(list.GetAt(three), Ptr(30));

    EXPECT_EQ(list.RemoveHead(), Ptr(1));
    EXPECT_EQ(list.RemoveTail(), Ptr(3));
    EXPECT_EQ(list.GetHead(), Ptr(2));
    EXPECT_EQ(list.GetTail(), Ptr(6));
    list.RemoveAt(list.GetHeadPosition());
    list.RemoveAt(list.GetTailPosition());
    EXPECT_EQ(ItemsOf(list), (std::vector<intptr_t>{30, 4, 5}));
}

TEST(CPtrList, ListsJoinAndMisuseIsRefused) {
    CPtrList list, other;
    list.AddTail(Ptr(2));
    other.AddTail(Ptr(0));
    other.AddTail(Ptr(1));
    // The other list's order is kept, giving 0, 1, 2. Adding a list to itself must copy only the
    // elements it had at the start, so the count goes 3, 6, 12 instead of growing without end.
    list.AddHead(&other);
    list.AddTail(&list);  // a list onto itself
    EXPECT_EQ(ItemsOf(list), (std::vector<intptr_t>{0, 1, 2, 0, 1, 2}));
    list.AddHead(&list);
    EXPECT_EQ(list.GetCount(), 12);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_THROW(list.GetHead(), std::out_of_range);
    EXPECT_THROW(list.RemoveTail(), std::out_of_range);
    POSITION none = nullptr;
    EXPECT_THROW(list.GetNext(none), std::out_of_range);
    EXPECT_THROW(list.RemoveAt(nullptr), std::out_of_range);
}

TEST(CMapPtrToPtr, WalksEveryKeyOnceAndAllowsRemovingTheOneJustGiven) {
    CMapPtrToPtr map;
    for (intptr_t i = 1; i <= 50; ++i) map[Ptr(i)] = Ptr(i * 10);
    map.SetAt(Ptr(50), Ptr(5000));
    EXPECT_EQ(map.GetCount(), 50);
    void* value = nullptr;
    ASSERT_TRUE(map.Lookup(Ptr(50), value));
    EXPECT_EQ(value, Ptr(5000));
    EXPECT_FALSE(map.Lookup(Ptr(51), value));
    EXPECT_EQ(value, Ptr(5000));  // untouched on a miss

    std::set<intptr_t> seen;
    POSITION pos = map.GetStartPosition();
    while (pos) {
        void* key;
        map.GetNextAssoc(pos, key, value);
        EXPECT_TRUE(seen.insert(reinterpret_cast<intptr_t>(key)).second);
        // The 25 odd keys from 1 to 49 are removed during the walk, leaving 25. GetNextAssoc has
        // already moved `pos` past the key it gave.
        if (reinterpret_cast<intptr_t>(key) % 2) {
            EXPECT_TRUE(map.RemoveKey(key));
        }
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(map.GetCount(), 25);
    EXPECT_FALSE(map.RemoveKey(Ptr(1)));
    map.RemoveAll();
    EXPECT_EQ(map.GetStartPosition(), nullptr);
}

TEST(CMapWordToPtr, KeysAreWords) {
    CMapWordToPtr map;
    map.InitHashTable(17);
    EXPECT_GE(map.GetHashTableSize(), 17u);
    map[0xFFFF] = Ptr(1);
    map[0] = Ptr(2);
    // Merely reading a missing key through operator[] inserts it, hence the count of 3.
    EXPECT_EQ(map[7], nullptr);  // added as NULL
    EXPECT_EQ(map.GetCount(), 3);
    void* value;
    ASSERT_TRUE(map.Lookup(0xFFFF, value));
    EXPECT_EQ(value, Ptr(1));
    POSITION none = nullptr;
    WORD key;
    EXPECT_THROW(map.GetNextAssoc(none, key, value), std::out_of_range);
}

}  // namespace
