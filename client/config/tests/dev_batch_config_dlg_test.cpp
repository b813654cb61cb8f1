// The batch configuration against the real registry: the mode's list, each Save applied to the
// checked devices only, a row's values shown when it is selected, and Enter applying nothing.
#include "dev_batch_config_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/device_kinds.h"
#include "ostrel_resource.h"
#include "px_ui_testing/dialog_driver.h"
#include "registry_setup.h"
#include "win_display.h"

namespace {

using px::ui_testing::DialogActions;

class BatchConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        ASSERT_TRUE(setup_.Opened());
        session_.LogIn(L"admin", L"vorlk", kSuperAdministrator);
        CRegistryReferences& references = setup_.registry->References();
        ScheduleTable weekdays;
        weekdays.id = 7;
        weekdays.name = L"Weekdays";
        references.m_schedules.push_back(weekdays);
        auto siren = std::make_unique<AlarmLinkageRule>();
        siren->id = 3;
        siren->Name = L"Siren";
        references.m_linkageRules[3] = std::move(siren);

        gate_ = AddDevice(new CTUTKCamera, L"Gate");
        gate_->SetPerformance(250);
        gate_->SetRecordScheduleID(99);  // a schedule that is gone
        yard_ = AddDevice(new CTUTKCamera, L"Yard");
        auto* depot = new CDVS;
        auto* channel = new CChannel;
        channel->SetID(setup_.registry->NewDeviceId());
        channel->SetName(L"Depot 1");
        channel->SetParent(depot);
        depot->AddChannel(channel, 0);
        AddDevice(depot, L"Depot");
        depotChannel_ = channel;
    }

    CIDevice* AddDevice(CIDevice* device, const wchar_t* name) {
        if (!device->GetID()) device->SetID(setup_.registry->NewDeviceId());
        device->SetName(name);
        device->SetHost((std::wstring(name) + L"-GUID").c_str());
        EXPECT_TRUE(setup_.registry->AddDevice(device));
        return device;
    }

    void Run(const std::function<void(DialogActions&)>& use) {
        CDevBatchConfig batch(*setup_.registry, session_);
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(IDD_BATCH_CONFIG, [&](DialogActions& d) {
            use(d);
            d.Click(IDCANCEL);
        });
        EXPECT_EQ(batch.DoModal(), IDCANCEL);
    }
    static CListCtrl& List(DialogActions& d) {
        return *static_cast<CListCtrl*>(CWnd::FromHandlePermanent(d.Item(IDC_BATCH_LIST)));
    }
    static std::vector<std::wstring> Rows(DialogActions& d) {
        std::vector<std::wstring> rows;
        for (int row = 0; row < List(d).GetItemCount(); ++row)
            rows.emplace_back(List(d).GetItemText(row, 0).GetString());
        return rows;
    }
    static bool Checked(DialogActions& d, int row) { return List(d).GetCheck(row) != FALSE; }

    devmgmt::test::RegistrySetup setup_;
    UserSession session_;
    CIDevice* gate_ = nullptr;
    CIDevice* yard_ = nullptr;
    CIDevice* depotChannel_ = nullptr;
};

TEST_F(BatchConfigTest, ListsTheCamerasAndVideoServerChannelsAndSelectAllToggles) {
    Run([&](DialogActions& d) {
        EXPECT_EQ(Rows(d), (std::vector<std::wstring>{L"Gate", L"Yard", L"Depot 1"}));
        for (int save : {IDC_BATCH_SAVE_SCHEDULE, IDC_BATCH_SAVE_MOTION, IDC_BATCH_SAVE_INPUT,
                         IDC_BATCH_SAVE_PERFORMANCE})
            EXPECT_FALSE(d.IsEnabled(save)) << save;
        EXPECT_TRUE(d.IsChecked(IDC_BATCH_DEFAULT_PERFORMANCE));
        EXPECT_FALSE(d.IsVisible(IDC_BATCH_RULER));
        d.Click(IDC_BATCH_SELECT_ALL);
        EXPECT_TRUE(Checked(d, 0) && Checked(d, 1) && Checked(d, 2));
        d.Click(IDC_BATCH_SELECT_ALL);
        EXPECT_FALSE(Checked(d, 0) || Checked(d, 1) || Checked(d, 2));
    });
}

