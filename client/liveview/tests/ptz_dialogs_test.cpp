// The preset configuration dialog (an NVR channel's presets: names, add, rename, delete in one
// pass) and the preset tour dialog (list, dwell time, saving), each run modally.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/language.h"
#include "ostrel_resource.h"
#include "preset_cfg_dlg.h"
#include "ptz_fixture.h"
#include "px_mfc_testing/framework_test.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "round_tour_dlg.h"
#include "suite_common_testing/program_folder.h"

namespace {

using liveview::test::PtzHost;
using liveview::test::StreamingCamera;
using px::ui_testing::DialogActions;
using px::ui_testing::DialogDriver;

// The test's texts are ASCII.
std::string Ascii(const CString& text) {
    std::string ascii;
    for (int i = 0; i < text.GetLength(); ++i) ascii += static_cast<char>(text[i]);
    return ascii;
}

// An NVR whose preset table the test writes; its preset operations are recorded.
class PresetNvr : public StreamingCamera {
public:
    PresetNvr() : StreamingCamera(40) { info_.type = kDeviceNvr; }
    // The call is recorded before the failure switch is looked at, so a failed read shows up in
    // `calls` too. The table is copied byte for byte, including whatever stands behind a name's
    // NUL.
    BOOL GetNvrPresets(int channel, NvrPresetTable& out, int) override {
        calls.push_back("get " + std::to_string(channel));
        if (!readWorks) return 0;
        std::memcpy(&out, &table, sizeof table);
        return 1;
    }
    // `preset` goes in and out: 0 asks for a new preset and comes back as `nextNumber`. The record
    // is made first, so an add reads "set 2/0 door" although the row then shows 7.
    BOOL SetNvrPreset(int channel, int& preset, LPCWSTR name, int) override {
        calls.push_back("set " + std::to_string(channel) + "/" + std::to_string(preset) + " " + Ascii(name));
        if (preset == 0) preset = nextNumber;
        return setWorks;
    }
    // Only the number in `failingDelete` is refused; the default of -1 matches no preset these
    // tests add.
    BOOL DeleteNvrPreset(int channel, int preset, int) override {
        calls.push_back("delete " + std::to_string(channel) + "/" + std::to_string(preset));
        return preset != failingDelete;
    }

    NvrPresetTable table;
    bool readWorks = true;
    bool setWorks = true;
    int nextNumber = 7;
    int failingDelete = -1;
    std::vector<std::string> calls;
};

// A channel of the NVR. Its number 2 is the one that appears in every recorded call ("get 2"). The
// parent is only pointed to, so it must outlive the channel.
class Channel : public StreamingCamera {
public:
    explicit Channel(CIDevice* parent) : StreamingCamera(41), parent_(parent) {
        info_.type = kDeviceChannel;
        info_.channelNum = 2;
    }
    CIDevice* GetParent() const override { return parent_; }

private:
    CIDevice* parent_;
};

// FromHandle may hand out a temporary MFC object, so the list is looked up afresh for each use and
// the reference should not be kept. The cast serves only to reach the list messages sent to the
// handle.
CListCtrl& ListOf(DialogActions& dialog, int id) {
    return *static_cast<CListCtrl*>(CWnd::FromHandle(dialog.Item(id)));
}

// "number name" of each row, " *" after a checked one.
std::vector<std::string> Rows(DialogActions& dialog) {
    CListCtrl& list = ListOf(dialog, IDC_PRESET_LIST);
    std::vector<std::string> rows;
    for (int row = 0; row < list.GetItemCount(); ++row)
        rows.push_back(Ascii(list.GetItemText(row, 0) + L" " + list.GetItemText(row, 1)) +
                       (list.GetCheck(row) ? " *" : ""));
    return rows;
}

class PresetDialogsTest : public px::mfc::test::FrameworkTest {
protected:
    // Takes a std::string so that a name can hold a NUL inside. The copy stops at the field's size
    // and adds no terminator, which is how a name can fill its field to the last byte.
    void AddPreset(int number, const std::string& name) {
        NvrPresetEntry& entry = nvr_.table.entries[nvr_.table.count++];
        entry.number = number;
        std::memcpy(entry.name, name.data(), std::min(name.size(), sizeof entry.name));
    }
    // The action has to be registered before DoModal, which returns only when the dialog ends.
    // Each action therefore finishes with End, or the test would hang.
    void Run(std::function<void(DialogActions&)> action) {
        DialogDriver driver;
        driver.OnDialogShown(IDD_PRESET_CONFIG, std::move(action));
        CPresetCfgDlg dialog(&channel_, host_);
        dialog.DoModal();
    }

