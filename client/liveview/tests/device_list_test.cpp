// The device list's rows: texts of each column, the record holding the device, finding and
// deleting by device, and no list at all.
#include "device_list.h"

#include <gtest/gtest.h>

#include "common/language.h"
#include "ostrel_resource.h"
#include "px_mfc_testing/framework_test.h"
#include "suite_common_testing/program_folder.h"
#include "wall_fixture.h"

namespace {

using liveview::test::FakeChannel;
using liveview::test::FakeDevice;

// Checks liveview's row functions against a real report-mode list control on a popup host window.
// SetUp creates the host first and the list as its child, with the four columns that Row reads
// back. The tests then pass fake devices to the add, find and delete functions, and compare the
// return values and cell texts. A row is found by the device pointer it holds and not by its text,
// so the fake devices must outlive the rows that refer to them.
class DeviceListTest : public px::mfc::test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(host_.CreateEx(0, nullptr, L"host", WS_POPUP, 0, 0, 400, 200, 0, 0));
        ASSERT_TRUE(list_.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 400, 200), &host_, 20004));
        // Row reads the same four columns, so both counts must change together.
        for (int column = 0; column < 4; ++column) list_.InsertColumn(column, L"", LVCFMT_LEFT, 80);
    }
    void TearDown() override {
        // GoogleTest also runs TearDown after a fatal failure in SetUp, so the list may not exist
        // here. It goes before the host because it is the host's child.
        if (list_.m_hWnd) list_.DestroyWindow();
        host_.DestroyWindow();
        FrameworkTest::TearDown();
    }
    std::vector<std::wstring> Row(int row) {
        std::vector<std::wstring> texts;
        for (int column = 0; column < 4; ++column)
            texts.emplace_back(list_.GetItemText(row, column).GetString());
        return texts;
    }

    client::test::ProgramFolder folder_;
    CWnd host_;
    CListViewEx list_;
};

TEST_F(DeviceListTest, RowsNameTheParentAndHoldTheDevice) {
    FakeDevice rtsp(10, L"Recorder", nullptr);
    rtsp.SetKind(kDeviceRtspServer);
    FakeDevice nvr(40, L"Vault", nullptr);
    nvr.SetKind(kDeviceNvr);
    FakeDevice server(20, L"Server", nullptr);
    server.SetType(kDeviceDvs);
    FakeChannel first(11, L"Door", &rtsp, 1);
    FakeChannel second(21, L"Yard", &server, 3);
    FakeChannel orphan(31, L"Alone", nullptr, 0);
    FakeChannel vaulted(41, L"Safe", &nvr, 2);

    // If both texts were equal, rows 0 and 3 could not show that the two kinds are told apart.
    ASSERT_NE(std::wstring(LoadLangString(IDS_RTSP_SERVER)), std::wstring(LoadLangString(IDS_NVR)));
    // The expected result is the new number of rows, not the index: the first row stands at index
    // 0 and gives 1.
    EXPECT_EQ(liveview::AddDeviceListRow(&list_, &first), 1);
    EXPECT_EQ(liveview::AddDeviceListRow(&list_, &second), 2);
    EXPECT_EQ(liveview::AddDeviceListRow(&list_, &orphan), 3);
    EXPECT_EQ(liveview::AddDeviceListRow(&list_, &vaulted), 4);
    EXPECT_EQ(liveview::AddDeviceListRow(&list_, &first), 5);  // a second row for the same device
    EXPECT_EQ(Row(0),
              (std::vector<std::wstring>{LoadLangString(IDS_RTSP_SERVER), L"Recorder Door", L"UID11", L"1"}));
    EXPECT_EQ(Row(1), (std::vector<std::wstring>{L"", L"Server Yard", L"UID21", L"3"}));
    // Without a parent both the kind and the parent's name are empty, but the separating space
    // stays, hence " Alone".
    EXPECT_EQ(Row(2), (std::vector<std::wstring>{L"", L" Alone", L"UID31", L"0"}));
    EXPECT_EQ(Row(3), (std::vector<std::wstring>{LoadLangString(IDS_NVR), L"Vault Safe", L"UID41", L"2"}));

    EXPECT_EQ(liveview::FindDeviceListRow(&list_, &second), 1);
    // Deletes by device, so both of its rows go, 0 and 4. Five rows become three, and the second
    // channel moves up from row 1 to row 0.
    liveview::DeleteDeviceListRows(&list_, &first);
    EXPECT_EQ(list_.GetItemCount(), 3);
    EXPECT_EQ(liveview::FindDeviceListRow(&list_, &first), -1);
    EXPECT_EQ(liveview::FindDeviceListRow(&list_, &second), 0);
    EXPECT_EQ(liveview::FindDeviceListRow(&list_, nullptr), -1);
}

TEST_F(DeviceListTest, WithoutAListNothingHappens) {
    FakeDevice camera(10, L"Lobby", nullptr);
    EXPECT_EQ(liveview::AddDeviceListRow(nullptr, &camera), -1);
    // Here the list exists and only the device is null. The count at the end proves that no empty
    // row was added.
    EXPECT_EQ(liveview::AddDeviceListRow(&list_, nullptr), -1);
    EXPECT_EQ(liveview::FindDeviceListRow(nullptr, &camera), -1);
    liveview::DeleteDeviceListRows(nullptr, &camera);
    EXPECT_EQ(list_.GetItemCount(), 0);
}

}  // namespace
