#include "afx_collections.h"

IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)

namespace px {

void ThrowCollectionMisuse(const char* what) { throw std::out_of_range(what); }

}  // namespace px

struct CPtrList::Node {
    Node* next;
    Node* prev;
    void* data;
};

CPtrList::CPtrList(INT_PTR) {}

CPtrList::~CPtrList() { RemoveAll(); }

CPtrList::Node* CPtrList::nodeOf(POSITION position) {
    if (!position) px::ThrowCollectionMisuse("CPtrList: NULL position");
    return reinterpret_cast<Node*>(position);
}

// A new node between two neighbours (either may be NULL at an end of the list).
CPtrList::Node* CPtrList::link(Node* before, Node* after, void* data) {
    Node* node = new Node{after, before, data};
    (before ? before->next : m_head) = node;
    (after ? after->prev : m_tail) = node;
    ++m_count;
    return node;
}

void*& CPtrList::GetHead() {
    if (!m_head) px::ThrowCollectionMisuse("CPtrList::GetHead: empty list");
    return m_head->data;
}

const void* CPtrList::GetHead() const { return const_cast<CPtrList*>(this)->GetHead(); }

void*& CPtrList::GetTail() {
    if (!m_tail) px::ThrowCollectionMisuse("CPtrList::GetTail: empty list");
    return m_tail->data;
}

const void* CPtrList::GetTail() const { return const_cast<CPtrList*>(this)->GetTail(); }

void* CPtrList::RemoveHead() {
    void* data = GetHead();
    RemoveAt(reinterpret_cast<POSITION>(m_head));
    return data;
}

void* CPtrList::RemoveTail() {
    void* data = GetTail();
    RemoveAt(reinterpret_cast<POSITION>(m_tail));
    return data;
}

POSITION CPtrList::AddHead(void* newElement) {
    return reinterpret_cast<POSITION>(link(nullptr, m_head, newElement));
}

POSITION CPtrList::AddTail(void* newElement) {
    return reinterpret_cast<POSITION>(link(m_tail, nullptr, newElement));
}

namespace {

// The elements of a list, taken before it is added to itself.
std::vector<void*> elementsOf(const CPtrList* list) {
    if (!list) px::ThrowCollectionMisuse("CPtrList: NULL list");
    std::vector<void*> elements;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        elements.push_back(const_cast<void*>(list->GetNext(pos)));
    return elements;
}

}  // namespace

void CPtrList::AddHead(CPtrList* pNewList) {
    const std::vector<void*> elements = elementsOf(pNewList);
    for (auto element = elements.rbegin(); element != elements.rend(); ++element) AddHead(*element);
}

void CPtrList::AddTail(CPtrList* pNewList) {
    for (void* element : elementsOf(pNewList)) AddTail(element);
}

void CPtrList::RemoveAll() {
    for (Node* node = m_head; node;) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    m_head = m_tail = nullptr;
    m_count = 0;
}

POSITION CPtrList::GetHeadPosition() const { return reinterpret_cast<POSITION>(m_head); }

POSITION CPtrList::GetTailPosition() const { return reinterpret_cast<POSITION>(m_tail); }

void*& CPtrList::GetNext(POSITION& rPosition) {
    Node* node = nodeOf(rPosition);
    rPosition = reinterpret_cast<POSITION>(node->next);
    return node->data;
}

const void* CPtrList::GetNext(POSITION& rPosition) const {
    return const_cast<CPtrList*>(this)->GetNext(rPosition);
}

void*& CPtrList::GetPrev(POSITION& rPosition) {
    Node* node = nodeOf(rPosition);
    rPosition = reinterpret_cast<POSITION>(node->prev);
    return node->data;
}

const void* CPtrList::GetPrev(POSITION& rPosition) const {
    return const_cast<CPtrList*>(this)->GetPrev(rPosition);
}

void*& CPtrList::GetAt(POSITION position) { return nodeOf(position)->data; }

const void* CPtrList::GetAt(POSITION position) const { return nodeOf(position)->data; }

void CPtrList::SetAt(POSITION pos, void* newElement) { nodeOf(pos)->data = newElement; }

void CPtrList::RemoveAt(POSITION position) {
    Node* node = nodeOf(position);
    (node->prev ? node->prev->next : m_head) = node->next;
    (node->next ? node->next->prev : m_tail) = node->prev;
    delete node;
    --m_count;
}

POSITION CPtrList::InsertBefore(POSITION position, void* newElement) {
    if (!position) return AddHead(newElement);
    Node* node = nodeOf(position);
    return reinterpret_cast<POSITION>(link(node->prev, node, newElement));
}

POSITION CPtrList::InsertAfter(POSITION position, void* newElement) {
    if (!position) return AddTail(newElement);
    Node* node = nodeOf(position);
    return reinterpret_cast<POSITION>(link(node, node->next, newElement));
}

POSITION CPtrList::Find(void* searchValue, POSITION startAfter) const {
    for (Node* node = startAfter ? nodeOf(startAfter)->next : m_head; node; node = node->next)
        if (node->data == searchValue) return reinterpret_cast<POSITION>(node);
    return nullptr;
}

POSITION CPtrList::FindIndex(INT_PTR nIndex) const {
    if (nIndex < 0 || nIndex >= m_count) return nullptr;
    Node* node = m_head;
    while (nIndex--) node = node->next;
    return reinterpret_cast<POSITION>(node);
}