TEST_F(BatchConfigTest, ASelectedRowShowsItsValues) {
    gate_->SetAlarmLinkage(0, 3);
    Run([&](DialogActions& d) {
        d.SelectListItem(IDC_BATCH_LIST, 0);
        EXPECT_EQ(d.Text(IDC_BATCH_MOTION), L"Siren");
        EXPECT_EQ(d.Text(IDC_BATCH_INPUT), L"选择联动");
        EXPECT_EQ(::SendMessage(d.Item(IDC_BATCH_SCHEDULE), CB_GETCURSEL, 0, 0), CB_ERR)
            << "its schedule is gone";
        EXPECT_FALSE(d.IsChecked(IDC_BATCH_DEFAULT_PERFORMANCE));
        EXPECT_TRUE(d.IsVisible(IDC_BATCH_RULER));
        auto* ruler = static_cast<CRuleCtrl*>(CWnd::FromHandlePermanent(d.Item(IDC_BATCH_RULER)));
        ASSERT_NE(ruler, nullptr);
        EXPECT_EQ(ruler->GetPos(), 5);
        EXPECT_FALSE(d.IsEnabled(IDC_BATCH_SAVE_PERFORMANCE)) << "showing enables no Save";
    });
}

TEST_F(BatchConfigTest, EachSaveAppliesItsValueToTheCheckedDevicesOnly) {
    const struct {
        const char* name;
        std::function<void(DialogActions&)> choose;
        int save;
        std::function<int(const CIDevice*)> value;
        int applied;
    } kinds[] = {
        {"schedule", [](DialogActions& d) { d.SelectComboItem(IDC_BATCH_SCHEDULE, L"Weekdays"); },
         IDC_BATCH_SAVE_SCHEDULE, [](const CIDevice* device) { return device->GetRecordScheduleID(); }, 7},
        {"motion linkage", [](DialogActions& d) { d.SelectComboItem(IDC_BATCH_MOTION, L"Siren"); },
         IDC_BATCH_SAVE_MOTION, [](const CIDevice* device) { return device->GetAlarmLinkage(0); }, 3},
        {"input linkage", [](DialogActions& d) { d.SelectComboItem(IDC_BATCH_INPUT, L"Siren"); },
         IDC_BATCH_SAVE_INPUT, [](const CIDevice* device) { return device->GetAlarmLinkage(1); }, 3},
        {"default performance",
         [](DialogActions& d) {
             d.SetCheck(IDC_BATCH_DEFAULT_PERFORMANCE, false);
             d.SetCheck(IDC_BATCH_DEFAULT_PERFORMANCE, true);
         },
         IDC_BATCH_SAVE_PERFORMANCE, [](const CIDevice* device) { return device->GetPerformance(); }, -1},
    };
    const std::vector<std::vector<int>> checkedSets = {{}, {1}, {0, 1, 2}};
    for (const auto& kind : kinds) {
        for (const std::vector<int>& checked : checkedSets) {
            SCOPED_TRACE(std::string(kind.name) + " with " + std::to_string(checked.size()) +
                         " rows checked");
            CIDevice* devices[] = {gate_, yard_, depotChannel_};
            std::vector<int> before;
            for (CIDevice* device : devices) before.push_back(kind.value(device));
            Run([&](DialogActions& d) {
                kind.choose(d);
                for (int row : checked) d.CheckListItem(IDC_BATCH_LIST, row, true);
                d.Click(kind.save);
                EXPECT_FALSE(d.IsEnabled(kind.save));
            });
            for (int row = 0; row < 3; ++row) {
                const bool isChecked = std::find(checked.begin(), checked.end(), row) != checked.end();
                EXPECT_EQ(kind.value(devices[row]), isChecked ? kind.applied : before[row]) << "row " << row;
            }
        }
    }
}

TEST_F(BatchConfigTest, EnterAppliesNothing) {
    Run([&](DialogActions& d) {
        d.SelectComboItem(IDC_BATCH_SCHEDULE, L"Weekdays");
        d.Click(IDC_BATCH_SELECT_ALL);
        ASSERT_TRUE(d.IsEnabled(IDC_BATCH_SAVE_SCHEDULE));
        for (int focus : {IDC_BATCH_LIST, IDC_BATCH_SCHEDULE}) {
            ::SetFocus(d.Item(focus));
            MSG enter{d.Item(focus), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
            CWnd::WalkPreTranslateTree(d.Dialog(), &enter);
        }
        EXPECT_TRUE(::IsWindow(d.Dialog()));
        EXPECT_TRUE(d.IsEnabled(IDC_BATCH_SAVE_SCHEDULE));
    });
    EXPECT_EQ(gate_->GetRecordScheduleID(), 99);
    EXPECT_EQ(yard_->GetRecordScheduleID(), 0);
}

}  // namespace
