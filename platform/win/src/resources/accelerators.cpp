// Accelerator tables read from ACCELERATORS resources (TranslateAccelerator comes with the menus).
#include <algorithm>
#include <vector>

#include "handle_table.h"
#include "resource_layout.h"
#include "winuser.h"

namespace {

HandleTable<std::vector<ACCEL>>& tables() {
    static HandleTable<std::vector<ACCEL>> t(0x00600000);
    return t;
}

}  // namespace

HACCEL LoadAccelerators(HINSTANCE hInstance, LPCWSTR lpTableName) {
    const px::ResourceEntry* entry = px::ResourceOf(FindResource(hInstance, lpTableName, RT_ACCELERATOR));
    if (!entry) return 0;
    auto table = std::make_shared<std::vector<ACCEL>>();
    px::rc::ByteReader in({static_cast<const uint8_t*>(entry->data), entry->size});
    while (!in.atEnd()) {
        uint16_t flags = in.U16();
        ACCEL a;
        a.fVirt = static_cast<BYTE>(flags & (FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT));
        a.key = in.U16();
        a.cmd = in.U16();
        in.U16();
        if (!in.ok()) return 0;
        table->push_back(a);
        if (flags & px::rc::kAcceleratorLast) break;
    }
    return tables().add(std::move(table));
}

BOOL DestroyAcceleratorTable(HACCEL hAccel) { return tables().remove(hAccel) ? TRUE : FALSE; }

int CopyAcceleratorTable(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries) {
    auto table = tables().get(hAccelSrc);
    if (!table) return 0;
    if (!lpAccelDst) return static_cast<int>(table->size());
    int n = std::min(cAccelEntries, static_cast<int>(table->size()));
    for (int i = 0; i < n; ++i) lpAccelDst[i] = (*table)[static_cast<size_t>(i)];
    return n;
}
