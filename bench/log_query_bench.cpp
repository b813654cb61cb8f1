// The log query of 10000 stored records against 100: from the click on Query to the filled and
// painted list, through the dialog on the headless backend, with the store query alone beside
// it. The cost per row at 10000 may be at most twice the cost per row at 100. Build with the
// release preset.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "afxwin.h"
#include "commctrl.h"
#include "core/oper_log.h"
#include "core/sqlite_helper.h"
#include "log_manage_dlg.h"
#include "ostrel_resource.h"
#include "win_display.h"

namespace {

using Clock = std::chrono::steady_clock;
// An odd number of rounds leaves one true middle value: index 3 of the 7 sorted times.
constexpr int kRounds = 7;
constexpr double kLimit = 2.0;

SYSTEMTIME Day(int day, WORD hour, WORD minute, WORD second) {
    SYSTEMTIME time{};
    time.wYear = 2024;
    time.wMonth = 3;
    time.wDay = static_cast<WORD>(day);
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    return time;
}

// A store of `count` records spread over March 2024.
bool FillStore(const std::filesystem::path& folder, int count) {
    const std::wstring path = (folder / ("log" + std::to_string(count) + ".db3")).wstring();
    // The database object is shared by the whole process, so the previous count's store is closed
    // before the next file is opened.
    CSQLiteHelper::Database().Close();
    if (!CSQLiteHelper::Database().Open(path.c_str()) || !CSQLiteHelper::InitTables()) return false;
    // One transaction spans all the inserts; otherwise SQLite would commit each record separately
    // and filling 10000 would take far longer.
    CSQLiteHelper::Database().Exec("BEGIN");
    for (int i = 0; i < count; ++i) {
        const int date = 20240301 + i % 28;
        // Packed as HHMMSS, with the same number for minute and second. For i = 100 the date is
        // 20240301 + 16 = 20240317, and the time is 3 * 10000 + 40 * 100 + 40 = 34040, or
        // 03:40:40.
        const int time = (i / 28 % 24) * 10000 + i % 60 * 100 + i % 60;
        const std::wstring detail = L"admin changed the settings of camera " + std::to_wstring(i % 36);
        CSQLiteHelper::AddOperLog(date, time, L"admin", L"Modify", detail.c_str());
    }
    return CSQLiteHelper::Database().Exec("COMMIT") == 0;
}

// Takes a copy, so sorting leaves the caller's order alone; `values` must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Costs {
    double query = 0;   // microseconds per row: the store query alone
    double dialog = 0;  // from the click to the painted list
};

// `rows` must be the number of records in the open store, since it is both the divisor and the
// expected list length.
Costs Measure(CLogManage& dialog, int rows) {
    // The stored dates run from 1 to 28 March, so this range matches every record.
    const SYSTEMTIME first = Day(1, 0, 0, 0), last = Day(31, 23, 59, 59);
    for (const auto& [id, time] : {std::pair{IDC_LOG_START_DATE, first}, std::pair{IDC_LOG_START_TIME, first},
                                   std::pair{IDC_LOG_END_DATE, last}, std::pair{IDC_LOG_END_TIME, last}})
        dialog.SendDlgItemMessage(id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
    std::vector<double> query, shown;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<OperLogEntry> entries;
        auto start = Clock::now();
        QueryOperLogs(first, first, last, last, entries);
        query.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rows);

        start = Clock::now();
        // SendMessage returns only once the click has been handled, which keeps the handler's work
        // inside the timed span.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LOG_QUERY, BN_CLICKED),
                           static_cast<LPARAM>(dialog.GetDlgItem(IDC_LOG_QUERY)->m_hWnd));
        // RDW_UPDATENOW paints before the call returns; with invalidation alone the painting would
        // wait for a later message and escape the clock.
        dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        shown.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rows);
        // Counted after the clock is read, so the check adds nothing to the figure.
        const int listed =
            static_cast<int>(dialog.SendDlgItemMessage(IDC_LOG_RESULTS, LVM_GETITEMCOUNT, 0, 0));
        if (listed != rows) std::fprintf(stderr, "listed %d of %d rows\n", listed, rows);
    }
    return {Median(query), Median(shown)};
}

}  // namespace

int main() {
    if (!px::win::SelectDisplayBackend("headless")) return 1;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "px-log-query-bench";
    std::filesystem::create_directories(folder);
    const int counts[] = {100, 10000};
    Costs costs[2];
    for (int i = 0; i < 2; ++i) {
        if (!FillStore(folder, counts[i])) {
            std::fprintf(stderr, "cannot make the store in %s\n", folder.string().c_str());
            return 1;
        }
        CLogManage dialog;
        if (!dialog.Create(IDD_LOG_MANAGE, nullptr)) return 1;
        dialog.ShowWindow(SW_SHOW);
        costs[i] = Measure(dialog, counts[i]);
        // The window goes before the next pass closes and replaces the store it queries.
        dialog.DestroyWindow();
    }
    // Closed first so that the database file is no longer open when its folder is deleted.
    CSQLiteHelper::Database().Close();
    std::filesystem::remove_all(folder);

    std::printf("log query, time per row (us): %d records | %d records | ratio (limit %g)\n", counts[0],
                counts[1], kLimit);
    std::printf("  store     %9.2f | %9.2f | %5.2f\n", costs[0].query, costs[1].query,
                costs[1].query / costs[0].query);
    // Only the dialog's ratio decides the exit code: 3 us per row at 100 and 4.5 at 10000 give 1.5
    // and exit 0, while a ratio above 2 exits with 2. Setup failures exit with 1.
    const double ratio = costs[1].dialog / costs[0].dialog;
    std::printf("  dialog    %9.2f | %9.2f | %5.2f\n", costs[0].dialog, costs[1].dialog, ratio);
    std::printf("within the limit: %s\n", ratio <= kLimit ? "yes" : "NO");
    return ratio <= kLimit ? 0 : 2;
}
