// The framework's collections, as thin layers over the standard library: CArray (with
// CPtrArray and CUIntArray), CPtrList and the maps CMapPtrToPtr and CMapWordToPtr.
//
// What they add to the standard containers is the framework's way of walking and growing:
//  - POSITION is an opaque handle of one element of a list or map. It stays valid while other
//    elements come and go, so a walk may remove the element it has just passed:
//        POSITION pos = list.GetHeadPosition();
//        while (pos) { POSITION at = pos; void* p = list.GetNext(pos); if (done(p)) list.RemoveAt(at); }
//    and likewise RemoveKey of the key GetNextAssoc has just given.
//  - CArray::SetSize, SetAtGrow and InsertAt beyond the end grow the array, the new elements
//    value-initialised (zero for numbers and pointers).
// Misuse the framework reports with its invalid-argument exception (an index or count out of
// range, the head of an empty list, a NULL POSITION) throws std::out_of_range here.
// Iteration order of the maps is unspecified, as in the framework.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "afx_object.h"
#include "wintypes.h"

struct PxPositionTag;
using POSITION = PxPositionTag*;

namespace px {
[[noreturn]] void ThrowCollectionMisuse(const char* what);
}  // namespace px

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(items_.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return items_.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // Grows with value-initialised elements or cuts; nGrowBy is a memory hint the standard
    // vector does not need.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
        (void)nGrowBy;
        if (nNewSize < 0) px::ThrowCollectionMisuse("CArray::SetSize: negative size");
        items_.resize(static_cast<size_t>(nNewSize));
    }
    void FreeExtra() { items_.shrink_to_fit(); }
    void RemoveAll() { items_.clear(); }

    const TYPE& GetAt(INT_PTR nIndex) const { return items_[Checked(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return items_[Checked(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { items_[Checked(nIndex)] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& ElementAt(INT_PTR nIndex) { return GetAt(nIndex); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }
    const TYPE* GetData() const { return items_.empty() ? nullptr : items_.data(); }
    TYPE* GetData() { return items_.empty() ? nullptr : items_.data(); }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
        if (nIndex < 0) px::ThrowCollectionMisuse("CArray::SetAtGrow: negative index");
        TYPE value(newElement);  // may be an element of this array, which growing moves
        if (nIndex >= GetSize()) items_.resize(static_cast<size_t>(nIndex) + 1);
        items_[static_cast<size_t>(nIndex)] = std::move(value);
    }
    // The new element's index.
    INT_PTR Add(ARG_TYPE newElement) {
        items_.push_back(newElement);
        return GetUpperBound();
    }
    // The index of the first appended element.
    INT_PTR Append(const CArray& src) {
        const INT_PTR first = GetSize();
        items_.insert(items_.end(), src.items_.begin(), src.items_.end());
        return first;
    }
    void Copy(const CArray& src) {
        if (&src != this) items_ = src.items_;
    }

    // nCount copies of newElement at nIndex; beyond the end, the gap is filled with
    // value-initialised elements first.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1) {
        if (nIndex < 0 || nCount < 0) px::ThrowCollectionMisuse("CArray::InsertAt: negative index or count");
        TYPE value(newElement);
        if (nIndex > GetSize()) items_.resize(static_cast<size_t>(nIndex));
        items_.insert(items_.begin() + nIndex, static_cast<size_t>(nCount), value);
    }
    void InsertAt(INT_PTR nStartIndex, CArray* pNewArray) {
        if (nStartIndex < 0 || !pNewArray) px::ThrowCollectionMisuse("CArray::InsertAt: bad index or array");
        const std::vector<TYPE> items = pNewArray->items_;  // may be this array
        if (nStartIndex > GetSize()) items_.resize(static_cast<size_t>(nStartIndex));
        items_.insert(items_.begin() + nStartIndex, items.begin(), items.end());
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
        if (nIndex < 0 || nCount < 0 || nIndex + nCount > GetSize())
            px::ThrowCollectionMisuse("CArray::RemoveAt: range outside the array");
        items_.erase(items_.begin() + nIndex, items_.begin() + nIndex + nCount);
    }

private:
    size_t Checked(INT_PTR nIndex) const {
        if (nIndex < 0 || nIndex >= GetSize()) px::ThrowCollectionMisuse("CArray: index outside the array");
        return static_cast<size_t>(nIndex);
    }

    std::vector<TYPE> items_;
};

class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
};

class CUIntArray : public CArray<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
};

// A doubly linked list of pointers; a POSITION is one of its nodes.
class CPtrList : public CObject {
    DECLARE_DYNAMIC(CPtrList)

public:
    // The block size is an allocation hint of the framework; nodes are allocated one by one.
    explicit CPtrList(INT_PTR nBlockSize = 10);
    ~CPtrList() override;

    INT_PTR GetCount() const { return count_; }
    INT_PTR GetSize() const { return count_; }
    BOOL IsEmpty() const { return count_ == 0; }

    void*& GetHead();
    const void* GetHead() const;
    void*& GetTail();
    const void* GetTail() const;
    void* RemoveHead();
    void* RemoveTail();

    POSITION AddHead(void* newElement);
    POSITION AddTail(void* newElement);
    // The other list's elements, in order.
    void AddHead(CPtrList* pNewList);
    void AddTail(CPtrList* pNewList);
    void RemoveAll();

    POSITION GetHeadPosition() const;
    POSITION GetTailPosition() const;
    // The element at rPosition; rPosition moves on (NULL after the last).
    void*& GetNext(POSITION& rPosition);
    const void* GetNext(POSITION& rPosition) const;
    void*& GetPrev(POSITION& rPosition);
    const void* GetPrev(POSITION& rPosition) const;

    void*& GetAt(POSITION position);
    const void* GetAt(POSITION position) const;
    void SetAt(POSITION pos, void* newElement);
    // Other positions stay valid.
    void RemoveAt(POSITION position);
    POSITION InsertBefore(POSITION position, void* newElement);
    POSITION InsertAfter(POSITION position, void* newElement);

    // The first element equal to searchValue after startAfter (from the head when NULL).
    POSITION Find(void* searchValue, POSITION startAfter = nullptr) const;
    // NULL when nIndex is negative or beyond the last element.
    POSITION FindIndex(INT_PTR nIndex) const;

private:
    struct Node;
    static Node* NodeOf(POSITION position);
    Node* Link(Node* before, Node* after, void* data);

    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    INT_PTR count_ = 0;
};

namespace px {

// The maps of the framework: keys to pointers, walked by POSITION. A POSITION is the address of
// an element of the unordered map, which stays put while others are added or removed.
template <class KEY>
class PointerMap : public CObject {
public:
    explicit PointerMap(INT_PTR nBlockSize = 10) { (void)nBlockSize; }

    INT_PTR GetCount() const { return static_cast<INT_PTR>(map_.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return map_.empty(); }

    BOOL Lookup(KEY key, void*& rValue) const {
        const auto found = map_.find(key);
        if (found == map_.end()) return FALSE;
        rValue = found->second;
        return TRUE;
    }
    // The value of the key, added as NULL when missing.
    void*& operator[](KEY key) { return map_[key]; }
    void SetAt(KEY key, void* newValue) { map_[key] = newValue; }
    BOOL RemoveKey(KEY key) { return map_.erase(key) ? TRUE : FALSE; }
    void RemoveAll() { map_.clear(); }

    // NULL when the map is empty.
    POSITION GetStartPosition() const { return PositionOf(map_.begin()); }
    // The element at rNextPosition; rNextPosition moves on (NULL after the last).
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, void*& rValue) const {
        if (!rNextPosition) px::ThrowCollectionMisuse("GetNextAssoc: NULL position");
        const auto* element = reinterpret_cast<const Element*>(rNextPosition);
        rKey = element->first;
        rValue = element->second;
        rNextPosition = PositionOf(std::next(map_.find(element->first)));
    }

    UINT GetHashTableSize() const { return static_cast<UINT>(map_.bucket_count()); }
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE) {
        (void)bAllocNow;
        map_.rehash(hashSize);
    }

private:
    using Map = std::unordered_map<KEY, void*>;
    using Element = typename Map::value_type;

    POSITION PositionOf(typename Map::const_iterator at) const {
        return at == map_.end() ? nullptr : reinterpret_cast<POSITION>(const_cast<Element*>(&*at));
    }

    Map map_;
};

}  // namespace px

class CMapPtrToPtr : public px::PointerMap<void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)

public:
    using PointerMap::PointerMap;
};

class CMapWordToPtr : public px::PointerMap<WORD> {
    DECLARE_DYNAMIC(CMapWordToPtr)

public:
    using PointerMap::PointerMap;
};
