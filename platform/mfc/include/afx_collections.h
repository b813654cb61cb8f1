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

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_items.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // Grows with value-initialised elements or cuts; nGrowBy is a memory hint the standard
    // vector does not need.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
        (void)nGrowBy;
        if (nNewSize < 0) px::ThrowCollectionMisuse("CArray::SetSize: negative size");
        m_items.resize(static_cast<size_t>(nNewSize));
    }
    void FreeExtra() { m_items.shrink_to_fit(); }
    void RemoveAll() { m_items.clear(); }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_items[checked(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_items[checked(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_items[checked(nIndex)] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& ElementAt(INT_PTR nIndex) { return GetAt(nIndex); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }
    const TYPE* GetData() const { return m_items.empty() ? nullptr : m_items.data(); }
    TYPE* GetData() { return m_items.empty() ? nullptr : m_items.data(); }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
        if (nIndex < 0) px::ThrowCollectionMisuse("CArray::SetAtGrow: negative index");
        TYPE value(newElement);  // may be an element of this array, which growing moves
        if (nIndex >= GetSize()) m_items.resize(static_cast<size_t>(nIndex) + 1);
        m_items[static_cast<size_t>(nIndex)] = std::move(value);
    }
    // The new element's index.
    INT_PTR Add(ARG_TYPE newElement) {
        m_items.push_back(newElement);
        return GetUpperBound();
    }
    // The index of the first appended element.
    INT_PTR Append(const CArray& src) {
        const INT_PTR first = GetSize();
        m_items.insert(m_items.end(), src.m_items.begin(), src.m_items.end());
        return first;
    }
    void Copy(const CArray& src) {
        if (&src != this) m_items = src.m_items;
    }

    // nCount copies of newElement at nIndex; beyond the end, the gap is filled with
    // value-initialised elements first.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1) {
        if (nIndex < 0 || nCount < 0) px::ThrowCollectionMisuse("CArray::InsertAt: negative index or count");
        TYPE value(newElement);
        if (nIndex > GetSize()) m_items.resize(static_cast<size_t>(nIndex));
        m_items.insert(m_items.begin() + nIndex, static_cast<size_t>(nCount), value);
    }
    void InsertAt(INT_PTR nStartIndex, CArray* pNewArray) {
        if (nStartIndex < 0 || !pNewArray) px::ThrowCollectionMisuse("CArray::InsertAt: bad index or array");
        const std::vector<TYPE> items = pNewArray->m_items;  // may be this array
        if (nStartIndex > GetSize()) m_items.resize(static_cast<size_t>(nStartIndex));
        m_items.insert(m_items.begin() + nStartIndex, items.begin(), items.end());
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
        if (nIndex < 0 || nCount < 0 || nIndex + nCount > GetSize())
            px::ThrowCollectionMisuse("CArray::RemoveAt: range outside the array");
        m_items.erase(m_items.begin() + nIndex, m_items.begin() + nIndex + nCount);
    }

private:
    size_t checked(INT_PTR nIndex) const {
        if (nIndex < 0 || nIndex >= GetSize()) px::ThrowCollectionMisuse("CArray: index outside the array");
        return static_cast<size_t>(nIndex);
    }

    std::vector<TYPE> m_items;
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

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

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
    static Node* nodeOf(POSITION position);
    Node* link(Node* before, Node* after, void* data);

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    INT_PTR m_count = 0;
};

namespace px {

// The maps of the framework: keys to pointers, walked by POSITION. A POSITION is the address of
// an element of the unordered map, which stays put while others are added or removed.
template <class KEY>
class PointerMap : public CObject {
public:
    explicit PointerMap(INT_PTR nBlockSize = 10) { (void)nBlockSize; }

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_map.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_map.empty(); }

    BOOL Lookup(KEY key, void*& rValue) const {
        const auto found = m_map.find(key);
        if (found == m_map.end()) return FALSE;
        rValue = found->second;
        return TRUE;
    }
    // The value of the key, added as NULL when missing.
    void*& operator[](KEY key) { return m_map[key]; }
    void SetAt(KEY key, void* newValue) { m_map[key] = newValue; }
    BOOL RemoveKey(KEY key) { return m_map.erase(key) ? TRUE : FALSE; }
    void RemoveAll() { m_map.clear(); }

    // NULL when the map is empty.
    POSITION GetStartPosition() const { return positionOf(m_map.begin()); }
    // The element at rNextPosition; rNextPosition moves on (NULL after the last).
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, void*& rValue) const {
        if (!rNextPosition) px::ThrowCollectionMisuse("GetNextAssoc: NULL position");
        const auto* element = reinterpret_cast<const Element*>(rNextPosition);
        rKey = element->first;
        rValue = element->second;
        rNextPosition = positionOf(std::next(m_map.find(element->first)));
    }

    UINT GetHashTableSize() const { return static_cast<UINT>(m_map.bucket_count()); }
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE) {
        (void)bAllocNow;
        m_map.rehash(hashSize);
    }

private:
    using Map = std::unordered_map<KEY, void*>;
    using Element = typename Map::value_type;

    POSITION positionOf(typename Map::const_iterator at) const {
        return at == m_map.end() ? nullptr : reinterpret_cast<POSITION>(const_cast<Element*>(&*at));
    }

    Map m_map;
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
