// Thread hooks: WH_MOUSE, WH_KEYBOARD and WH_MSGFILTER, newest first in each chain.
#include <algorithm>
#include <mutex>
#include <vector>

#include "window_system.h"

namespace px::win {
namespace {

struct Hook {
    HHOOK id;
    int kind;
    HOOKPROC proc;
    DWORD thread;
};

struct Hooks {
    std::mutex mutex;
    std::vector<Hook> list;  // newest first
    HHOOK nextId = 0x00500001;
};

Hooks& InstalledHooks() {
    static Hooks h;
    return h;
}

// The hook after `from` (or the first one when from is 0) in the calling thread's chain.
const Hook* NextInChain(int kind, HHOOK from, Hook& out) {
    std::lock_guard lock(InstalledHooks().mutex);
    DWORD self = GetCurrentThreadId();
    bool passed = from == 0;
    for (const Hook& h : InstalledHooks().list) {
        if (h.kind != kind || h.thread != self) continue;
        if (passed) {
            out = h;
            return &out;
        }
        if (h.id == from) passed = true;
    }
    return nullptr;
}

int KindOf(HHOOK hhk) {
    std::lock_guard lock(InstalledHooks().mutex);
    for (const Hook& h : InstalledHooks().list)
        if (h.id == hhk) return h.kind;
    return 0;
}

}  // namespace

LRESULT RunHooks(int kind, int code, WPARAM wParam, LPARAM lParam) {
    Hook first;
    if (!NextInChain(kind, 0, first)) return 0;
    return first.proc(code, wParam, lParam);
}

}  // namespace px::win

using namespace px::win;

HHOOK SetWindowsHookEx(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId) {
    if (!lpfn || (idHook != WH_MOUSE && idHook != WH_KEYBOARD && idHook != WH_MSGFILTER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(InstalledHooks().mutex);
    Hook h{InstalledHooks().nextId++, idHook, lpfn, dwThreadId ? dwThreadId : GetCurrentThreadId()};
    InstalledHooks().list.insert(InstalledHooks().list.begin(), h);
    return h.id;
}

BOOL UnhookWindowsHookEx(HHOOK hhk) {
    std::lock_guard lock(InstalledHooks().mutex);
    auto& list = InstalledHooks().list;
    auto it = std::find_if(list.begin(), list.end(), [hhk](const Hook& h) { return h.id == hhk; });
    if (it == list.end()) return FALSE;
    list.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
    // A hook that removed itself while running has no place in the chain any more; the
    // message then goes on as if no further hook existed.
    int kind = KindOf(hhk);
    if (!kind) return 0;
    Hook next;
    if (!NextInChain(kind, hhk, next)) return 0;
    return next.proc(nCode, wParam, lParam);
}

BOOL CallMsgFilter(LPMSG lpMsg, int nCode) {
    if (!lpMsg) return FALSE;
    return RunHooks(WH_MSGFILTER, nCode, 0, reinterpret_cast<LPARAM>(lpMsg)) ? TRUE : FALSE;
}
