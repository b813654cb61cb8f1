// The LAN search dialog with canned replies through its discovery callback and against camsim
// answering on the LAN's search port, in a network of the test's own: rows keyed by MAC
// address, devices dropped after a silent round, checked rows handed to the real registry, and
// the replies still on their way when the window goes.
#include "search_device_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "lan_cameras.h"
#include "ostrel_resource.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/pump.h"
#include "registry_setup.h"
#include "support/private_network.h"
#include "win_display.h"
#include "winclock.h"

namespace {

using px::ui_testing::DialogActions;
using Row = std::vector<std::wstring>;

class SearchDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialog broadcasts its probe on every interface.
        if (!camsim::testing::EnterPrivateNetwork()) GTEST_SKIP() << "no private network namespace available";
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        ASSERT_TRUE(setup_.Opened());
    }

    // Shows the dialog; `use` gets it once it is up, then Esc ends it.
    void Run(const std::function<void(DialogActions&)>& use) {
        CSearchDeviceDlg dlg(setup_.registry.get());
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(IDD_SEARCH_DEVICE, [&](DialogActions& d) {
            use(d);
            d.End(IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }

    // A reply as the library's thread hands it over, and the window's handling of it.
    static void Reply(DialogActions& d, const std::string& text) {
        CSearchDeviceDlg::SearchResultCallback(nullptr, 0, text.c_str(), static_cast<uintptr_t>(d.Dialog()));
        px::ui_testing::PumpUntilIdle();
    }

    static CListCtrl& List(DialogActions& d) {
        return *static_cast<CListCtrl*>(CWnd::FromHandle(d.Item(IDC_SEARCH_LIST)));
    }
    // Every row's seven cells.
    static std::vector<Row> Rows(DialogActions& d) {
        std::vector<Row> rows;
        CListCtrl& list = List(d);
        for (int row = 0; row < list.GetItemCount(); ++row) {
            Row cells;
            for (int column = 0; column < 7; ++column)
                cells.emplace_back(list.GetItemText(row, column).GetString());
            rows.push_back(cells);
        }
        return rows;
    }

    devmgmt::test::RegistrySetup setup_;
};

TEST_F(SearchDialogTest, TheColumnsAreBuiltWithRoomForTheCheckAllBox) {
    Run([](DialogActions& d) {
        wchar_t title[64] = {};
        LVCOLUMN column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = title;
        column.cchTextMax = 64;
        const std::pair<const wchar_t*, int> expected[] = {{L"     设备地址", 140}, {L".......http 端口", 80},
                                                           {L"型号", 140},          {L"序列号", 140},
                                                           {L"MAC地址", 140},       {L"ID", 160},
                                                           {L"版本号", 100}};
        for (int i = 0; i < 7; ++i) {
            ASSERT_TRUE(List(d).GetColumn(i, &column));
            EXPECT_EQ(std::wstring(title), expected[i].first);
            EXPECT_EQ(column.cx, expected[i].second);
        }
        EXPECT_NE(::GetDlgItem(List(d).GetHeaderCtrl()->GetSafeHwnd(), IDC_LIST_CHECK_ALL), 0u);
    });
}

TEST_F(SearchDialogTest, RepliesBecomeRowsKeyedByTheirMacAddress) {
    Run([&](DialogActions& d) {
        Reply(d,
              "MacAddress=\"00:11:22:33:44:55\"\nP2PID=ABC\nIPAddress=10.0.0.7\nVideoPort=554\n"
              "DeviceType=IPC\nSerialNumber=S1\n");
        EXPECT_EQ(
            Rows(d),
            (std::vector<Row>{{L"10.0.0.7", L"554", L"IPC", L"S1", L"00:11:22:33:44:55", L"ABC", L""}}));

        d.CheckListItem(IDC_SEARCH_LIST, 0, true);
        Reply(d, "MacAddress=00:11:22:33:44:55\nP2PID=DEF\nIPAddress=10.0.0.8\n");
        EXPECT_EQ(Rows(d),
                  (std::vector<Row>{{L"10.0.0.8", L"", L"", L"", L"00:11:22:33:44:55", L"DEF", L""}}))
            << "updated in place";
        EXPECT_TRUE(List(d).GetCheck(0)) << "the row keeps its check box";

        Reply(d, "MacAddress=00:11:22:33:44:AA\nP2PID=lower\n");
        Reply(d, "MacAddress=00:11:22:33:44:aa\nP2PID=upper\nIPAddress=10.0.0.9");
        const std::vector<Row> rows = Rows(d);
        ASSERT_EQ(rows.size(), 3u) << "MAC addresses differing in case are two devices";
        EXPECT_EQ(rows[2], (Row{L"", L"", L"", L"", L"00:11:22:33:44:aa", L"upper", L""}))
            << "the last line without its line feed is lost";

        Reply(d, "P2PID=no-mac-1\n");
        Reply(d, "P2PID=no-mac-2\n");
        ASSERT_EQ(Rows(d).size(), 4u) << "replies without a MAC address share one row";
        EXPECT_EQ(Rows(d)[3][5], L"no-mac-2");
    });
}

TEST_F(SearchDialogTest, TextsLongerThanTheirCellStayEmpty) {
    Run([&](DialogActions& d) {
        Reply(d, "MacAddress=" + std::string(32, 'm') + "\nDeviceType=" + std::string(33, 't') +
                     "\nIPAddress=" + std::string(129, '1') + "\nP2PID=" + std::string(128, 'p') + "\n");
        const Row row = Rows(d).at(0);
        EXPECT_EQ(row[0], L"");
        EXPECT_EQ(row[2], L"");
        EXPECT_EQ(row[4], std::wstring(32, L'm'));
        EXPECT_EQ(row[5], std::wstring(128, L'p'));
    });
}

TEST_F(SearchDialogTest, ADeviceSilentForAWholeRoundIsGoneAtTheNextRound) {
    Run([&](DialogActions& d) {
        Reply(d, "MacAddress=A\n");
        d.Click(IDOK);  // round 2: A has not answered in it yet
        EXPECT_EQ(Rows(d).size(), 1u);
        Reply(d, "MacAddress=B\n");
        d.Click(IDOK);  // round 3: A was silent for all of round 2
        ASSERT_EQ(Rows(d).size(), 1u);
        EXPECT_EQ(Rows(d)[0][4], L"B");
        EXPECT_TRUE(::IsWindow(d.Dialog())) << "searching never ends the dialog";
    });
}

TEST_F(SearchDialogTest, AddHandsTheCheckedRowsToTheRegistryOnce) {
    Run([&](DialogActions& d) {
        Reply(d, "MacAddress=1\nP2PID=CAMS-000001-SIMUL\nVideoPort=554\nUsername=admin\nPassword=pw\n");
        Reply(d, "MacAddress=2\nP2PID=O'Brien;--\"x\nVideoPort=8554\n");
        Reply(d, "MacAddress=3\nP2PID=NO-PORT\nVideoPort=0\n");
        Reply(d, "MacAddress=4\nVideoPort=554\n");
        Reply(d, "MacAddress=5\nP2PID=UNCHECKED\nVideoPort=554\n");
        d.Click(IDC_SEARCH_ADD);
        EXPECT_TRUE(setup_.Devices().empty()) << "nothing checked";

        for (int row : {0, 1, 2, 3}) d.CheckListItem(IDC_SEARCH_LIST, row, true);
        d.Click(IDC_SEARCH_ADD);
        d.Click(IDC_SEARCH_ADD);
        EXPECT_EQ(setup_.Devices(), (std::vector<std::wstring>{L"10 CAMS-000001-SIMUL CAMS-000001-SIMUL",
                                                               L"20 O'Brien;--\"x O'Brien;--\"x"}));
        EXPECT_EQ(Rows(d).size(), 5u) << "rows and checks stay";
    });
    EXPECT_EQ(
        setup_.Stored("select fdName || ' ' || fdUID as r from tbDevice order by ID"),
        (std::vector<std::string>{"CAMS-000001-SIMUL CAMS-000001-SIMUL", "O'Brien;--\"x O'Brien;--\"x"}))
        << "the store holds the texts as they came";
}

// A camera of the test's own on the LAN's search port: answers the first probe with a burst of
// replies, one per MAC address.
class BurstCamera {
public:
    explicit BurstCamera(int replies) {
        socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(3001);
        bound_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
        thread_ = std::thread([this, replies] {
            char probe[512];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            if (::recvfrom(socket_, probe, sizeof probe, 0, reinterpret_cast<sockaddr*>(&from), &length) <= 0)
                return;
            for (int i = 0; i < replies; ++i) {
                const std::string reply = "MacAddress=" + std::to_string(i) + "\nP2PID=BURST\n";
                ::sendto(socket_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
            }
            sent_ = true;
            sent_.notify_all();
        });
    }
    ~BurstCamera() {
        ::shutdown(socket_, SHUT_RDWR);
        thread_.join();
        ::close(socket_);
    }
    bool Bound() const { return bound_; }
    void WaitUntilSent() const { sent_.wait(false); }

private:
    int socket_ = -1;
    bool bound_ = false;
    std::atomic<bool> sent_{false};
    std::thread thread_;
};

TEST_F(SearchDialogTest, RepliesOnTheirWayWhenTheWindowGoesAreFreed) {
    // The library's thread hands replies over while the window goes: discovery stops first, the
    // copies it posted and nobody took are freed with the window, and one posted to the window
    // once gone is freed at once (LeakSanitizer and ThreadSanitizer watch).
    BurstCamera camera(300);
    ASSERT_TRUE(camera.Bound());
    HWND gone = 0;
    Run([&](DialogActions& d) {
        gone = d.Dialog();
        camera.WaitUntilSent();
        CSearchDeviceDlg::SearchResultCallback(nullptr, 0, "MacAddress=queued\n",
                                               static_cast<uintptr_t>(gone));
    });
    EXPECT_FALSE(::IsWindow(gone));
    CSearchDeviceDlg::SearchResultCallback(nullptr, 0, "MacAddress=after\n", static_cast<uintptr_t>(gone));
    CSearchDeviceDlg::SearchResultCallback(nullptr, 0, nullptr, static_cast<uintptr_t>(gone));
}

// Two cameras answering on the LAN's search port, found by the first round and added by their id.
TEST_F(SearchDialogTest, CamerasOfTheLanAreFoundAndAddedByTheirId) {
    ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
    devmgmt::test::LanCameras cameras("LANS-000001-CAM", 2);
    ASSERT_TRUE(cameras.Ready());

    Run([&](DialogActions& d) {
        // The first round runs as the window opens.
        EXPECT_TRUE(devmgmt::test::PumpUntil(d.Dialog(), [&] { return Rows(d).size() >= 2; }));
        std::vector<Row> rows = Rows(d);
        ASSERT_EQ(rows.size(), 2u);
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a[5] < b[5]; });
        EXPECT_EQ(rows[0][5], L"LANS-000001-CAM");
        EXPECT_EQ(rows[1][5], L"LANS-000002-CAM");
        EXPECT_EQ(rows[0][0], L"127.0.0.1");

        for (int row : {0, 1}) d.CheckListItem(IDC_SEARCH_LIST, row, true);
        d.Click(IDC_SEARCH_ADD);
        EXPECT_EQ(setup_.registry->DeviceCount(), 2);
        d.Click(IDC_SEARCH_ADD);
        EXPECT_EQ(setup_.registry->DeviceCount(), 2) << "a second Add adds nothing";
    });
    std::vector<std::string> names =
        setup_.Stored("select fdName || ' ' || fdUID as r from tbDevice order by fdName");
    EXPECT_EQ(names, (std::vector<std::string>{"LANS-000001-CAM LANS-000001-CAM",
                                               "LANS-000002-CAM LANS-000002-CAM"}));
}

}  // namespace
