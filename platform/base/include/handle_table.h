// HandleTable: issues the 32-bit ids that stand for objects of one kind (HANDLE, HWND,
// HBITMAP, ...), so that handles fit the 4-byte fields of the suite's fixed records.
//
// Ids are never 0 and never in the top 64 K values, where the API keeps its special handles
// (INVALID_HANDLE_VALUE, HWND_MESSAGE, HWND_TOPMOST, pseudo-handles...). They count upwards
// from the table's first id and wrap back to it, skipping ids still in use, so a freed id
// comes back only after about four billion new ones: a stale handle finds nothing rather
// than a newer object. Objects are held by shared_ptr, so a
// caller that looked one up keeps it alive while another thread removes its id.
// All members are thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

template <typename T>
class HandleTable {
public:
    using Ptr = std::shared_ptr<T>;

    // firstId lets a kind keep its ids clear of small special values (HWND_BROADCAST).
    explicit HandleTable(uint32_t firstId = 1)
        : m_first(firstId == 0 || firstId >= kReservedFrom ? 1 : firstId), m_next(m_first) {}

    // Returns the new id, or 0 when the object is null.
    uint32_t Add(Ptr object) {
        return object ? AddMade([&](uint32_t) { return std::move(object); }) : 0;
    }

    // For objects that carry their own id: make(id) builds the object under the table's
    // lock, so no one sees the id before its object. Returns the id, or 0 when make gives null.
    template <typename Make>
    uint32_t AddMade(Make make) {
        std::lock_guard lock(m_mutex);
        uint32_t id;
        do {
            id = m_next++;
            if (m_next >= kReservedFrom) m_next = m_first;
        } while (m_objects.count(id));
        Ptr object = make(id);
        if (!object) return 0;
        m_objects.emplace(id, std::move(object));
        return id;
    }

    // Null for 0, unknown or removed ids.
    Ptr Get(uint32_t id) const {
        std::lock_guard lock(m_mutex);
        const auto found = m_objects.find(id);
        return found == m_objects.end() ? nullptr : found->second;
    }

    // Takes the id out of the table and hands back its object (null when unknown).
    Ptr Remove(uint32_t id) {
        std::lock_guard lock(m_mutex);
        const auto found = m_objects.find(id);
        if (found == m_objects.end()) return nullptr;
        Ptr object = std::move(found->second);
        m_objects.erase(found);
        return object;
    }

    // The ids and objects present at one moment, in no particular order.
    std::vector<std::pair<uint32_t, Ptr>> Snapshot() const {
        std::lock_guard lock(m_mutex);
        return {m_objects.begin(), m_objects.end()};
    }

private:
    static constexpr uint32_t kReservedFrom = 0xFFFF0000u;

    mutable std::mutex m_mutex;
    std::unordered_map<uint32_t, Ptr> m_objects;
    const uint32_t m_first;
    uint32_t m_next;
};
