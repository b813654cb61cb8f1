// The device configuration window against the real registry on a temporary store: adding a
// camera through the add dialog, the store's refusal and ids used up, the camera page's saves
// with every check before the first write, and deleting one device or all.
#include "dev_config_dlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "add_dev_dlg.h"
#include "channel_pane.h"
#include "common/language.h"
#include "core/device_events.h"
#include "core/device_kinds.h"
#include "ostrel_resource.h"
#include "px_base_testing/temp_tree.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "px_ui_testing/message_spy.h"
#include "registry_setup.h"
#include "support/child_process.h"
#include "win_display.h"

namespace {

using px::ui_testing::DialogActions;

// Runs the configuration window for real on the headless display and checks what it leaves behind.
// Run() opens it modally, and the test's lambda works inside DoModal, so window_, Page() and
// TreeItems() can be used only there. Results are then read from the registry through
// setup_.Devices(), from the database through Stored(), and from the notices collected in
// setup_.windows and setup_.messages. Checking all of these separately catches a change that
// reached one of them but not another. In these tests new ids come in steps of ten: 10, 20, 30.
class DevConfigTest : public ::testing::Test {
protected:
    // The display backend is chosen first, before a test creates its first window. A failed ASSERT
    // here makes GoogleTest skip the test body, so no test runs on a registry that did not open.
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        ASSERT_TRUE(setup_.Opened());
        session_.LogIn(L"admin", L"vorlk", kSuperAdministrator);
    }

    // A camera in the registry, as loaded at start-up.
    CIDevice* AddCamera(const wchar_t* name, const wchar_t* guid, int id = 0) {
        auto* camera = new CTUTKCamera;
        // An id of 0 means "draw the next free one"; a test passes its own id to put the registry
        // at a chosen point, such as the highest id.
        camera->SetID(id ? id : setup_.registry->NewDeviceId());
        camera->SetName(name);
        camera->SetHost(guid);
        camera->SetUser(L"admin");
        camera->SetPassword(L"admin");
        camera->SetRtspPort(554);
        // Once AddDevice succeeds the registry keeps the camera, so the returned pointer is for
        // looking at and editing, not for deleting. The camera gets no channels here, which is why
        // it shows in the tree without children.
        EXPECT_TRUE(setup_.registry->AddDevice(camera));
        return camera;
    }

    // Runs the window in mode 1 with `preselected`; `use` gets it once it is up, then it closes.
    void Run(const std::function<void(DialogActions&)>& use, CIDevice* preselected = nullptr) {
        // A fresh window for each call: a test that calls Run() twice sees the second tree built
        // from what the registry holds by then.
        CDevConfigPane window(*setup_.registry, session_);
        window.m_pPreselected = preselected;
        px::ui_testing::DialogDriver driver;
        // DoModal calls this back once the dialog is up and does not return before it ends, so
        // capturing the locals by reference holds. If an ASSERT fails inside `use`, it returns
        // from `use` alone; End still follows and the window closes instead of leaving DoModal
        // waiting.
        driver.OnDialogShown(IDD_DEVICE_CONFIG, [&](DialogActions& d) {
            window_ = &window;
            use(d);
            d.End(IDCANCEL);
        });
        window.DoModal();
        // The window is a local of this call, so the pointer must not outlive it.
        window_ = nullptr;
    }
    // Adds a camera through the add dialog, which `fill` fills before OK.
    void AddThroughDialog(DialogActions& d, const std::function<void(DialogActions&)>& fill) {
        // A second driver, nested in the one of Run(), for the dialog that opens on top of the
        // window. It is local, so the add dialog has to open, be filled and close within the Click
        // below.
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(IDD_ADD_DEVICE, [&](DialogActions& add) {
            fill(add);
            add.Click(IDOK);
        });
        d.Click(IDC_CONFIG_ADD);
    }
    // The camera page is a dialog of its own inside the window, with its own control ids: IDOK on
    // the page is its save button, whereas buttons such as IDC_CONFIG_DELETE belong to the window.
    // Needs window_, so call it only within Run().
    DialogActions Page() const { return DialogActions(window_->m_cameraPage.GetSafeHwnd(), IDD_CAMERA_PAGE); }

    // The tree's items, depth first: each label indented by two blanks a level.
    std::vector<std::wstring> TreeItems(DialogActions&) const {
        std::vector<std::wstring> items;
        const CTreeCtrl& tree = window_->m_tree;
        // Goes along the siblings in the loop and down to the children by recursion; a null item
        // ends both, so an empty tree gives an empty list. A channel at depth 2 gets 2 * 2 = 4
        // blanks: "    Channel 1". The lambda is held in a std::function because it has to call
        // itself by name.
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
            for (; item; item = tree.GetNextSiblingItem(item)) {
                items.push_back(std::wstring(2 * depth, L' ') + tree.GetItemText(item).GetString());
                walk(tree.GetChildItem(item), depth + 1);
            }
        };
        walk(tree.GetRootItem(), 0);
        return items;
    }
    // Reads the rows themselves as "name@GUID" in id order, past the registry, so a change made
    // only in memory does not show up here.
    static std::vector<std::string> StoredNames() {
        return devmgmt::test::RegistrySetup::Stored(
            "select fdName || '@' || fdUID as r from tbDevice order by ID");
    }

    devmgmt::test::RegistrySetup setup_;
    UserSession session_;
    // Set while Run() has the window open, null otherwise.
    CDevConfigPane* window_ = nullptr;
};

