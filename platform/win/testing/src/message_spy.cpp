#include "px_ui_testing/message_spy.h"

#include <algorithm>

namespace px::ui_testing {

// The live spies; the message core's observer hands each message to every one of them. The
// observer runs on any thread, so a spy leaving waits for a call under way.
struct SpyRegistry {
    static SpyRegistry& Instance() {
        static SpyRegistry registry;
        return registry;
    }

    static void Observe(const MSG& msg, MessageDelivery delivery, DWORD senderProcess) {
        SpyRegistry& r = Instance();
        std::lock_guard lock(r.mutex);
        for (MessageSpy* spy : r.spies) spy->Record(msg, delivery == MessageDelivery::kPosted, senderProcess);
    }

    void Add(MessageSpy* spy) {
        std::lock_guard lock(mutex);
        spies.push_back(spy);
        SetMessageObserver(Observe);
    }

    void Remove(MessageSpy* spy) {
        std::lock_guard lock(mutex);
        std::erase(spies, spy);
        if (spies.empty()) SetMessageObserver(nullptr);
    }

    std::mutex mutex;
    std::vector<MessageSpy*> spies;
};

MessageSpy::MessageSpy(std::initializer_list<HWND> windows) : windows_(windows) {
    SpyRegistry::Instance().Add(this);
}

MessageSpy::~MessageSpy() { SpyRegistry::Instance().Remove(this); }

void MessageSpy::Watch(HWND window) {
    std::lock_guard lock(mutex_);
    windows_.push_back(window);
}

void MessageSpy::Record(const MSG& msg, bool posted, DWORD senderProcess) {
    std::lock_guard lock(mutex_);
    const auto watched = std::find(windows_.begin(), windows_.end(), msg.hwnd);
    if (watched == windows_.end()) return;
    messages_.push_back(SpiedMessage{msg.hwnd, msg.message, msg.wParam, msg.lParam, posted, senderProcess});
    // The id may be handed out again to a window this spy was never asked about.
    if (msg.message == WM_NCDESTROY && !posted) windows_.erase(watched);
}

std::vector<SpiedMessage> MessageSpy::Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<SpiedMessage> MessageSpy::Messages(UINT message) const {
    std::vector<SpiedMessage> all = Messages();
    std::erase_if(all, [&](const SpiedMessage& m) { return m.message != message; });
    return all;
}

std::vector<UINT> MessageSpy::Numbers(std::initializer_list<UINT> of) const {
    std::vector<UINT> numbers;
    for (const SpiedMessage& m : Messages())
        if (of.size() == 0 || std::find(of.begin(), of.end(), m.message) != of.end())
            numbers.push_back(m.message);
    return numbers;
}

void MessageSpy::Clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
}

}  // namespace px::ui_testing
