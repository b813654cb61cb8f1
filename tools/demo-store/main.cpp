// demo-store: the camera store beside the programs (data\system_data.db3) gets the cameras named
// on the command line, user and password "admin", unless it already holds cameras.
//
//   demo-store UID NAME [UID NAME ...]
//
// Prints how many cameras the store holds at the end.
#include <cstdio>
#include <vector>

#include "codepage.h"
#include "common/device_info.h"
#include "core/device_kinds.h"
#include "core/sqlite_helper.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: demo-store UID NAME [UID NAME ...]\n");
        return 2;
    }
    if (!CSQLiteHelper::Database().Open(CSQLiteHelper::DefaultPath()) || !CSQLiteHelper::InitTables()) {
        std::fprintf(stderr, "demo-store: the store cannot be opened\n");
        return 1;
    }
    std::vector<DeviceInfo> devices;
    CSQLiteHelper::LoadDevices(devices);
    for (int i = 1; devices.empty() && i + 1 < argc; i += 2) {
        CTUTKCamera camera;
        camera.SetID((i + 1) / 2);
        camera.SetHost(px::FromUtf8(argv[i]).c_str());
        camera.SetName(px::FromUtf8(argv[i + 1]).c_str());
        camera.SetUser(L"admin");
        camera.SetPassword(L"admin");
        if (!CSQLiteHelper::AddDevice(camera)) {
            std::fprintf(stderr, "demo-store: %s could not be added\n", argv[i]);
            return 1;
        }
    }
    devices.clear();
    CSQLiteHelper::LoadDevices(devices);
    std::printf("%zu cameras in the store\n", devices.size());
    CSQLiteHelper::Database().Close();
    return 0;
}
