// Accelerator tables: read from ACCELERATORS resources or made from entries, and the translation
// of key messages into their commands.
#include <algorithm>
#include <vector>

#include "handle_table.h"
#include "resource_layout.h"
#include "winuser.h"

namespace {

// Keeps accelerator tables as shared lists behind handles and turns matching key messages into
// commands sent to a window. A table is filled once, from resource bytes or a caller's array, and
// not edited afterwards. TranslateAccelerator holds a shared reference while it walks, so a
// command handler may destroy the table's handle without pulling the list away.
HandleTable<std::vector<ACCEL>>& Tables() {
    static HandleTable<std::vector<ACCEL>> t(0x00600000);
    return t;
}

}  // namespace

HACCEL LoadAccelerators(HINSTANCE hInstance, LPCWSTR lpTableName) {
    const px::ResourceEntry* entry = px::ResourceOf(FindResource(hInstance, lpTableName, RT_ACCELERATOR));
    if (!entry) return 0;
    auto table = std::make_shared<std::vector<ACCEL>>();
    px::rc::ByteReader in({static_cast<const uint8_t*>(entry->data), entry->size});
    while (!in.AtEnd()) {
        uint16_t flags = in.U16();
        ACCEL a;
        // Keeps only the ACCEL flags; the mark of the last entry is tested separately below.
        a.fVirt = static_cast<BYTE>(flags & (FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT));
        a.key = in.U16();
        a.cmd = in.U16();
        // Skips the padding word that fills an entry up to eight bytes.
        in.U16();
        // A truncated entry fails the whole load before a handle exists.
        if (!in.Ok()) return 0;
        table->push_back(a);
        if (flags & px::rc::kAcceleratorLast) break;
    }
    return Tables().Add(std::move(table));
}

BOOL DestroyAcceleratorTable(HACCEL hAccel) { return Tables().Remove(hAccel) ? TRUE : FALSE; }

int CopyAcceleratorTable(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries) {
    auto table = Tables().Get(hAccelSrc);
    if (!table) return 0;
    // Without a destination the call only reports the entry count.
    if (!lpAccelDst) return static_cast<int>(table->size());
    int n = std::min(cAccelEntries, static_cast<int>(table->size()));
    for (int i = 0; i < n; ++i) lpAccelDst[i] = (*table)[static_cast<size_t>(i)];
    return n;
}

HACCEL CreateAcceleratorTable(LPACCEL paccel, int cAccel) {
    if (!paccel || cAccel <= 0) return 0;
    return Tables().Add(std::make_shared<std::vector<ACCEL>>(paccel, paccel + cAccel));
}

namespace {

BYTE ModifiersDown() {
    BYTE mods = 0;
    // A negative result means the key is down.
    if (GetKeyState(VK_SHIFT) < 0) mods |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0) mods |= FCONTROL;
    if (GetKeyState(VK_MENU) < 0) mods |= FALT;
    return mods;
}

bool Matches(const ACCEL& a, const MSG& msg, BYTE mods) {
    const bool keyMessage = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool charMessage = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
    // The modifiers must match exactly: an entry for Ctrl+S does not fire while Shift is held too.
    if (a.fVirt & FVIRTKEY)
        return keyMessage && msg.wParam == a.key && (a.fVirt & (FSHIFT | FCONTROL | FALT)) == mods;
    // Character entries: the character itself, Alt told apart by the message.
    return charMessage && msg.wParam == a.key && ((a.fVirt & FALT) != 0) == (msg.message == WM_SYSCHAR);
}

}  // namespace

int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
    auto table = Tables().Get(hAccTable);
    if (!table || !lpMsg || !IsWindow(hWnd)) return 0;
    const BYTE mods = ModifiersDown();
    for (const ACCEL& a : *table) {
        if (!Matches(a, *lpMsg, mods)) continue;
        // Commands from 0xF000 up are system commands, such as SC_CLOSE. For others, the 1 in the
        // high word marks an accelerator as the source.
        if (a.cmd >= 0xF000)
            SendMessage(hWnd, WM_SYSCOMMAND, a.cmd, 0);
        else
            SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        // The first match wins, and the nonzero result tells the message loop not to process the
        // message further.
        return 1;
    }
    return 0;
}
