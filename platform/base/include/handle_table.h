// HandleTable: issues the 32-bit ids that stand for objects of one kind (HANDLE, HWND,
// HBITMAP, ...), so that handles fit the 4-byte fields of the suite's fixed records.
//
// Ids are never 0 and never INVALID_HANDLE_VALUE; they count upwards and wrap, skipping ids
// still in use, so a freed id comes back only after about four billion new ones: a stale
// handle finds nothing rather than a newer object. Objects are held by shared_ptr, so a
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

    // firstId lets a kind start its ids apart from other kinds' (0 is taken as 1).
    explicit HandleTable(uint32_t firstId = 1) : m_next(firstId == 0 || firstId == kInvalid ? 1 : firstId) {}

    // Returns the new id, or 0 when the object is null.
    uint32_t add(Ptr object) {
        if (!object)
            return 0;
        std::lock_guard lock(m_mutex);
        uint32_t id;
        do {
            id = m_next++;
            if (m_next == 0 || m_next == kInvalid)
                m_next = 1;
        } while (m_objects.count(id));
        m_objects.emplace(id, std::move(object));
        return id;
    }

    // Null for 0, unknown or removed ids.
    Ptr get(uint32_t id) const {
        std::lock_guard lock(m_mutex);
        const auto found = m_objects.find(id);
        return found == m_objects.end() ? nullptr : found->second;
    }

    // Takes the id out of the table and hands back its object (null when unknown).
    Ptr remove(uint32_t id) {
        std::lock_guard lock(m_mutex);
        const auto found = m_objects.find(id);
        if (found == m_objects.end())
            return nullptr;
        Ptr object = std::move(found->second);
        m_objects.erase(found);
        return object;
    }

    // The ids and objects present at one moment, in no particular order.
    std::vector<std::pair<uint32_t, Ptr>> snapshot() const {
        std::lock_guard lock(m_mutex);
        return {m_objects.begin(), m_objects.end()};
    }

private:
    static constexpr uint32_t kInvalid = 0xFFFFFFFFu;

    mutable std::mutex m_mutex;
    std::unordered_map<uint32_t, Ptr> m_objects;
    uint32_t m_next;
};
