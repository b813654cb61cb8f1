// The SD-card download dialog through the real library against camsim behind p2pd on loopback:
// the day list, the search and two files arriving whole; a camera whose names climb out of the
// output folder; a session dropped mid-transfer; a camera that never answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "av_download_dlg.h"
#include "camsim_camera.h"
#include "config_exchange.h"
#include "core/device_kinds.h"
#include "ostrel_resource.h"
#include "px_base_testing/temp_tree.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "suite_common_testing/program_folder.h"
#include "volumes.h"
#include "win_display.h"

namespace config_test {
namespace {

using State = CAVDownloadDlg::BatchState;

constexpr int kCameraId = 40;
constexpr char kDid[] = "DOWN-000001-CAM";

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// `length` bytes of a file from `offset` (files here may be sparse and larger than memory).
std::string ReadRange(const std::filesystem::path& path, uint64_t offset, size_t length) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(offset));
    std::string bytes(length, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(length));
    bytes.resize(static_cast<size_t>(file.gcount()));
    return bytes;
}

// Every regular file below `root`.
std::set<std::filesystem::path> FilesBelow(const std::filesystem::path& root) {
    std::set<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.insert(entry.path());
    return files;
}

class AvDownloadCamsimTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(px::win::SelectDisplayBackend("headless")); }
    void TearDown() override {
        dlg_.Close();
        camsim_.Stop();
    }

    // p2pd and one camera with three recordings on its card (and `more` options), online in the
    // library's pool.
    void StartCamera(std::vector<std::string> more = {}) {
        std::vector<std::string> options{"--sd", card_.Root().string(), "--sd-clips",
                                         "3",    "--sd-clip-seconds",   "4"};
        options.insert(options.end(), more.begin(), more.end());
        ASSERT_NO_FATAL_FAILURE(camsim_.Start(app_, options));
        camera_.SetID(kCameraId);
        camera_.SetName(L"Demo");
        camera_.SetHost(L"DOWN-000001-CAM");
        camera_.SetUser(L"admin");
        camera_.SetPassword(L"admin");
    }
    void Open(CIDevice& device) {
        dlg_.Open(std::make_unique<CAVDownloadDlg>(&device));
        dlg_->ShowWindow(SW_SHOW);
        Settle();
    }
    void Settle() {
        dlg_->WaitForQueries();
        dlg_.Pump();
    }
    // Searches the whole first day and ticks every row; the number of rows.
    int SearchAndTickAll() {
        dlg_.Click(IDC_DOWNLOAD_SEARCH);
        Settle();
        const int rows = dlg_->m_files.GetItemCount();
        for (int row = 0; row < rows; ++row) dlg_.Actions().CheckListItem(IDC_DOWNLOAD_FILES, row, true);
        dlg_.Pump();
        return rows;
    }
    void DownloadAndAwaitTheEnd() {
        dlg_.Click(IDC_DOWNLOAD_START_STOP);
        MSG msg;
        while (dlg_->State() != State::kIdle && ::GetMessage(&msg, 0, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        dlg_.Pump();
    }
    std::wstring Cell(int row, int column) const {
        return std::wstring(dlg_->m_files.GetItemText(row, column).GetString());
    }
    std::filesystem::path OutputFolder() const {
        return px::NativePath(std::wstring(dlg_->OutputFolder().GetString()));
    }

    client::test::ProgramFolder folder_;
    px::test::TempTree card_;
    CWinApp app_;
    CamsimCamera camsim_{kCameraId, kDid};
    CTUTKCamera camera_;
    px::mfc::test::ModelessDialog<CAVDownloadDlg> dlg_;
};

TEST_F(AvDownloadCamsimTest, TickedRecordingsArriveWholeInTheOutputFolder) {
    StartCamera();
    Open(camera_);
    ASSERT_GE(dlg_->m_days.GetCount(), 1);
    const int rows = SearchAndTickAll();
    ASSERT_GE(rows, 1);
    // Two files when the day holds them (three recordings of 4 s may straddle midnight).
    for (int row = 2; row < rows; ++row) dlg_.Actions().CheckListItem(IDC_DOWNLOAD_FILES, row, false);
    DownloadAndAwaitTheEnd();
    for (int row = 0; row < std::min(rows, 2); ++row) {
        const std::wstring name = Cell(row, 1);
        EXPECT_EQ(Cell(row, 2), L"100%") << row;
        const std::string narrow(name.begin(), name.end());
        EXPECT_EQ(ReadFile(OutputFolder() / narrow), ReadFile(card_.Root() / narrow)) << narrow;
        EXPECT_FALSE(ReadFile(card_.Root() / narrow).empty());
    }
}

TEST_F(AvDownloadCamsimTest, NamesClimbingOutOfTheFolderFailAndWriteNothing) {
    for (const std::string prefix : {"../../", "..\\..\\"}) {
        SCOPED_TRACE(prefix);
        StartCamera({"--sd-name-prefix", prefix});
        Open(camera_);
        const std::set<std::filesystem::path> before = FilesBelow(folder_.Tree().Root());
        const std::set<std::filesystem::path> cardBefore = FilesBelow(card_.Root());
        const int rows = SearchAndTickAll();
        ASSERT_GE(rows, 1);
        EXPECT_EQ(Cell(0, 1).substr(0, 3), std::wstring(prefix.begin(), prefix.begin() + 3));
        DownloadAndAwaitTheEnd();
        for (int row = 0; row < rows; ++row) EXPECT_EQ(Cell(row, 2), L"不存在") << row;
        EXPECT_EQ(FilesBelow(folder_.Tree().Root()), before);
        EXPECT_EQ(FilesBelow(card_.Root()), cardBefore);
        TearDown();
    }
}

TEST_F(AvDownloadCamsimTest, ASessionDroppedMidTransferEndsWholeOrWithoutAFile) {
    // A recording too big to arrive before the camera drops every session after a second: the
    // library continues it in the next session, and a row shows 100% only for a whole file.
    const std::string big = "20240105_120000_600_0_n.avi";
    {
        std::ofstream file(card_.Root() / big, std::ios::binary);
        const std::string block(1 << 20, 'b');
        for (int i = 0; i < 8; ++i) file << block;
    }
    StartCamera({"--drop-after", "1"});
    // The drops would hit the day query and the search as well: those are answered here, and
    // only the transfer goes to the camera.
    const ScopedConfigSender sender([&](int, const char* request, char* reply, int size) {
        const std::string answer = std::strstr(request, "\"cmd\":116")
                                       ? R"({"result":0,"count":1,"name[0]":")" + big + "\"}"
                                       : std::string(R"({"result":0,"count":1,"date[0]":"2024-01-05"})");
        if (static_cast<int>(answer.size()) > size) return false;
        std::memcpy(reply, answer.data(), answer.size());
        return true;
    });
    Open(camera_);
    const int rows = SearchAndTickAll();
    ASSERT_EQ(rows, 1);
    DownloadAndAwaitTheEnd();
    for (int row = 0; row < rows; ++row) {
        const std::wstring name = Cell(row, 1);
        const std::string narrow(name.begin(), name.end());
        if (Cell(row, 2) == L"100%")
            EXPECT_EQ(ReadFile(OutputFolder() / narrow), ReadFile(card_.Root() / narrow)) << narrow;
        else
            EXPECT_FALSE(std::filesystem::exists(OutputFolder() / narrow)) << narrow;
    }
}