// The registry draws ids for cameras and channels alike: Gate has 10, Yard 20 and its channel 30,
// Dock;-- 40 and its channel 50. The name with a semicolon and two dashes would cut an SQL
// statement short if it were pasted into the text, so it must come back from the store unchanged.
TEST_F(DevConfigTest, AddedCamerasTakeFreshIdsAndAppearUnderTheirCategory) {
    AddCamera(L"Gate", L"GATE-000001-CAM");
    Run([&](DialogActions& d) {
        for (const wchar_t* name : {L"Yard", L"Dock;--"}) {
            AddThroughDialog(d, [&](DialogActions& add) {
                // The blanks on both sides must be gone in the tree, the registry and the row.
                add.SetText(IDC_ADD_NAME, std::wstring(L" ") + name + L" ");
                add.SetText(IDC_ADD_GUID, std::wstring(name) + L"-GUID");
            });
        }
        EXPECT_EQ(TreeItems(d),
                  (std::vector<std::wstring>{L"IP Camera", L"  Gate", L"  Yard", L"    Channel 1",
                                             L"  Dock;--", L"    Channel 1"}));
    });
    // Each camera keeps the one channel of the dialog's count, with an id of its own; a channel
    // shows its camera's GUID and has no row.
    EXPECT_EQ(setup_.Devices(),
              (std::vector<std::wstring>{L"10 Gate GATE-000001-CAM", L"20 Yard Yard-GUID",
                                         L"30 Channel 1 Yard-GUID", L"40 Dock;-- Dock;---GUID",
                                         L"50 Channel 1 Dock;---GUID"}));
    EXPECT_EQ(StoredNames(),
              (std::vector<std::string>{"Gate@GATE-000001-CAM", "Yard@Yard-GUID", "Dock;--@Dock;---GUID"}));
    // Cameras alone are announced, not their channels 30 and 50. Gate is in the list too, because
    // AddCamera goes through the same AddDevice.
    EXPECT_EQ(setup_.windows.added, (std::vector<int>{10, 20, 40}));
}

TEST_F(DevConfigTest, ACameraWithFourChannelsKeepsThemAndGoesWithThem) {
    Run([&](DialogActions& d) {
        AddThroughDialog(d, [](DialogActions& add) {
            add.SetText(IDC_ADD_NAME, L"Hall");
            add.SetText(IDC_ADD_GUID, L"HALL-000004-CAM");
            // Sets the count on the dialog object itself, before OK reads it. FromHandlePermanent
            // returns the C++ object attached to the handle, never a temporary wrapper, which is
            // what makes the cast to CAddDev valid.
            static_cast<CAddDev*>(CWnd::FromHandlePermanent(add.Dialog()))->m_nChannelCount = 4;
        });
        EXPECT_EQ(TreeItems(d),
                  (std::vector<std::wstring>{L"IP Camera", L"  Hall", L"    Channel 1", L"    Channel 2",
                                             L"    Channel 3", L"    Channel 4"}));
    });
    EXPECT_EQ(setup_.Devices(),
              (std::vector<std::wstring>{L"10 Hall HALL-000004-CAM", L"20 Channel 1 HALL-000004-CAM",
                                         L"30 Channel 2 HALL-000004-CAM", L"40 Channel 3 HALL-000004-CAM",
                                         L"50 Channel 4 HALL-000004-CAM"}));
    // One camera and four channels: channels count as devices in the registry although the table
    // has a single row for all five.
    EXPECT_EQ(setup_.registry->DeviceCount(), 5);
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Hall@HALL-000004-CAM"}) << "one row";
    CIDevice* hall = setup_.registry->FindDevice(10);
    ASSERT_NE(hall, nullptr);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(hall->GetChannel(i), nullptr);
        // Slots count from 0 and channel numbers from 1, so slot 3 holds channel 4.
        EXPECT_EQ(hall->GetChannel(i)->GetChannelNum(), i + 1);
        EXPECT_EQ(hall->GetChannel(i)->GetParent(), hall);
    }

    px::ui_testing::MessageBoxScript boxes;
    // The expected box and the button to press. The script has to be in scope before Run() so that
    // the box raised by the delete finds its answer.
    boxes.Answer(L"确定删除此设备吗？", IDOK);
    Run(
        [&](DialogActions& d) {
            d.Click(IDC_CONFIG_DELETE);
            EXPECT_EQ(TreeItems(d), (std::vector<std::wstring>{L"IP Camera"}));
        },
        hall);
    EXPECT_TRUE(setup_.Devices().empty()) << "the channels went with their camera";
    EXPECT_EQ(setup_.registry->DeviceCount(), 0);
}

