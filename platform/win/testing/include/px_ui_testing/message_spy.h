// Messages to chosen windows in tests, for tests of their order: while a spy is alive it
// records what each watched window gets, sent or posted, in the order the window gets it (a
// sent message as its window procedure is called, a posted one as the window's thread takes it
// out of the queue), from any thread and from other processes. It watches the message core, not
// the windows: nothing is subclassed and no answer changes. Input, WM_PAINT and timers, which
// the queue makes itself, are not recorded. Posted messages are seen only once the window's
// thread pumps.
#pragma once

#include <initializer_list>
#include <mutex>
#include <vector>

#include "winuser.h"

namespace px::ui_testing {

struct SpiedMessage {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool posted = false;  // false: sent
    // This process's id, or the other process's for a message delivered on its behalf.
    DWORD senderProcess = 0;

    bool operator==(const SpiedMessage&) const = default;
};

class MessageSpy {
public:
    explicit MessageSpy(std::initializer_list<HWND> windows = {});
    ~MessageSpy();
    MessageSpy(const MessageSpy&) = delete;
    MessageSpy& operator=(const MessageSpy&) = delete;

    // Records what `window` gets from now on, until its WM_NCDESTROY.
    void Watch(HWND window);

    // What the watched windows got so far, in order; or only the messages numbered `message`.
    std::vector<SpiedMessage> Messages() const;
    std::vector<SpiedMessage> Messages(UINT message) const;
    // The message numbers in order, only those in `of` when given (order tests).
    std::vector<UINT> Numbers(std::initializer_list<UINT> of = {}) const;
    void Clear();

private:
    friend struct SpyRegistry;
    void Record(const MSG& msg, bool posted, DWORD senderProcess);

    mutable std::mutex mutex_;
    std::vector<HWND> windows_;
    std::vector<SpiedMessage> messages_;
};

}  // namespace px::ui_testing
