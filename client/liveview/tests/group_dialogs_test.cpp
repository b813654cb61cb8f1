// The two group dialogs run modally by the dialog driver: the property dialog's states and
// checks, and the configuration dialog's rows and moves (the cap on "-->", "<--" by the row's
// device, Cancel keeping what moved).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "common/language.h"
#include "group_config_dlg.h"
#include "group_model.h"
#include "group_property_dlg.h"
#include "ostrel_resource.h"
#include "px_mfc_testing/framework_test.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "suite_common_testing/program_folder.h"
#include "wall_fixture.h"

namespace {

using liveview::test::FakeChannel;
using liveview::test::FakeDevice;
using liveview::test::FakeServer;
using px::ui_testing::DialogActions;
using px::ui_testing::DialogDriver;

class GroupDialogsTest : public px::mfc::test::FrameworkTest {
protected:
    // Holds the language files that one test writes before it calls InitLanguage; the other dialog
    // tests leave it untouched.
    client::test::ProgramFolder folder_;
};

// Everything inside the OnDialogShown action runs while DoModal further down is still on the
// stack, so the driver has to be set up before the dialog starts.
TEST_F(GroupDialogsTest, ThePropertyDialogShowsTheGroupAndRefusesBadValues) {
    GroupInfo empty;
    // Only the delay is set. Layout stays 0, which has no entry in the layout list, and the test
    // follows that 0 through to the result.
    empty.PatrolDelay = 10;
    DialogDriver driver;
    driver.OnDialogShown(IDD_GROUP_PROPERTY, [](DialogActions& dialog) {
        EXPECT_FALSE(dialog.IsEnabled(IDC_GROUP_TOUR_GROUPS));  // no members
        EXPECT_EQ(dialog.Text(IDC_GROUP_LAYOUT), L"");          // layout 0: no entry
        px::ui_testing::MessageBoxScript boxes;
        // One answer for each of the two refusals below. The third click on OK is accepted and
        // raises no box.
        boxes.AnswerAny(IDOK).AnswerAny(IDOK);
        dialog.SetText(IDC_GROUP_DWELL, L"4");
        dialog.Click(IDOK);  // refused: stays open
        // The same 1000 is accepted by the last click, so the second refusal can only be about the
        // name. This way each refusal tests one value.
        dialog.SetText(IDC_GROUP_DWELL, L"1000");
        dialog.SetText(IDC_GROUP_NAME, L"0123456789012345678901234567890");  // 31 characters
        dialog.Click(IDOK);
        // Two clicks gave two boxes, so a refused OK reports one bad value and stops there.
        EXPECT_EQ(boxes.Boxes().size(), 2u);
        dialog.SetText(IDC_GROUP_NAME, L"Gate");
        dialog.Click(IDOK);
    });
    liveview::CGroupProperty property(empty);
    ASSERT_EQ(property.DoModal(), IDOK);
    // A fresh record, filled after DoModal has returned. By then the controls are gone, so ApplyTo
    // has to work from values the dialog kept when OK was accepted.
    GroupInfo result;
    property.ApplyTo(result);
    // OK with nothing chosen in the layout list leaves the layout at 0 and does not fall to the
    // first entry.
    EXPECT_EQ(result.Layout, 0);
    EXPECT_EQ(result.PatrolDelay, 1000);
    EXPECT_STREQ(result.GroupName, L"Gate");
}

// Runs the real language file through the loader, so a text missing from that file or filed under
// the wrong id shows up here.
TEST_F(GroupDialogsTest, TheShippedEnglishFileNamesThePropertyDialogsTexts) {
    // Binary mode keeps the file's bytes and line ends as they are, so the loader sees the same
    // content as in an installed program.
    std::ifstream shipped(OSTREL_ENGLISH_LAN, std::ios::binary);
    std::stringstream text;
    text << shipped.rdbuf();
    // The loader goes through two steps: the selected id 1033 is looked up in the first section,
    // which gives the path of the language file. Both files must be in place before InitLanguage
    // runs.
    folder_.Write(
        "Data/config.ini",
        "[Language ID to File]\n1033=language\\Ostrel\\English.lan\n[Selected Language]\nLanguage ID=1033\n");
    folder_.Write("language/Ostrel/English.lan", text.str());
    // An ASSERT, because each text compared below depends on the English file having been loaded.
    ASSERT_EQ(InitLanguage(), kLangEnglish);
    EXPECT_STREQ(LoadLangString(IDS_GROUP_FULL), L"The group is full");
    CString inGroup;
    // The loaded text is used as a format string with one string argument, the group's place
    // written as monitor:group. A translation without its placeholder would fail the comparison.
    inGroup.Format(LoadLangString(IDS_DEVICE_IN_GROUP), L"Video monitor:Yard");
    EXPECT_EQ(inGroup, CString(L"The device is in group Video monitor:Yard already"));
    DialogDriver driver;
    driver.OnDialogShown(IDD_GROUP_PROPERTY, [](DialogActions& dialog) {
        EXPECT_EQ(dialog.Text(IDC_GROUP_NAME_LABEL), L"Group name");
        EXPECT_EQ(dialog.Text(IDC_GROUP_DWELL_LABEL), L"Dwell time");
        EXPECT_EQ(dialog.Text(IDC_GROUP_TOUR_GROUPS), L"Tour between groups");
        EXPECT_EQ(dialog.Text(IDC_GROUP_TOUR_MEMBERS), L"Tour within the group");
        CString caption;
        CWnd::FromHandle(dialog.Dialog())->GetWindowText(caption);
        EXPECT_EQ(caption, CString(L"Group properties"));
        // Closes the dialog directly with this result, so the checks behind OK play no part.
        dialog.End(IDCANCEL);
    });
    liveview::CGroupProperty property{GroupInfo{}};
    EXPECT_EQ(property.DoModal(), IDCANCEL);
}

// Sets up six cameras with ids 10 to 60 and a recorder, id 70, with one channel, id 71. Each test
// fills group records in references_, runs the dialog through Run, and then looks at the records
// and at modified_.
class GroupConfigTest : public GroupDialogsTest {
protected:
    // references_ is built on devices_, so devices_ must stay declared before it: members are
    // constructed in the order of their declaration.
    GroupConfigTest() : references_(devices_) {}
    void SetUp() override {
        GroupDialogsTest::SetUp();
        for (int id = 10; id <= 60; id += 10)
            Add(std::make_unique<FakeDevice>(id, Name(id).c_str(), nullptr));
        auto nvr = std::make_unique<FakeServer>(70, L"Vault", kDeviceNvr);
        // The channel is made while nvr still owns the recorder. After the move in the next
        // statement nvr.get() would be null.
        Add(std::make_unique<FakeChannel>(71, L"Ch1", nvr.get(), 1));
        Add(std::move(nvr));
    }
    static std::wstring Name(int id) { return L"Cam" + std::to_wstring(id); }
    void Add(std::unique_ptr<FakeDevice> device) {
        // The map takes the plain pointer and the id first, because device is null once it has
        // been moved into owned_.
        devices_[device->GetID()] = device.get();
        owned_.push_back(std::move(device));
    }
    // Reads one column from top to bottom, so that the order of the rows is checked along with
    // their texts.
    static std::vector<std::wstring> Column(HWND list, int column) {
        CListCtrl* control = static_cast<CListCtrl*>(CWnd::FromHandle(list));
        std::vector<std::wstring> texts;
        for (int row = 0; row < control->GetItemCount(); ++row)
            texts.emplace_back(control->GetItemText(row, column).GetString());
        return texts;
    }
    // Adds rows to the selection without clearing it, so rows selected earlier stay selected.
    static void Select(HWND list, std::initializer_list<int> rows) {
        CListCtrl* control = static_cast<CListCtrl*>(CWnd::FromHandle(list));
        for (const int row : rows) control->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Each call shows a new dialog on the same devices and references, so changes to the records
    // carry over from one Run to the next while the dialog's own state does not.
    INT_PTR Run(DialogDriver::Action action, int monitors = 1) {
        DialogDriver driver;
        driver.OnDialogShown(IDD_GROUP_CONFIG, std::move(action));
        liveview::CGroupConfig dialog;
        // Comes before DoModal, because the lists are already filled when the driver's action
        // first looks at them.
        dialog.Attach(&devices_, &references_, monitors);
        const INT_PTR result = dialog.DoModal();
        // Read after the dialog has closed, so it covers whatever the action did, whichever way
        // the dialog ended.
        modified_ = dialog.Modified();
        return result;
    }

    DeviceMap devices_;
    // Owns the devices. The map holds plain pointers to them, so nothing may leave this vector
    // while a dialog uses the map.
    std::vector<std::unique_ptr<FakeDevice>> owned_;
    CRegistryReferences references_;
    // What Modified() gave at the end of the last Run.
    bool modified_ = false;
};

TEST_F(GroupConfigTest, RowsNameTheFreeDevicesAndTheGroupsOfEachMonitor) {
    references_.m_groups[0].members = {20};
    // With one monitor shown, record 12 lies outside the dialog's groups. Its member 30 therefore
    // still counts as free and is expected among the devices, while 20 from record 0 is not.
    references_.m_groups[12].members = {30};  // a group of the second monitor
    wcscpy(references_.m_groups[1].GroupName, L"Yard");
    EXPECT_EQ(Run([](DialogActions& dialog) {
                  const HWND devices = dialog.Item(IDC_GROUP_CONFIG_DEVICES);
                  // The recorder has no row of its own; it appears through its channel, whose row
                  // joins both names.
                  EXPECT_EQ(Column(devices, 1),
                            (std::vector<std::wstring>{L"Cam10", L"Cam30", L"Cam40", L"Cam50", L"Cam60",
                                                       L"Vault Ch1"}));
                  // Row 5 is the channel. Its type column shows the kind of its recorder behind
                  // dots, unlike the plain type of a camera.
                  EXPECT_EQ(Column(devices, 0)[5], L"...NVR");
                  EXPECT_EQ(Column(devices, 0)[0], L"IP Camera");
                  EXPECT_EQ(Column(dialog.Item(IDC_GROUP_CONFIG_MEMBERS), 1),
                            (std::vector<std::wstring>{L"Cam20"}));
                  CComboBox* groups =
                      static_cast<CComboBox*>(CWnd::FromHandle(dialog.Item(IDC_GROUP_CONFIG_CHOICE)));
                  EXPECT_EQ(groups->GetCount(), 10);
                  CString entry;
                  groups->GetLBText(1, entry);
                  // An entry joins the monitor's text and the group's name with a dash. Index 1 is
                  // record 1, the one named above.
                  EXPECT_EQ(entry, CString(L"视频监控-Yard"));
                  dialog.End(IDCANCEL);
              }),
              IDCANCEL);
    // Opening and closing the dialog without a move must not report a change.
    EXPECT_FALSE(modified_);
}

TEST_F(GroupConfigTest, MovingRightAppendsTheSelectedRowsUnderTheCap) {
    references_.m_groups[1].members = {99};  // an id no longer in the map
    EXPECT_EQ(Run([](DialogActions& dialog) {
                  dialog.SelectComboItem(IDC_GROUP_CONFIG_CHOICE, 1);
                  // The group has a member, but id 99 is not in the device map and so gets no row.
                  EXPECT_TRUE(Column(dialog.Item(IDC_GROUP_CONFIG_MEMBERS), 1).empty());
                  // Rows 0, 2 and 3 are Cam10, Cam30 and Cam40. The gap matters: if rows were
                  // taken out while the indexes were still being read, the later ones would point
                  // at the wrong devices.
                  Select(dialog.Item(IDC_GROUP_CONFIG_DEVICES), {0, 2, 3});
                  dialog.Click(IDC_GROUP_CONFIG_ADD);
                  EXPECT_EQ(Column(dialog.Item(IDC_GROUP_CONFIG_DEVICES), 1),
                            (std::vector<std::wstring>{L"Cam20", L"Cam50", L"Cam60", L"Vault Ch1"}));
                  EXPECT_EQ(Column(dialog.Item(IDC_GROUP_CONFIG_MEMBERS), 1),
                            (std::vector<std::wstring>{L"Cam10", L"Cam30", L"Cam40"}));
                  dialog.End(IDCANCEL);
              }),
              IDCANCEL);
    // Cancel keeps the move.
    EXPECT_EQ(references_.m_groups[1].members, (std::vector<int>{99, 10, 30, 40}));
    EXPECT_TRUE(modified_);

    // 71 entries leave one free place. The repeated id 1000 is unknown to the map, so it fills the
    // group without adding rows.
    references_.m_groups[2].members.assign(liveview::kGroupMemberLimit - 1, 1000);
    Run([](DialogActions& dialog) {
        dialog.SelectComboItem(IDC_GROUP_CONFIG_CHOICE, 2);
        px::ui_testing::MessageBoxScript boxes;
        boxes.Answer(L"分组已满", IDOK);
        // Rows 0 and 1 are now Cam20 and Cam50. Cam20 takes the last place, then Cam50 meets the
        // full group, raises the box and stays in the device list.
        Select(dialog.Item(IDC_GROUP_CONFIG_DEVICES), {0, 1});
        dialog.Click(IDC_GROUP_CONFIG_ADD);
        EXPECT_EQ(Column(dialog.Item(IDC_GROUP_CONFIG_DEVICES), 1),
                  (std::vector<std::wstring>{L"Cam50", L"Cam60", L"Vault Ch1"}));
        dialog.End(IDOK);
    });
    EXPECT_EQ(references_.m_groups[2].members.size(), static_cast<size_t>(liveview::kGroupMemberLimit));
    EXPECT_EQ(references_.m_groups[2].members.back(), 20);
}

TEST_F(GroupConfigTest, MovingLeftRemovesTheRowsOwnDevices) {
    // Unknown ids have no rows, so a row's position is not its member position.
    references_.m_groups[0].members = {98, 10, 99, 20, 30};
    references_.m_groups[0].Is_Patrol = 1;
    Run([](DialogActions& dialog) {
        EXPECT_EQ(Column(dialog.Item(IDC_GROUP_CONFIG_MEMBERS), 1),
                  (std::vector<std::wstring>{L"Cam10", L"Cam20", L"Cam30"}));
        // Rows 1 and 2 are Cam20 and Cam30, which sit at member positions 3 and 4. Using the row
        // numbers as positions would remove 10 and 99 instead.
        Select(dialog.Item(IDC_GROUP_CONFIG_MEMBERS), {1, 2});
        dialog.Click(IDC_GROUP_CONFIG_REMOVE);
        EXPECT_EQ(Column(dialog.Item(IDC_GROUP_CONFIG_MEMBERS), 1), (std::vector<std::wstring>{L"Cam10"}));
        // Devices that leave a group go to the end of the list, the lower row first, hence Cam30
        // before Cam20.
        const auto devices = Column(dialog.Item(IDC_GROUP_CONFIG_DEVICES), 1);
        EXPECT_EQ(std::vector<std::wstring>(devices.end() - 2, devices.end()),
                  (std::vector<std::wstring>{L"Cam30", L"Cam20"}));
        dialog.End(IDOK);
    });
    // The ids without a row survive, since the user could neither see nor select them.
    EXPECT_EQ(references_.m_groups[0].members, (std::vector<int>{98, 10, 99}));
    // The tour flag stays because the group still has members.
    EXPECT_EQ(references_.m_groups[0].Is_Patrol, 1);
    EXPECT_TRUE(modified_);
}

}  // namespace
