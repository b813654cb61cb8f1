// What the framework keeps per thread: the thread's CWinThread, the handle maps, the window
// being created, the message being handled, and the temporary objects of FromHandle.
//
// Windows and their objects belong to one thread, so none of this is shared or locked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "afx_object.h"
#include "winmsg.h"

class CMenu;
class CWinThread;
class CWnd;

namespace px::mfc {

// Objects made by FromHandle for handles without an object of their own. Each is made once
// per (class, handle) and freed by Clear() (at idle) or with the thread; `detach` takes the
// handle out first so that freeing the object leaves the handle alone.
class TemporaryObjects {
public:
    TemporaryObjects() = default;
    TemporaryObjects(const TemporaryObjects&) = delete;
    TemporaryObjects& operator=(const TemporaryObjects&) = delete;
    ~TemporaryObjects() { Clear(); }

    // The temporary T of `handle`: made by `make` (which attaches the handle) when missing.
    template <class T>
    T* Get(uint32_t handle, T* (*make)(uint32_t), void (*detach)(T&)) {
        auto& map = maps_[std::type_index(typeid(T))];
        auto found = map.find(handle);
        if (found != map.end()) return static_cast<T*>(found->second.object.get());
        T* object = make(handle);
        map.emplace(handle, Entry{std::unique_ptr<CObject>(object),
                                  [detach](CObject& o) { detach(static_cast<T&>(o)); }});
        return object;
    }

    void Clear();
    bool Empty() const;

private:
    struct Entry {
        std::unique_ptr<CObject> object;
        std::function<void(CObject&)> detach;
    };
    std::unordered_map<std::type_index, std::unordered_map<uint32_t, Entry>> maps_;
};

struct ThreadState {
    ThreadState();
    ~ThreadState();

    CWinThread* thread = nullptr;
    // Permanent map: windows with an object of their own (created or subclassed by it).
    std::unordered_map<HWND, CWnd*> windows;
    // Permanent map of menus: CMenu objects holding their handle.
    std::unordered_map<HMENU, CMenu*> menus;
    TemporaryObjects temporaries;
    // The frames of this thread (the main one and floating ones): each gets the idle update.
    std::vector<CWnd*> frames;
    // The object whose window CreateWindowEx is making; taken by the creation hook.
    CWnd* windowInit = nullptr;
    // The message the framework's window procedure is handling (CWnd::GetCurrentMessage).
    MSG lastSentMsg;
    // A window whose UpdateData is running: its controls' notifications are ignored.
    HWND lockoutNotifyWindow = 0;
    // The WH_MSGFILTER hook that runs the PreTranslateMessage walk inside the window layer's
    // modal dialog loops; installed on the thread's first modal dialog.
    HHOOK messageFilterHook = 0;
};

ThreadState& CurrentThreadState();

// This thread's temporary T for `handle`, kept in T's member `Field` (m_hWnd, m_hObject ...).
template <class T, auto Field>
T* Temporary(uint32_t handle) {
    if (!handle) return nullptr;
    return CurrentThreadState().temporaries.Get<T>(
        handle,
        [](uint32_t h) {
            auto* object = new T;
            object->*Field = h;
            return object;
        },
        [](T& object) { object.*Field = 0; });
}

}  // namespace px::mfc