TEST_F(DevConfigTest, AnAddWithTheIdsUsedUpMakesNothing) {
    // Taking the highest id by hand leaves NewDeviceId nothing to give, without adding devices up
    // to the limit. The refusal is then expected among setup_.messages, not as a message box.
    AddCamera(L"Gate", L"GATE-000001-CAM", kMaxDeviceId);
    Run([&](DialogActions& d) {
        AddThroughDialog(d, [](DialogActions& add) { add.SetText(IDC_ADD_GUID, L"NEW-GUID"); });
        EXPECT_EQ(TreeItems(d), (std::vector<std::wstring>{L"IP Camera", L"  Gate"}));
    });
    EXPECT_EQ(setup_.messages.texts, (std::vector<std::wstring>{L"The max num of channel! "}));
    EXPECT_EQ(setup_.Devices().size(), 1u);
}

TEST_F(DevConfigTest, AnAddTheStoreRefusesLeavesNothing) {
    px::ui_testing::MessageBoxScript boxes;
    boxes.Answer(L"操作数据库失败", IDOK);
    Run([&](DialogActions& d) {
        // Closed only once the window is up, so that opening it still works and the add is the
        // first thing to fail. Afterwards the tree, the registry and the list of announced cameras
        // must all be as before.
        CSQLiteHelper::Database().Close();  // the store refuses every write
        AddThroughDialog(d, [](DialogActions& add) { add.SetText(IDC_ADD_GUID, L"NEW-GUID"); });
        EXPECT_EQ(TreeItems(d), (std::vector<std::wstring>{L"IP Camera"}));
    });
    EXPECT_TRUE(setup_.Devices().empty());
    EXPECT_TRUE(setup_.windows.added.empty());
}