    client::test::ProgramFolder folder_;
    PtzHost host_;
    PresetNvr nvr_;
    Channel channel_{&nvr_};
};

TEST_F(PresetDialogsTest, NamesEndAtTheirNulWithinTheFieldAndLongOnesShowEmpty) {
    // The length 9 is given because a string built from the bare literal would stop at the NUL
    // after 4 characters and lose the "junk" that must not be shown.
    AddPreset(1, std::string("gate\0junk", 9));
    AddPreset(2, std::string(126, 'a'));
    AddPreset(3, std::string(127, 'b'));
    AddPreset(4, std::string(128, 'c'));  // no NUL in the field: the next entry's bytes follow
    AddPreset(5, "yard");
    Run([](DialogActions& dialog) {
        // The limit lies between 126 letters, shown in full, and 127, shown as an empty name. The
        // row and its number stay in both cases, and the entry after the unterminated one still
        // reads right.
        EXPECT_EQ(Rows(dialog),
                  (std::vector<std::string>{"1 gate", "2 " + std::string(126, 'a'), "3 ", "4 ", "5 yard"}));
        dialog.End(IDCANCEL);
    });
    EXPECT_EQ(nvr_.calls, std::vector<std::string>{"get 2"});
}

TEST_F(PresetDialogsTest, AFailedReadIsToldAndTheListStaysEmpty) {
    nvr_.readWorks = false;
    AddPreset(1, "gate");
    Run([](DialogActions& dialog) {
        EXPECT_TRUE(Rows(dialog).empty());
        dialog.End(IDCANCEL);
    });
    // The message goes to the host, which records it, so no message box opens and none has to be
    // answered.
    EXPECT_EQ(host_.errors, std::vector<std::wstring>{std::wstring(LoadLangString(IDS_PRESETS_READ_FAILED))});
}

// One pass: each checked row is tried once, a failing one is told once and stays checked.
TEST_F(PresetDialogsTest, DeleteTriesEachCheckedRowOnce) {
    for (int number : {1, 2, 3, 4}) AddPreset(number, "p" + std::to_string(number));
    // The failure is put on the first checked row on purpose: that row stays at index 0 while the
    // ones after it go.
    nvr_.failingDelete = 1;
    Run([](DialogActions& dialog) {
        // Rows 0, 1 and 3 are presets 1, 2 and 4. Once preset 2 is gone, preset 3 moves up to row
        // 1 and preset 4 to row 2, so a pass that ignored the shift would miss preset 4 or try
        // preset 1 again.
        for (int row : {0, 1, 3}) dialog.CheckListItem(IDC_PRESET_LIST, row, true);
        dialog.Click(IDC_PRESET_DELETE);
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"1 p1 *", "3 p3"}));
        dialog.End(IDCANCEL);
    });
    EXPECT_EQ(nvr_.calls, (std::vector<std::string>{"get 2", "delete 2/1", "delete 2/2", "delete 2/4"}));
    EXPECT_EQ(host_.errors.size(), 1u);
}

TEST_F(PresetDialogsTest, AddRenameSelectAllAndClickedNames) {
    AddPreset(1, "gate");
    AddPreset(2, "yard");
    px::ui_testing::MessageBoxScript boxes;
    // A failed rename is told in a message box, not through the host, so its answer is scripted
    // before the dialog runs.
    boxes.AnswerString(IDS_PRESET_RENAME_FAILED, IDOK);
    Run([this](DialogActions& dialog) {
        dialog.SetText(IDC_PRESET_NAME, L"door");
        dialog.Click(IDC_PRESET_ADD);
        // Rename goes by the selected row, not by the checks: no row is checked yet, and row 1 is
        // preset 2.
        dialog.SelectListItem(IDC_PRESET_LIST, 1);
        dialog.SetText(IDC_PRESET_NAME, L"lane");
        dialog.Click(IDC_PRESET_MODIFY);
        dialog.Click(IDC_PRESET_SELECT_ALL);
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"1 gate *", "2 lane *", "7 door *"}));
        // Now all three rows are checked, yet the rename still goes to preset 2 alone, and its
        // refusal leaves the old name in the list.
        nvr_.setWorks = false;
        dialog.SetText(IDC_PRESET_NAME, L"road");
        dialog.Click(IDC_PRESET_MODIFY);
        EXPECT_EQ(Rows(dialog)[1], "2 lane *");
        dialog.End(IDCANCEL);
    });
    EXPECT_EQ(nvr_.calls,
              (std::vector<std::string>{"get 2", "set 2/0 door", "set 2/2 lane", "set 2/2 road"}));
}

