#include "camera_store.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "common/helpers.h"
#include "zu_string.h"

namespace camera_store {

namespace {

// A column's text when it fits `size` characters with its terminator, else empty.
CString Column(const ZUSqlite3Record& row, const char* column, int size) {
    std::vector<wchar_t> text(static_cast<size_t>(size) + 1, L'\0');
    if (!ZUString::SafeA2W(text.data(), size, row.GetField(column))) return CString();
    return CString(text.data());
}

}  // namespace

CString StorePath() { return GetAppPath() + L"data\\system_data.db3"; }

BOOL Open(ZUSqlite3& store) { return store.OpenReadOnly(StorePath()); }

BOOL ReadCameras(ZUSqlite3& store, std::vector<DeviceInfo>& cameras) {
    cameras.clear();
    char sql[1024];
    std::snprintf(sql, sizeof sql, "select * from %s", "tbDevice");
    ZUSqlite3Record rows;
    if (store.GetTable(sql, rows) != 0) return FALSE;
    for (rows.MoveFirst(); !rows.IsEnd(); rows.MoveNext()) {
        DeviceInfo camera;
        // An id beyond the int range is held at its end rather than wrapped.
        camera.id = static_cast<int>(
            std::clamp<long long>(std::strtoll(rows.GetField("ID"), nullptr, 10), INT_MIN, INT_MAX));
        camera.host = Column(rows, "fdAddress", 255);
        camera.name = Column(rows, "fdName", 128);
        camera.user = Column(rows, "fdUserName", 32);
        camera.password = Column(rows, "fdPin", 64);
        cameras.push_back(camera);
    }
    return TRUE;
}

}  // namespace camera_store