// Recordings of 2 GB and more: sizes and positions past 2^31 and 2^32 bytes. Each card file is
// sparse with its last megabytes written, and a partial download of it stands in the output
// folder just short of a boundary or past one, so only the tail crosses the session.
TEST_F(AvDownloadCamsimTest, RecordingsOfTwoGigabytesAndMoreContinueAcrossTheBoundaries) {
    constexpr uint64_t kMiB = 1 << 20;
    const struct {
        const char* what;
        const char* name;
        uint64_t size;
        uint64_t part;  // bytes already here
    } cases[] = {
        {"across 2 GiB", "20240105_120000_600_0_n.avi", (uint64_t{1} << 31) + kMiB,
         (uint64_t{1} << 31) - kMiB},
        {"across 4 GiB", "20240105_130000_600_0_n.avi", (uint64_t{1} << 32) + kMiB,
         (uint64_t{1} << 32) - kMiB},
        {"from past 4 GiB", "20240105_140000_600_0_n.avi", (uint64_t{5} << 30) + 2 * kMiB, uint64_t{5} << 30},
    };
    constexpr int kRows = static_cast<int>(std::size(cases));
    for (const auto& c : cases) {
        std::ofstream(card_.Root() / c.name, std::ios::binary).close();
        std::ofstream file(card_.Root() / c.name, std::ios::binary | std::ios::in);
        file.seekp(static_cast<std::streamoff>(c.part - kMiB));
        for (uint64_t at = c.part - kMiB; at < c.size; at += 4096) {
            std::string block(4096, static_cast<char>(at / 4096 * 31 + 7));
            file.write(block.data(), static_cast<std::streamsize>(std::min<uint64_t>(4096, c.size - at)));
        }
        ASSERT_TRUE(file.flush());
    }
    StartCamera();
    Open(camera_);
    const std::filesystem::path output = OutputFolder();
    std::filesystem::create_directories(output);
    for (const auto& c : cases) {
        std::ofstream(output / (std::string(c.name) + ".part"), std::ios::binary).close();
        std::filesystem::resize_file(output / (std::string(c.name) + ".part"), c.part);
        std::ofstream(output / (std::string(c.name) + ".part.resume"), std::ios::binary) << kDid << "\n"
                                                                                         << c.name << "\n";
    }
    ASSERT_EQ(SearchAndTickAll(), kRows) << "the day of the large recordings comes first";
    DownloadAndAwaitTheEnd();
    for (int row = 0; row < kRows; ++row) {
        const std::wstring name = Cell(row, 1);
        const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const auto& c) {
            return name == std::wstring(c.name, c.name + std::strlen(c.name));
        });
        ASSERT_NE(c, std::end(cases));
        SCOPED_TRACE(c->what);
        EXPECT_EQ(Cell(row, 2), L"100%");
        const std::filesystem::path local = output / c->name;
        ASSERT_TRUE(std::filesystem::exists(local));
        EXPECT_EQ(std::filesystem::file_size(local), c->size);
        for (const char* leftover : {".part", ".part.resume"})
            EXPECT_FALSE(std::filesystem::exists(output / (c->name + std::string(leftover)))) << leftover;
        const size_t tail = static_cast<size_t>(c->size - c->part);
        EXPECT_TRUE(ReadRange(local, c->part, tail) == ReadRange(card_.Root() / c->name, c->part, tail))
            << "the tail arrived as the card holds it";
        EXPECT_EQ(ReadRange(local, c->part - kMiB, kMiB), std::string(kMiB, '\0'))
            << "the part was continued";
    }
}

TEST_F(AvDownloadCamsimTest, ACameraThatNeverAnswersLeavesTheDialogFreeToClose) {
    StartCamera({"--command-fault", "115:stall=-1"});
    dlg_.Open(std::make_unique<CAVDownloadDlg>(&camera_));
    dlg_->ShowWindow(SW_SHOW);
    dlg_.Pump();
    EXPECT_FALSE(dlg_.Actions().IsEnabled(IDC_DOWNLOAD_SEARCH)) << "the day query is out";
    dlg_->SendMessage(WM_CLOSE);
    dlg_.Pump();
    EXPECT_FALSE(::IsWindowVisible(dlg_->m_hWnd)) << "closed at once";
}

}  // namespace
}  // namespace config_test