TEST_F(DevConfigTest, SavingThePageRenamesAndStores) {
    CIDevice* gate = AddCamera(L"Gate", L"GATE-000001-CAM");
    AddCamera(L"Yard", L"YARD-000002-CAM");
    Run([&](DialogActions& d) {
        // With no device preselected the page stays hidden until a camera is chosen in the tree.
        EXPECT_FALSE(::IsWindowVisible(window_->m_cameraPage.GetSafeHwnd()));
        d.SelectTreeItem(IDC_CONFIG_TREE, {L"IP Camera", L"Gate"});
        DialogActions page = Page();
        ASSERT_TRUE(::IsWindowVisible(page.Dialog()));
        EXPECT_EQ(page.Text(IDC_CAM_NAME), L"Gate");
        EXPECT_EQ(page.Text(IDC_CAM_GUID), L"GATE-000001-CAM");
        EXPECT_FALSE(page.IsEnabled(IDOK)) << "nothing changed yet";
        EXPECT_TRUE(d.IsEnabled(IDC_CONFIG_DELETE));
        // Three kinds of change in one save: the name must reach the tree and the other windows,
        // the description only has to be stored, and the password makes the camera reconnect. The
        // blanks around the name are trimmed, while the description keeps its semicolon and
        // dashes.
        page.SetText(IDC_CAM_NAME, L" Front gate ");
        page.SetText(IDC_CAM_DESCRIPTION, L"north; --side");
        page.SetText(IDC_CAM_PASSWORD, L"n3w-pass");
        page.Click(IDOK);
        EXPECT_FALSE(page.IsEnabled(IDOK));
        EXPECT_EQ(TreeItems(d), (std::vector<std::wstring>{L"IP Camera", L"  Front gate", L"  Yard"}));

        // The arrow keys choose as a click does.
        ::SendMessage(d.Item(IDC_CONFIG_TREE), WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(page.Text(IDC_CAM_NAME), L"Yard");

        d.SelectTreeItem(IDC_CONFIG_TREE, {L"IP Camera"});
        EXPECT_FALSE(::IsWindowVisible(page.Dialog())) << "the category shows no page";
        EXPECT_FALSE(d.IsEnabled(IDC_CONFIG_DELETE));
    });
    EXPECT_STREQ(gate->GetName(), L"Front gate");
    EXPECT_STREQ(gate->GetDescription(), L"north; --side");
    // A save that went through leaves no change marked as pending.
    EXPECT_EQ(gate->changeBits, 0u);
    EXPECT_EQ(setup_.windows.renamed, (std::vector<int>{10}));
    EXPECT_EQ(setup_.windows.restarted, (std::vector<int>{10})) << "a new login connects again";
    EXPECT_EQ(setup_.Stored("select fdPin as r from tbDevice where ID = 10"),
              std::vector<std::string>{"n3w-pass"});
    EXPECT_EQ(StoredNames(),
              (std::vector<std::string>{"Front gate@GATE-000001-CAM", "Yard@YARD-000002-CAM"}));
}

// Each case mixes valid edits with one bad field and expects a single box, the focus on that
// field, and neither the camera nor its row touched. A page that wrote field by field while
// checking would already have stored the new user name.
TEST_F(DevConfigTest, EveryCheckOfThePageComesBeforeAnyWrite) {
    CIDevice* gate = AddCamera(L"Gate", L"GATE-000001-CAM");
    AddCamera(L"Yard", L"YARD-000002-CAM");
    // The control to spoil, the text to put in it and the message it must bring. 65536 is the
    // first number past the range of a port, 0 to 65535.
    const struct {
        const char* name;
        int editId;
        std::wstring text;
        std::wstring message;
    } cases[] = {
        {"an empty name", IDC_CAM_NAME, L"  ", L"名称不能为空"},
        {"a number sign", IDC_CAM_NAME, L"Gate #1", L"非法字符 #"},
        {"another device's name", IDC_CAM_NAME, L"Yard", L"此设备名称已存在"},
        {"an empty GUID", IDC_CAM_GUID, L"", L"设备GUID不能为空"},
        {"another camera's GUID", IDC_CAM_GUID, L"YARD-000002-CAM", L"此设备GUID已被其他设备使用"},
        {"a relay port beyond 65535", IDC_CAM_RELAY_PORT, L"65536",
         L"Please enter an integer between 0 and 65535."},
        {"a relay domain that does not resolve", IDC_CAM_RELAY_DOMAIN, L"relay.invalid", L"域名无法解析"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        px::ui_testing::MessageBoxScript boxes;
        boxes.Answer(c.message, IDOK);
        Run(
            [&](DialogActions&) {
                // Replaces the name lookup with one that always fails, so no network is needed.
                // The relay domain is thus bad in each case, yet a single box is expected: the
                // other checks must come before the lookup and end the save.
                window_->m_cameraPage.SetHostCheck([](LPCWSTR) -> BOOL { return FALSE; });
                DialogActions page = Page();
                // A valid edit that serves as the tell-tale: if it turns up in the camera or the
                // row, something was written before the checks were done.
                page.SetText(IDC_CAM_USER, L"intruder");
                page.Click(IDC_CAM_RELAY);
                page.Click(IDC_CAM_RELAY_BY_DOMAIN);
                page.SetText(IDC_CAM_RELAY_DOMAIN, L"relay.invalid");
                // Comes after the relay settings so that the spoiled field has the last word. In
                // the last case it types the same domain again.
                page.SetText(c.editId, c.text);
                page.Click(IDOK);
                EXPECT_EQ(::GetFocus(), page.Item(c.editId));
            },
            gate);
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_STREQ(gate->GetUser(), L"admin") << "nothing written";
        EXPECT_EQ(gate->changeBits, 0u);
        // Stores the camera as it is in memory. Had the refused page altered the object without
        // saving, this would carry the alteration into the row, and the two checks below would see
        // it.
        EXPECT_TRUE(setup_.registry->ModifyDevice(gate)) << "as a later batch save would";
        EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Gate@GATE-000001-CAM", "Yard@YARD-000002-CAM"}));
        EXPECT_EQ(setup_.Stored("select fdUserName as r from tbDevice where ID = 10"),
                  std::vector<std::string>{"admin"});
    }
}

// The channel page is tried directly, with a channel that differs from the defaults the test
// changes to. The camera must come out untouched, and since channels have no row, the results are
// read from the channel object.
TEST_F(DevConfigTest, TheChannelPageSavesTheChannelsOwnSettingsOnly) {
    auto camera = std::make_unique<CTUTKCamera>();
    camera->SetID(setup_.registry->NewDeviceId());
    camera->SetName(L"Hall");
    camera->SetHost(L"HALL-000004-CAM");
    camera->SetUser(L"admin");
    camera->SetPassword(L"admin");
    auto* channel = new CChannel;
    channel->SetID(setup_.registry->NewDeviceId());
    channel->SetName(L"Channel 1");
    channel->SetChannelNum(1);
    channel->SetPlayStreamMode(kSubStream);
    channel->SetPerformance(250);
    // The link is made in both directions, parent in the channel and slot in the camera, before
    // AddDevice takes the camera together with its channel.
    channel->SetParent(camera.get());
    camera->AddChannel(channel, 0);
    // The unique_ptr keeps the camera until the registry has accepted it: a failed ASSERT frees
    // it, and release() on the next line hands it over.
    ASSERT_TRUE(setup_.registry->AddDevice(camera.get()));
    CIDevice* hall = camera.release();
    // Start from a clean slate, so that the change bits and restarts checked at the end can come
    // only from the page.
    hall->changeBits = 0;
    setup_.windows.restarted.clear();

    Run([&](DialogActions& d) {
        // Declared inside the lambda, so the page is gone before the window that is its parent
        // closes.
        CChannelProperty page(*setup_.registry, session_);
        ASSERT_TRUE(page.CreatePage(window_));
        page.SetChannel(channel);
        DialogActions p(page.GetSafeHwnd(), IDD_CHANNEL_PAGE);
        EXPECT_EQ(p.Text(IDC_CHAN_NAME), L"Channel 1");
        EXPECT_TRUE(::GetWindowLong(p.Item(IDC_CHAN_NAME), GWL_STYLE) & ES_READONLY) << "shown, not edited";
        EXPECT_EQ(p.Text(IDC_CHAN_NUMBER), L"1");
        EXPECT_EQ(p.Text(IDC_PAGE_PLAY_STREAM), L"子码流");
        EXPECT_EQ(p.Text(IDC_PAGE_RECORD_STREAM), L"主码流");
        EXPECT_EQ(page.m_ruler.GetPos(), 5) << "performance 250";
        EXPECT_FALSE(p.IsEnabled(IDOK));

        p.SetText(IDC_CHAN_DESCRIPTION, L"lobby '; drop table tbDevice; --");
        p.SetText(IDC_CHAN_NUMBER, L"3");
        p.SelectComboItem(IDC_PAGE_PLAY_STREAM, L"主码流");
        // Gives up the 250 set above for the default, which is stored as -1.
        p.Click(IDC_PAGE_DEFAULT_PERFORMANCE);
        p.SetText(IDC_PAGE_PRESET_NUMBER, L"7");
        // The preset goes from the number field into the page's list here; the channel has it
        // after the save.
        p.Click(IDC_PAGE_PRESET_ADD);
        EXPECT_TRUE(p.IsEnabled(IDOK));
        p.Click(IDOK);
        EXPECT_FALSE(p.IsEnabled(IDOK));
        EXPECT_EQ(TreeItems(d), (std::vector<std::wstring>{L"IP Camera", L"  Hall", L"    Channel 1"}));
    });
    EXPECT_STREQ(channel->GetDescription(), L"lobby '; drop table tbDevice; --");
    EXPECT_EQ(channel->GetChannelNum(), 3);
    EXPECT_EQ(channel->GetPlayStreamMode(), kMainStream);
    EXPECT_EQ(channel->GetPerformance(), -1);
    std::vector<int> presets;
    channel->CopyPTZPresets(presets);
    EXPECT_EQ(presets, std::vector<int>{7});
    EXPECT_EQ(channel->changeBits, 0u);
    // The restart names the channel, not its camera.
    EXPECT_EQ(setup_.windows.restarted, std::vector<int>{channel->GetID()})
        << "a new stream mode plays again";
    EXPECT_STREQ(hall->GetUser(), L"admin");
    EXPECT_EQ(hall->changeBits, 0u) << "nothing of the camera";
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Hall@HALL-000004-CAM"}) << "the channel has no row";
}

TEST_F(DevConfigTest, TheCameraPageOffersAndSavesTheStreams) {
    CIDevice* gate = AddCamera(L"Gate", L"GATE-000001-CAM");
    setup_.windows.restarted.clear();
    Run(
        [&](DialogActions&) {
            DialogActions page = Page();
            for (int id : {IDC_PAGE_PLAY_STREAM, IDC_PAGE_RECORD_STREAM}) {
                const CComboBox* streams = static_cast<CComboBox*>(CWnd::FromHandle(page.Item(id)));
                ASSERT_EQ(streams->GetCount(), 2);
                CString main, sub;
                streams->GetLBText(0, main);
                streams->GetLBText(1, sub);
                EXPECT_EQ(main, CString(L"主码流"));
                EXPECT_EQ(sub, CString(L"子码流"));
            }
            // Entry 1 is the sub stream, as the loop has just confirmed for both boxes. Only the
            // record stream changes, so the play stream must still be the main one after the save.
            page.SelectComboItem(IDC_PAGE_RECORD_STREAM, 1);
            page.Click(IDOK);
        },
        gate);
    EXPECT_EQ(gate->GetRecordStreamMode(), kSubStream);
    EXPECT_EQ(gate->GetPlayStreamMode(), kMainStream);
    EXPECT_EQ(setup_.windows.restarted, std::vector<int>{gate->GetID()}) << "recording on the new stream";
}

// The pool's state reports of the window's cameras, against camsim behind p2pd on loopback.
class DevConfigCamsimTest : public DevConfigTest {
protected:
    // Order matters: p2pd comes first because camsim needs its init string, and the pool starts
    // last, when the cameras are ready and the window for its reports is being watched.
    void SetUp() override {
        DevConfigTest::SetUp();
        ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
        // Port 0 lets the system pick a free port, so parallel runs do not collide; the init
        // string is then read from the line p2pd prints.
        p2pd_ = std::make_unique<camsim::testing::ChildProcess>(
            "p2pd", std::vector<std::string>{"--port", "0", "-q"});
        const auto service = p2pd_->ReadLine(10000);
        ASSERT_TRUE(service && service->find(" init ") != std::string::npos);
        // " init " is six characters long with its blanks, so the text after it starts at the
        // found position plus 6 and runs to the end of the line.
        const std::string init = service->substr(service->find(" init ") + 6);
        camsim_ = std::make_unique<camsim::testing::ChildProcess>(
            "camsim", std::vector<std::string>{"--p2pd", init, "--did", "CONF-000001-CAM", "--size", "160x96",
                                               "--fps", "5", "--audio", "none"});
        const auto ready = camsim_->ReadLine(120000);
        ASSERT_TRUE(ready && ready->find("ready") != std::string::npos);
        initString_.emplace("PX_P2P_INIT_STRING", init);
        ASSERT_TRUE(states_.CreateEx(0, nullptr, L"states", WS_POPUP, 0, 0, 10, 10, 0, 0));
        // Watched before the pool starts, so that its first report is not missed.
        spy_.Watch(states_.m_hWnd);
        ASSERT_TRUE(NET_Startup(kDeviceNotifyBase, 0, &OnClientMessage, 0));
        started_ = true;
        NET_SetMessageHwnd(kDeviceNotifyBase, static_cast<uint32_t>(states_.m_hWnd));
    }
    // GoogleTest calls this even when SetUp stopped halfway, hence the two conditions. The pool
    // ends before the window it reports to is destroyed; the child processes end later, with the
    // members.
    void TearDown() override {
        if (started_) NET_Cleanup();
        if (states_.m_hWnd) states_.DestroyWindow();
    }

    // Handles the thread's messages until the pool reported `state` of the device, at most a
    // minute; the reports before it are forgotten.
    bool WaitForState(int deviceId, WPARAM state) {
        // The pool reports a device under its own message number, the base plus its id: device 10
        // arrives as kDeviceNotifyBase + 10, with the state in wParam.
        const UINT report = kDeviceNotifyBase + static_cast<UINT>(deviceId);
        const auto reported = [&] {
            for (const auto& message : spy_.Messages(report))
                if (message.wParam == state) return true;
            return false;
        };
        states_.SetTimer(1, 100, nullptr);  // wakes the loop to look at the clock
        const DWORD deadline = ::GetTickCount() + 60000;
        MSG msg;
        // The state is looked for first, so a report that came in before the call counts at once.
        // GetMessage returns 0 for WM_QUIT and -1 on an error; both end the wait.
        while (!reported() && ::GetTickCount() < deadline && ::GetMessage(&msg, 0, 0, 0) > 0)
            ::DispatchMessage(&msg);
        states_.KillTimer(1);
        // Looked up once more because the loop may have ended on the clock, and before Clear()
        // empties the record. After that, a second wait for the same state needs a new report.
        const bool found = reported();
        spy_.Clear();
        return found;
    }

    // Set when the fixture is constructed, thus before SetUp starts anything.
    px::test::ScopedEnv audio_{"PX_AUDIO", "null"};
    // Optional because its value is known only after p2pd has started.
    std::optional<px::test::ScopedEnv> initString_;
    std::unique_ptr<camsim::testing::ChildProcess> p2pd_, camsim_;  // camsim ends first
    CWnd states_;
    px::ui_testing::MessageSpy spy_;
    bool started_ = false;
};

// The camera is built by hand because AddCamera would give it the right password. Waiting for the
// refusal first proves that the wrong login was really tried, so the later online report must come
// from the saved password.
TEST_F(DevConfigCamsimTest, ACameraComesOnlineOnceThePageGaveItsRightLogin) {
    auto camera = std::make_unique<CTUTKCamera>();
    camera->SetID(setup_.registry->NewDeviceId());
    camera->SetName(L"Gate");
    camera->SetHost(L"CONF-000001-CAM");
    camera->SetUser(L"admin");
    camera->SetPassword(L"wrong");
    ASSERT_TRUE(setup_.registry->AddDevice(camera.get()));
    CIDevice* gate = camera.release();
    ASSERT_TRUE(WaitForState(gate->GetID(), NET_DEVICE_LOGIN_REFUSED));

    Run(
        [&](DialogActions&) {
            DialogActions page = Page();
            page.SetText(IDC_CAM_PASSWORD, L"admin");
            page.Click(IDOK);
        },
        gate);
    EXPECT_TRUE(WaitForState(gate->GetID(), NET_DEVICE_ONLINE)) << "registered again with the new login";
    EXPECT_EQ(setup_.Stored("select fdPin as r from tbDevice where ID = 10"),
              std::vector<std::string>{"admin"});
}

TEST_F(DevConfigTest, AnUnresolvableRelayDomainIsToldInTheLanguageOfThePublicStrings) {
    const auto shipped = [](const char* path) {
        std::ifstream file(path, std::ios::binary);
        EXPECT_TRUE(file) << path;
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    // The files have to be in place before InitLanguage reads them: the ini maps language id 1033
    // to its file and selects it. The two language files are copied byte for byte from the shipped
    // ones, so the test follows their real wording.
    setup_.folder.Write("Data/config.ini",
                        "[Language ID to File]\n1033=language\\Ostrel\\English.lan\n"
                        "[Selected Language]\nLanguage ID=1033\n");
    setup_.folder.Write("language/Ostrel/English.lan", shipped(OSTREL_ENGLISH_LAN));
    setup_.folder.Write("language/public_string.lan", shipped(OSTREL_PUBLIC_STRINGS));
    ASSERT_EQ(InitLanguage(), kLangEnglish);
    CIDevice* gate = AddCamera(L"Gate", L"GATE-000001-CAM");
    px::ui_testing::MessageBoxScript boxes;
    boxes.Answer(L"The domain name cannot be resolved", IDOK);
    Run(
        [&](DialogActions&) {
            window_->m_cameraPage.SetHostCheck([](LPCWSTR) -> BOOL { return FALSE; });
            DialogActions page = Page();
            page.Click(IDC_CAM_RELAY);
            page.Click(IDC_CAM_RELAY_BY_DOMAIN);
            page.SetText(IDC_CAM_RELAY_DOMAIN, L"relay.invalid");
            page.Click(IDOK);
        },
        gate);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    // The type stays 1; a save with a domain that resolves makes it 2.
    EXPECT_EQ(gate->GetTransSvrHostType(), 1) << "nothing written";
}

TEST_F(DevConfigCamsimTest, ACameraAddedWithFourChannelsComesOnline) {
    Run([&](DialogActions& d) {
        AddThroughDialog(d, [](DialogActions& add) {
            add.SetText(IDC_ADD_NAME, L"Hall");
            add.SetText(IDC_ADD_USER, L"admin");
            add.SetText(IDC_ADD_PASSWORD, L"admin");
            add.SetText(IDC_ADD_GUID, L"CONF-000001-CAM");
            static_cast<CAddDev*>(CWnd::FromHandlePermanent(add.Dialog()))->m_nChannelCount = 4;
        });
    });
    EXPECT_EQ(setup_.registry->DeviceCount(), 5);
    EXPECT_TRUE(WaitForState(10, NET_DEVICE_ONLINE));
    // The pool is probed by trying to add: it refuses an id it already has, so false for 10 means
    // present and true for 20 means absent.
    EXPECT_FALSE(NET_TUTKAddDeviceConnect(10, "", "", "")) << "the camera is in the pool";
    EXPECT_TRUE(NET_TUTKAddDeviceConnect(20, "", "", "")) << "its channels are not";
    // Takes out the entry that the probe itself has just made.
    NET_TUTKRemoveDeviceConnect(20);
}

// At namespace scope because the timer callback is a plain function pointer and cannot capture
// anything.
std::atomic<bool> g_resolverReleased{false};

TEST_F(DevConfigTest, TheWindowKeepsWorkingWhileARelayDomainResolves) {
    CIDevice* gate = AddCamera(L"Gate", L"GATE-000001-CAM");
    // Reset for each run, as the flag outlives the test when it is repeated in one process.
    g_resolverReleased = false;
    Run(
        [&](DialogActions& d) {
            // The resolver hangs until the window has handled a timer: only a window that keeps
            // handling its messages while the page waits gets there.
            window_->m_cameraPage.SetHostCheck([](LPCWSTR) -> BOOL {
                // Blocks as long as the flag is false. If the page resolved names on the window's
                // own thread, the timer below could never fire and the test would hang here.
                g_resolverReleased.wait(false);
                return TRUE;
            });
            ::SetTimer(d.Dialog(), 1, 0, [](HWND window, UINT, UINT_PTR id, DWORD) {
                ::KillTimer(window, id);
                // Stored before the notify, so the woken thread finds the new value. The timer was
                // killed first and therefore fires once.
                g_resolverReleased = true;
                g_resolverReleased.notify_all();
            });
            DialogActions page = Page();
            page.Click(IDC_CAM_RELAY);
            page.Click(IDC_CAM_RELAY_BY_DOMAIN);
            page.SetText(IDC_CAM_RELAY_DOMAIN, L"relay.example");
            page.Click(IDOK);
            // The page can be used again once the wait is over.
            EXPECT_TRUE(::IsWindowEnabled(page.Dialog()));
        },
        gate);
    EXPECT_TRUE(g_resolverReleased);
    EXPECT_STREQ(gate->GetTransSvrHost(), L"relay.example");
    EXPECT_EQ(gate->GetTransSvrHostType(), 2);
}

// A dialog normally takes Enter as IDOK and Esc as IDCANCEL, and the default handlers end it,
// which for a page inside a window means it vanishes. The rename typed first must stay pending:
// neither saved nor lost.
TEST_F(DevConfigTest, EnterAndEscNeverSaveOrEndThePage) {
    CIDevice* gate = AddCamera(L"Gate", L"GATE-000001-CAM");
    Run(
        [&](DialogActions& d) {
            DialogActions page = Page();
            page.SetText(IDC_CAM_NAME, L"Renamed");
            px::ui_testing::MessageSpy spy({d.Dialog(), page.Dialog()});
            MSG enter{page.Item(IDC_CAM_NAME), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
            // Offers the key to the edit's parents up to the window, as the message loop does
            // before dispatching, so both the page and the window get their chance to turn it into
            // a command.
            CWnd::WalkPreTranslateTree(d.Dialog(), &enter);
            EXPECT_EQ(spy.Messages(WM_COMMAND).size(), 0u) << "Enter is no command";
            ::SendMessage(page.Dialog(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            ::SendMessage(page.Dialog(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            // EndDialog would have hidden the page, and a save would have disabled the button
            // checked next.
            EXPECT_TRUE(::IsWindowVisible(page.Dialog()));
            EXPECT_TRUE(page.IsEnabled(IDOK));
        },
        gate);
    EXPECT_STREQ(gate->GetName(), L"Gate");
}

TEST_F(DevConfigTest, DeleteAsksAndAStoreRefusalKeepsTheItem) {
    CIDevice* gate = AddCamera(L"Gate", L"GATE-000001-CAM");
    AddCamera(L"Yard", L"YARD-000002-CAM");
    px::ui_testing::MessageBoxScript boxes;
    // Answers in the order the boxes come: the first delete is cancelled, the second goes through,
    // and the third is confirmed but then meets the store's error.
    boxes.Answer(L"确定删除此设备吗？", IDCANCEL).Answer(L"确定删除此设备吗？", IDOK);
    boxes.Answer(L"确定删除此设备吗？", IDOK).Answer(L"操作数据库失败", IDOK);
    Run(
        [&](DialogActions& d) {
            d.Click(IDC_CONFIG_DELETE);
            EXPECT_EQ(TreeItems(d).size(), 3u) << "cancelled";
            d.Click(IDC_CONFIG_DELETE);
            EXPECT_EQ(TreeItems(d), (std::vector<std::wstring>{L"IP Camera", L"  Yard"}));
            // The camera has left the registry, so a page still pointing at it would work on a
            // removed device.
            EXPECT_EQ(window_->m_cameraPage.Device(), nullptr) << "the page let go of it";
            EXPECT_FALSE(d.IsEnabled(IDC_CONFIG_DELETE));

            d.SelectTreeItem(IDC_CONFIG_TREE, {L"IP Camera", L"Yard"});
            CSQLiteHelper::Database().Close();
            d.Click(IDC_CONFIG_DELETE);
            EXPECT_EQ(TreeItems(d), (std::vector<std::wstring>{L"IP Camera", L"  Yard"}))
                << "the store refused";
        },
        gate);
    // Read from the registry, which still answers with the database closed. Yard is kept there
    // and, below, is not released to the other windows either.
    EXPECT_EQ(setup_.Devices(), (std::vector<std::wstring>{L"20 Yard YARD-000002-CAM"}));
    EXPECT_EQ(setup_.windows.released, (std::vector<int>{10}));
}

TEST_F(DevConfigTest, DeleteAllAsksAndStopsAtTheFirstRefusal) {
    AddCamera(L"Gate", L"GATE-000001-CAM");
    AddCamera(L"Yard", L"YARD-000002-CAM");
    px::ui_testing::MessageBoxScript boxes;
    boxes.Answer(L"确定删除所有设备吗？", IDCANCEL).Answer(L"确定删除所有设备吗？", IDOK);
    Run([&](DialogActions& d) {
        d.Click(IDC_CONFIG_DELETE_ALL);
        EXPECT_EQ(TreeItems(d).size(), 3u) << "cancelled";
        d.Click(IDC_CONFIG_DELETE_ALL);
        EXPECT_EQ(TreeItems(d), (std::vector<std::wstring>{L"IP Camera"}));
    });
    EXPECT_TRUE(setup_.Devices().empty());
    EXPECT_EQ(StoredNames(), std::vector<std::string>{});

    AddCamera(L"Gate", L"GATE-000001-CAM");
    AddCamera(L"Yard", L"YARD-000002-CAM");
    px::ui_testing::MessageBoxScript refusal;
    refusal.Answer(L"确定删除所有设备吗？", IDOK).Answer(L"操作数据库失败", IDOK);
    Run([&](DialogActions& d) {
        // Both cameras are still to be deleted when the store goes away, so going on after the
        // first failure would bring a second error box. The question and one error make the two
        // boxes counted below.
        CSQLiteHelper::Database().Close();
        d.Click(IDC_CONFIG_DELETE_ALL);
        EXPECT_EQ(TreeItems(d), (std::vector<std::wstring>{L"IP Camera", L"  Gate", L"  Yard"}));
    });
    EXPECT_EQ(setup_.Devices().size(), 2u);
    EXPECT_EQ(refusal.Boxes().size(), 2u) << "one refusal, then it stopped";
}

}  // namespace
