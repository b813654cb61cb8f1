// Ostrel's configuration tools: LZSS packing and unpacking of 64 MB against 1 MB (cost per byte,
// ratio at most 1.2 each way), and the SD-card download dialog filling its file list with 2500
// names against 100 (cost per row, ratio at most 2; headless display, the camera's reply canned).
//
//   config_tools_bench [--rounds R]   (default 3)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "av_download_dlg.h"
#include "config_exchange.h"
#include "core/device_kinds.h"
#include "lzss.h"
#include "ostrel_resource.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/pump.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Recording-like content: runs of repeated bytes between random ones.
std::string Content(size_t size) {
    // The fixed seed makes every call draw the same sequence, so the 1 MB input is the beginning
    // of the 64 MB one and both sizes are measured on the same kind of data.
    std::mt19937 random(11);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size;) {
        // A run is 1 to 40 bytes, so the loop always advances, and it is cut to what is left: with
        // 5 bytes to go and a draw of 17 the run is 5, and the write below stays inside the
        // string.
        const size_t run = std::min<size_t>(size - i, 1 + random() % 40);
        const char value = static_cast<char>(random());
        const bool repeated = random() % 2 == 0;
        for (size_t k = 0; k < run; ++k) bytes[i + k] = repeated ? value : static_cast<char>(random());
        i += run;
    }
    return bytes;
}

// Both fields collect total seconds while the rounds run and become seconds per byte only in the
// last step of MeasureLzss.
struct LzssCost {
    double pack = 0;  // seconds per byte
    double unpack = 0;
};

LzssCost MeasureLzss(size_t size, int rounds) {
    const std::string input = Content(size);
    LzssEncoder encoder;
    LzssCost cost;
    for (int round = 0; round < rounds; ++round) {
        std::istringstream plain(input);
        std::ostringstream packed;
        auto start = Clock::now();
        // The returned size is kept because LzssDecode needs it to know how much packed input to
        // read.
        const uint64_t packedSize = encoder.Encode(plain, packed);
        cost.pack += Seconds(start);
        std::istringstream again(packed.str());
        std::ostringstream unpacked;
        start = Clock::now();
        // A failed decode or a different length ends the program, so no figure is printed from a
        // broken round.
        if (!LzssDecode(unpacked, again, packedSize) || unpacked.str().size() != input.size()) std::abort();
        cost.unpack += Seconds(start);
    }
    // Mean over rounds and bytes: 3 rounds of 1 MB taking 0.03 s together give 0.03 / (3 *
    // 1048576), about 9.5 ns per byte.
    cost.pack /= static_cast<double>(rounds) * static_cast<double>(size);
    cost.unpack /= static_cast<double>(rounds) * static_cast<double>(size);
    return cost;
}

// Seconds per row of a search that lists `rows` names.
double MeasureFileList(int rows, int rounds) {
    // Builds one flat JSON object with a key per row; two rows give "count":2,
    // "name[0]":"100000.avi" and "name[1]":"100001.avi".
    std::string reply = R"({"result":0,"count":)" + std::to_string(rows);
    for (int i = 0; i < rows; ++i)
        reply += ",\"name[" + std::to_string(i) + "]\":\"" + std::to_string(100000 + i) +
                 ".avi\"";  // 2500 fit 102400 bytes
    reply += "}";
    // Declared before the camera and the dialog, so it is destroyed after them. The lambda holds
    // `reply` by reference, which therefore has to outlive it.
    ScopedConfigSender sender([&](int, const char* request, char* answer, int size) {
        const std::string text = std::strstr(request, "\"cmd\":116") ? reply : R"({"result":0})";
        // A reply larger than the caller's buffer is refused whole, never cut.
        if (static_cast<int>(text.size()) > size) return false;
        std::memcpy(answer, text.data(), text.size());
        return true;
    });
    CTUTKCamera camera;
    camera.SetID(1);
    camera.SetHost(L"BENC-000001-CAM");
    double seconds = 0;
    CAVDownloadDlg dlg(&camera);
    px::ui_testing::DialogDriver driver;
    // The handler has to be registered before DoModal, since all the measuring happens inside that
    // call.
    driver.OnDialogShown(IDD_AV_DOWNLOAD, [&](px::ui_testing::DialogActions& d) {
        // Queries started by opening the dialog finish here, outside the timed part.
        dlg.WaitForQueries();
        px::ui_testing::PumpUntilIdle();
        for (int round = 0; round < rounds; ++round) {
            const auto start = Clock::now();
            d.Click(IDC_DOWNLOAD_SEARCH);
            dlg.WaitForQueries();
            px::ui_testing::PumpUntilIdle();
            seconds += Seconds(start);
            // The count must match after every round, so a repeated search has to replace the
            // earlier rows, not add to them.
            if (dlg.m_files.GetItemCount() != rows) std::abort();
        }
        d.End(IDCANCEL);
    });
    dlg.DoModal();
    return seconds / rounds / rows;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    // Text that is no number reads as 0 and is raised to 1, which keeps the divisions by `rounds`
    // valid; any other argument count leaves 3.
    if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[2]));
    client::test::ProgramFolder folder;
    if (!px::win::SelectDisplayBackend("headless")) return 1;

    const LzssCost small = MeasureLzss(1 << 20, rounds);
    const LzssCost large = MeasureLzss(64 << 20, rounds);
    // A ratio of 1 means the cost per byte does not grow with size. The limit is only printed; it
    // does not change the exit code.
    std::printf("LZSS pack:   %.1f ns/byte (1 MB), %.1f ns/byte (64 MB), ratio %.2f (at most 1.2)\n",
                small.pack * 1e9, large.pack * 1e9, large.pack / small.pack);
    std::printf("LZSS unpack: %.1f ns/byte (1 MB), %.1f ns/byte (64 MB), ratio %.2f (at most 1.2)\n",
                small.unpack * 1e9, large.unpack * 1e9, large.unpack / small.unpack);

    const double few = MeasureFileList(100, rounds);
    const double many = MeasureFileList(2500, rounds);
    std::printf("file list:   %.1f us/row (100), %.1f us/row (2500), ratio %.2f (at most 2)\n", few * 1e6,
                many * 1e6, many / few);
    return 0;
}
