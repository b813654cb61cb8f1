// What the programs' start-up benchmarks share: a store of simulated cameras (`cameras` P2P
// cameras, ids from 1, UIDs CAMS-nnnnnn-SIMUL, user and password "admin", written into the
// store of the program folder in effect) and the run over an empty store, 100 and 2 000 cameras.
#pragma once

#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>

#include "core/device_kinds.h"
#include "core/sqlite_helper.h"
#include "playback_bench.h"
#include "px_base_testing/temp_tree.h"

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

// The best of three timed runs after one that warms up; negative as soon as a run fails.
inline double BestOfThreeAfterWarmUp(const std::function<double()>& run) {
    double best = 0;
    for (int round = 0; round < 4; ++round) {
        const double microseconds = run();
        if (microseconds < 0) return -1;
        if (round == 1 || (round > 1 && microseconds < best)) best = microseconds;
    }
    return best;
}

// `startUp(cameras)` gives the time to `shown` (negative when the tree missed cameras); the cost
// per camera over an empty store must stay within twice the small store's. Temporary XDG folders
// keep the programs' desktop files away from the user's.
inline int RunStoreStartUpBench(const char* title, const char* shown,
                                const std::function<double(int)>& startUp) {
    px::test::TempTree user;
    px::test::ScopedEnv config("XDG_CONFIG_HOME", (user / "config").string());
    px::test::ScopedEnv data("XDG_DATA_HOME", (user / "data").string());
    return RunHeadless([&] {
        const double empty = startUp(0), small = startUp(100), large = startUp(2000);
        if (empty < 0 || small < 0 || large < 0) {
            std::printf("the tree did not list every camera\n");
            return false;
        }
        Header(title, "100", "2 000");
        std::printf("  %-34s %12.2f us %12.2f us (empty store %.2f us)\n", shown, small, large, empty);
        return Report("per camera over an empty store", (small - empty) / 100, (large - empty) / 2000, 2);
    });
}

}  // namespace bench
