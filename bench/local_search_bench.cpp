// A day's local search among a year of day folders (365 folders of 576 record files, one every
// 150 s, of one camera) against a volume holding only the two folders the search reads (the day
// and the day before): the search must read those two and stay within twice the time. Build
// with the release preset; the trees are made under the system's temporary folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "playback_bench.h"
#include "record_search.h"
#include "volumes.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFilesPerDay = 576;

// The day folder and files of day `n` of 2024 (0 = January 1st).
void MakeDay(const fs::path& typeFolder, int n) {
    const std::chrono::sys_days date =
        std::chrono::sys_days(std::chrono::year(2024) / 1 / 1) + std::chrono::days(n);
    const std::chrono::year_month_day ymd(date);
    char folder[16];
    std::snprintf(folder, sizeof folder, "%04d-%02d-%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    const fs::path dayFolder = typeFolder / folder;
    fs::create_directories(dayFolder);
    for (int i = 0; i < kFilesPerDay; ++i) {
        const int second = i * 150;
        char name[96];
        std::snprintf(name, sizeof name, "Door(CAMS-000001-SIMUL)_%04d_%02d_%02d_%02d_%02d_%02d.h265",
                      static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                      static_cast<unsigned>(ymd.day()), second / 3600, second / 60 % 60, second % 60);
        const fs::path file = dayFolder / name;
        std::ofstream(file).put('x');
        const auto end = std::chrono::file_clock::from_sys(date + std::chrono::seconds(second + 149));
        fs::last_write_time(file, end);
    }
}

// A program folder whose only record volume (D:) holds the given days of 2024.
fs::path MakeTree(const fs::path& root, int firstDay, int days) {
    fs::create_directories(root / "Data");
    std::ofstream(root / "Data" / "volumes.ini") << "[Volumes]\nD=rec\nH=\n";
    for (int n = firstDay; n < firstDay + days; ++n) MakeDay(root / "rec" / "Record" / "Manual", n);
    return root;
}

double SearchMicroseconds(const fs::path& programFolder, int* pieces) {
    px::SetProgramFolder(programFolder.string());
    DeviceInfo camera;
    camera.name = L"Door";
    camera.host = L"CAMS-000001-SIMUL";
    const SearchDay day = SearchDay::Of(2024, 7, 19);  // day 200 of the year
    const int64_t now = 1767225600000;                 // 2026-01-01
    return bench::BestMicroseconds(
        3, 1, [&] { *pieces = static_cast<int>(SearchAllDrives(camera, 1, day, now).size()); });
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("local_search_bench." + std::to_string(getpid()));
    std::printf("making a year of day folders under %s...\n", root.c_str());
    const fs::path two = MakeTree(root / "two", 199, 2);
    const fs::path year = MakeTree(root / "year", 0, 365);
    int fewPieces = 0, yearPieces = 0;
    const double small = SearchMicroseconds(two, &fewPieces);
    const double large = SearchMicroseconds(year, &yearPieces);
    bench::Header("local search: two day folders against a year of them", "2 folders", "365 folders");
    bool ok = bench::Report("search of one day", small, large, 2);
    std::printf("  pieces found: %d and %d\n", fewPieces, yearPieces);
    ok &= fewPieces == yearPieces && fewPieces > 0;
    fs::remove_all(root);
    return ok ? 0 : 1;
}
