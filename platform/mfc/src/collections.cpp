/*
 * Implements a doubly linked list of untyped pointers and registers the runtime classes of the
 * collection types. A POSITION is a node's address in disguise, so it stays good until its own
 * node is removed, whatever happens to the others. Insertions pass through Link and single
 * removals through RemoveAt, which keep head_, tail_ and count_ in step; RemoveAll resets the
 * three itself. A null position or an empty list is reported as std::out_of_range by way of
 * ThrowCollectionMisuse. The list owns its nodes but not the data they point to.
 */
#include "afx_collections.h"

IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)

namespace px {

void ThrowCollectionMisuse(const char* what) { throw std::out_of_range(what); }

}  // namespace px

// prev is null in the first node and next in the last one.
struct CPtrList::Node {
    Node* next;
    Node* prev;
    void* data;
};

// The argument is ignored: nodes are allocated one by one in Link.
CPtrList::CPtrList(INT_PTR) {}

CPtrList::~CPtrList() { RemoveAll(); }

// Null is the one thing checked here; callers must not pass a position whose node has been
// removed.
CPtrList::Node* CPtrList::NodeOf(POSITION position) {
    if (!position) px::ThrowCollectionMisuse("CPtrList: NULL position");
    return reinterpret_cast<Node*>(position);
}

// A new node between two neighbours (either may be NULL at an end of the list).
CPtrList::Node* CPtrList::Link(Node* before, Node* after, void* data) {
    // On a side without a neighbour the new node becomes that end of the list, so in an empty list
    // it is both head_ and tail_.
    Node* node = new Node{after, before, data};
    (before ? before->next : head_) = node;
    (after ? after->prev : tail_) = node;
    ++count_;
    return node;
}

void*& CPtrList::GetHead() {
    if (!head_) px::ThrowCollectionMisuse("CPtrList::GetHead: empty list");
    return head_->data;
}

const void* CPtrList::GetHead() const { return const_cast<CPtrList*>(this)->GetHead(); }

void*& CPtrList::GetTail() {
    if (!tail_) px::ThrowCollectionMisuse("CPtrList::GetTail: empty list");
    return tail_->data;
}

const void* CPtrList::GetTail() const { return const_cast<CPtrList*>(this)->GetTail(); }

void* CPtrList::RemoveHead() {
    // GetHead throws on an empty list before anything changes. The pointer is copied out first
    // because RemoveAt frees the node.
    void* data = GetHead();
    RemoveAt(reinterpret_cast<POSITION>(head_));
    return data;
}

void* CPtrList::RemoveTail() {
    void* data = GetTail();
    RemoveAt(reinterpret_cast<POSITION>(tail_));
    return data;
}

POSITION CPtrList::AddHead(void* newElement) {
    return reinterpret_cast<POSITION>(Link(nullptr, head_, newElement));
}

POSITION CPtrList::AddTail(void* newElement) {
    return reinterpret_cast<POSITION>(Link(tail_, nullptr, newElement));
}

namespace {

// The elements of a list, taken before it is added to itself.
std::vector<void*> ElementsOf(const CPtrList* list) {
    if (!list) px::ThrowCollectionMisuse("CPtrList: NULL list");
    std::vector<void*> elements;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        elements.push_back(const_cast<void*>(list->GetNext(pos)));
    return elements;
}

}  // namespace

void CPtrList::AddHead(CPtrList* pNewList) {
    // Walking the copy backwards keeps its order at the head: adding [1, 2] to [3] pushes 2, then
    // 1, and gives [1, 2, 3].
    const std::vector<void*> elements = ElementsOf(pNewList);
    for (auto element = elements.rbegin(); element != elements.rend(); ++element) AddHead(*element);
}

void CPtrList::AddTail(CPtrList* pNewList) {
    for (void* element : ElementsOf(pNewList)) AddTail(element);
}

void CPtrList::RemoveAll() {
    for (Node* node = head_; node;) {
        // Read before the delete, since the node is gone afterwards.
        Node* next = node->next;
        delete node;
        node = next;
    }
    head_ = tail_ = nullptr;
    count_ = 0;
}

POSITION CPtrList::GetHeadPosition() const { return reinterpret_cast<POSITION>(head_); }

POSITION CPtrList::GetTailPosition() const { return reinterpret_cast<POSITION>(tail_); }

void*& CPtrList::GetNext(POSITION& rPosition) {
    Node* node = NodeOf(rPosition);
    // The position moves on before the data is returned and is null after the last node, which
    // ends a caller's loop.
    rPosition = reinterpret_cast<POSITION>(node->next);
    return node->data;
}

const void* CPtrList::GetNext(POSITION& rPosition) const {
    return const_cast<CPtrList*>(this)->GetNext(rPosition);
}

void*& CPtrList::GetPrev(POSITION& rPosition) {
    Node* node = NodeOf(rPosition);
    rPosition = reinterpret_cast<POSITION>(node->prev);
    return node->data;
}

const void* CPtrList::GetPrev(POSITION& rPosition) const {
    return const_cast<CPtrList*>(this)->GetPrev(rPosition);
}

void*& CPtrList::GetAt(POSITION position) { return NodeOf(position)->data; }

const void* CPtrList::GetAt(POSITION position) const { return NodeOf(position)->data; }

void CPtrList::SetAt(POSITION pos, void* newElement) { NodeOf(pos)->data = newElement; }

void CPtrList::RemoveAt(POSITION position) {
    // Removing the only node sets both head_ and tail_ to null.
    Node* node = NodeOf(position);
    (node->prev ? node->prev->next : head_) = node->next;
    (node->next ? node->next->prev : tail_) = node->prev;
    delete node;
    --count_;
}

POSITION CPtrList::InsertBefore(POSITION position, void* newElement) {
    // A null position means the head here and the tail in InsertAfter.
    if (!position) return AddHead(newElement);
    Node* node = NodeOf(position);
    return reinterpret_cast<POSITION>(Link(node->prev, node, newElement));
}

POSITION CPtrList::InsertAfter(POSITION position, void* newElement) {
    if (!position) return AddTail(newElement);
    Node* node = NodeOf(position);
    return reinterpret_cast<POSITION>(Link(node, node->next, newElement));
}

POSITION CPtrList::Find(void* searchValue, POSITION startAfter) const {
    // The search begins behind startAfter, so passing in the last hit finds the next duplicate.
    for (Node* node = startAfter ? NodeOf(startAfter)->next : head_; node; node = node->next)
        if (node->data == searchValue) return reinterpret_cast<POSITION>(node);
    return nullptr;
}

POSITION CPtrList::FindIndex(INT_PTR nIndex) const {
    // This also covers the empty list, where count_ is zero. The walk below is linear in nIndex.
    if (nIndex < 0 || nIndex >= count_) return nullptr;
    Node* node = head_;
    while (nIndex--) node = node->next;
    return reinterpret_cast<POSITION>(node);
}
