// A store of simulated cameras for the start-up benchmarks: `cameras` P2P cameras (ids from 1,
// UIDs CAMS-nnnnnn-SIMUL, user and password "admin") written into the store of the program
// folder in effect.
#pragma once

#include <cwchar>
#include <string>

#include "core/device_kinds.h"
#include "core/sqlite_helper.h"

namespace bench {

inline bool WriteCameraStore(int cameras) {
    CSQLiteHelper& store = CSQLiteHelper::Database();
    if (!store.Open(CSQLiteHelper::DefaultPath()) || !CSQLiteHelper::InitTables()) return false;
    bool ok = true;
    for (int id = 1; id <= cameras && ok; ++id) {
        CTUTKCamera camera;
        camera.SetID(id);
        camera.SetName((L"Camera " + std::to_wstring(id)).c_str());
        camera.SetUser(L"admin");
        camera.SetPassword(L"admin");
        wchar_t uid[32];
        std::swprintf(uid, 32, L"CAMS-%06d-SIMUL", id);
        camera.SetHost(uid);
        ok = CSQLiteHelper::AddDevice(camera);
    }
    store.Close();
    return ok;
}

}  // namespace bench