class TourDialogTest : public px::mfc::test::FrameworkTest {
protected:
    void Run(std::function<void(DialogActions&)> action) {
        DialogDriver driver;
        driver.OnDialogShown(IDD_ROUND_TOUR, std::move(action));
        CRoundTourDlg dialog(host_);
        // The device is handed over before DoModal because the dialog shows its dwell time and
        // presets as soon as it opens.
        dialog.m_pDevice = &camera_;
        dialog.DoModal();
    }
    // Hides the function of the same name above, which reads the preset dialog's list, within this
    // fixture's tests.
    static std::vector<std::string> Rows(DialogActions& dialog) {
        CListCtrl& list = ListOf(dialog, IDC_TOUR_LIST);
        std::vector<std::string> rows;
        for (int row = 0; row < list.GetItemCount(); ++row) rows.push_back(Ascii(list.GetItemText(row, 0)));
        return rows;
    }
    static void Add(DialogActions& dialog, const wchar_t* number) {
        dialog.SetText(IDC_TOUR_PRESET, number);
        dialog.Click(IDC_TOUR_ADD);
    }

    client::test::ProgramFolder folder_;
    PtzHost host_;
    StreamingCamera camera_{50};
};

TEST_F(TourDialogTest, ListAddAndSaveKeepTheDialogOpen) {
    const std::vector<int> presets{3, 1, 2};
    camera_.SetPTZPresets(&presets);
    camera_.SetPTZPollInterval(25);
    Run([this](DialogActions& dialog) {
        EXPECT_EQ(dialog.Text(IDC_TOUR_INTERVAL), L"25");
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"3", "1", "2"}));
        // Save is enabled only by a change. The refused duplicate 2 leaves it disabled, and after
        // saving it is disabled again while the dialog stays open.
        EXPECT_FALSE(dialog.IsEnabled(IDOK));
        Add(dialog, L"2");
        EXPECT_FALSE(dialog.IsEnabled(IDOK)) << "a number already in the tour";
        Add(dialog, L"4");
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"3", "1", "2", "4"}));
        dialog.SelectListItem(IDC_TOUR_LIST, 1);
        dialog.Click(IDC_TOUR_DELETE);
        dialog.SelectComboItem(IDC_TOUR_INTERVAL, L"30");
        dialog.Click(IDOK);
        EXPECT_FALSE(dialog.IsEnabled(IDOK));
        // 3, 1, 2 with 4 added at the end and row 1 (preset 1) deleted gives 3, 2, 4: the tour
        // keeps its order and is not sorted.
        EXPECT_EQ(*camera_.GetPTZPresets(), (std::vector<int>{3, 2, 4}));
        EXPECT_EQ(camera_.GetPTZPollInterval(), 30);
        EXPECT_EQ(host_.modified, std::vector<CIDevice*>{&camera_});
        dialog.End(IDCANCEL);
    });
}

// A dwell time off the list selects no item (3 s) or the one below (12 s shows "10"); saving
// without a chosen item keeps the device's time.
TEST_F(TourDialogTest, DwellTimeOffTheListIsKept) {
    for (const auto& [seconds, shown] : {std::pair{3, L""}, std::pair{12, L"10"}, std::pair{65, L""}}) {
        camera_.SetPTZPollInterval(seconds);
        // The same camera serves all rounds and the one before saved preset 9. Without emptying
        // the tour, adding 9 again would be a duplicate and there would be nothing to save.
        camera_.SetPTZPresets(nullptr);
        Run([&](DialogActions& dialog) {
            EXPECT_EQ(dialog.Text(IDC_TOUR_INTERVAL), shown) << seconds;
            Add(dialog, L"9");
            dialog.Click(IDOK);
            dialog.End(IDCANCEL);
        });
        // 12 s comes back as 10 because the item shown is what gets saved; 3 and 65 show no item
        // and stay as they were.
        EXPECT_EQ(camera_.GetPTZPollInterval(), seconds == 12 ? 10 : seconds);
    }
}

TEST_F(TourDialogTest, PresetFieldTakesOnlyNumbersAboveZero) {
    px::ui_testing::MessageBoxScript noBoxes;
    Run([](DialogActions& dialog) {
        struct Case {
            const wchar_t* typed;
            const wchar_t* shown;
        };
        // The cases build on each other, as a refused text gives way to the last number accepted:
        // "0" after "6" shows 6 again. A lone "-" may stand, but it is not remembered, so "-3"
        // after it also returns to 6. "08" is rewritten as 8.
        for (const Case& c : {Case{L"6", L"6"}, Case{L"0", L"6"}, Case{L"-", L"-"}, Case{L"-3", L"6"},
                              Case{L"", L""}, Case{L"08", L"8"}}) {
            dialog.SetText(IDC_TOUR_PRESET, c.typed);
            EXPECT_EQ(dialog.Text(IDC_TOUR_PRESET), c.shown) << c.typed;
        }
        dialog.Click(IDC_TOUR_ADD);
        EXPECT_EQ(Rows(dialog), std::vector<std::string>{"8"});
        dialog.End(IDCANCEL);
    });
}

}  // namespace
