// demo-store: prepares the program folder for the demo of ./run.sh. The store beside the programs
// (data\system_data.db3) gets each camera named on the command line that it lacks (user and
// password "admin"); with --remember, Data\config.ini gets a remembered automatic login of the
// default account when it remembers none.
//
//   demo-store [--remember] UID NAME [UID NAME ...]
//
// Prints how many cameras it added and how many the store holds.
#include <cstdio>
#include <cstring>
#include <vector>

#include "codepage.h"
#include "common/device_info.h"
#include "core/login_rules.h"
#include "core/sqlite_helper.h"
#include "demo_store.h"

int main(int argc, char** argv) {
    int first = 1;
    const bool remember = argc > 1 && std::strcmp(argv[1], "--remember") == 0;
    if (remember) ++first;
    if (argc - first < 2 || (argc - first) % 2 != 0) {
        std::fprintf(stderr, "usage: demo-store [--remember] UID NAME [UID NAME ...]\n");
        return 2;
    }
    if (!CSQLiteHelper::Database().Open(CSQLiteHelper::DefaultPath()) || !CSQLiteHelper::InitTables()) {
        std::fprintf(stderr, "demo-store: the store cannot be opened\n");
        return 1;
    }
    std::vector<DemoCamera> cameras;
    for (int i = first; i + 1 < argc; i += 2)
        cameras.push_back({px::FromUtf8(argv[i]).c_str(), px::FromUtf8(argv[i + 1]).c_str()});
    const int added = AddMissingCameras(cameras);
    if (added < 0) {
        std::fprintf(stderr, "demo-store: the store refused the cameras\n");
        CSQLiteHelper::Database().Close();
        return 1;
    }
    if (remember && RememberDefaultAccount(ProgramConfigIni()))
        std::printf("the default account logs in automatically\n");
    std::vector<DeviceInfo> devices;
    CSQLiteHelper::LoadDevices(devices);
    std::printf("%d cameras added, %zu in the store\n", added, devices.size());
    CSQLiteHelper::Database().Close();
    return 0;
}
