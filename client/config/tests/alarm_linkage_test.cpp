// The alarm-linkage rule editor on the main window's rules: add, save and delete with their name
// checks, devices dropping a deleted rule's id before it goes, a rule shown back as stored, the
// sound file chosen into the "Sound" folder, the test sound reaching the sound output, and other
// threads reading whole rules under the lock.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "alarm_linkage_dlg.h"
#include "audio_backends.h"
#include "codepage.h"
#include "core/device_kinds.h"
#include "main_window_spy.h"
#include "mmsystem.h"
#include "ostrel_resource.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "px_ui_testing/choosers.h"
#include "px_ui_testing/message_boxes.h"
#include "remote_config_fixture.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"
#include "winclock.h"

namespace {

// A RIFF WAVE image of 8000 Hz mono 16-bit PCM around `samples`.
std::string WaveFile(const std::string& samples) {
    std::string file;
    // Appends the low `bytes` bytes of the value, lowest first, as RIFF wants them: 8000 in 4
    // bytes becomes 40 1F 00 00.
    const auto put = [&file](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) file += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    file += "RIFF";
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
    // data chunk's header make 36, plus the samples. 1600 sample bytes give 1636.
    put(static_cast<uint32_t>(36 + samples.size()), 4);
    file += "WAVEfmt ";
    // Pairs of value and width in the order of the format chunk, led by its size of 16. The 16000
    // is the byte rate, 8000 samples of 2 bytes, and has to follow any change of rate or sample
    // size.
    for (const auto& [value, bytes] :
         {std::pair{16, 4}, {1, 2}, {1, 2}, {8000, 4}, {16000, 4}, {2, 2}, {16, 2}})
        put(static_cast<uint32_t>(value), bytes);
    file += "data";
    put(static_cast<uint32_t>(samples.size()), 4);
    return file + samples;
}

// Reads in binary mode, so line-end bytes stay as they are. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The rules, their lock and the next id live in the fixture, and the dialog works on them through
// pointers, so the tests see its edits directly in rules_. A deletion goes through the spy
// standing in for the main window, which clears the rule's id from the two devices.
class AlarmLinkageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        ASSERT_TRUE(main_.Open(app_));
        camera_.SetID(10);
        channel_.SetID(11);
        // The keys repeat the ids set above. The channel has its own entry, so clearing a rule has
        // to reach it as well as the camera.
        devices_[10] = &camera_;
        devices_[11] = &channel_;
    }
    // Closes in the reverse order of opening, so the main window is still there while the dialog
    // goes.
    void TearDown() override {
        dlg_.Close();
        main_.Close(app_);
    }
    void Open() {
        auto dialog = std::make_unique<CAlarmLinkage>();
        // The rules are handed over before the window opens, so a rule put in by Hold beforehand
        // is listed and row 0 is shown from the start.
        dialog->SetRules(&rules_, &lock_, &nextId_);
        dlg_.Open(std::move(dialog));
        dlg_->ShowWindow(SW_SHOW);
        dlg_.Pump();
    }
    // Puts a rule straight into the map, past the dialog and its checks, and leaves nextId_ alone.
    // Holding the same id again replaces the rule, and a reference to the earlier one must not be
    // used any more.
    AlarmLinkageRule& Hold(int id, const wchar_t* name, int actions, int soundType = kSystemSound,
                           int ringTime = 0, const wchar_t* soundFile = L"", int recSpan = 0) {
        auto rule = std::make_unique<AlarmLinkageRule>();
        *rule = {id, actions, soundType, ringTime, recSpan, soundFile, name};
        return *(rules_[id] = std::move(rule));
    }
    px::ui_testing::DialogActions& Controls() { return dlg_.Actions(); }
    // The new rule takes its other values from whatever the controls show at that moment; only the
    // name is set here.
    void Add(const std::wstring& name) {
        Controls().SetText(IDC_LINKAGE_NAME, name);
        dlg_.Click(IDC_LINKAGE_ADD);
    }
    // Row -1 clicks beside the rows, which leaves none current.
    void ClickRow(int row) {
        config_test::ClickListRow(*dlg_, IDC_LINKAGE_LIST, row);
        dlg_.Pump();
    }
    void Select(int id, const std::wstring& text) {
        Controls().SelectComboItem(id, text);
        dlg_.Pump();
    }
    // The dialog reports a successful add, save or delete in its caption, so this is how the tests
    // read the outcome.
    std::wstring Caption() {
        CString caption;
        dlg_->GetWindowText(caption);
        return caption.GetString();
    }
    // Each row as "number name". The number is the place in the list, not the rule's id: with rule
    // 2 deleted, rule 3 reads "2 Gate".
    std::vector<std::wstring> Rows() {
        std::vector<std::wstring> rows;
        for (int row = 0; row < dlg_->m_list.GetItemCount(); ++row)
            rows.push_back(std::wstring(dlg_->m_list.GetItemText(row, 0).GetString()) + L" " +
                           dlg_->m_list.GetItemText(row, 1).GetString());
        return rows;
    }
    // Empty when nothing is selected, since there is no entry to ask the text of.
    static std::wstring Selected(const CComboBox& box) {
        CString text;
        if (box.GetCurSel() >= 0) box.GetLBText(box.GetCurSel(), text);
        return text.GetString();
    }
    // A deletion of the current row, answered `answer`.
    void Delete(int answer) {
        // The question comes up during the click, so its answer is scripted first.
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_DELETE_ASK, answer);
        dlg_.Click(IDC_LINKAGE_DELETE);
    }

    client::test::ProgramFolder folder_;
    CWinApp app_;
    DeviceMap devices_;
    CRegistryReferences references_{devices_};
    // An alias into references_, which therefore has to be declared above it, as devices_ has to
    // be above references_.
    LinkageRules& rules_ = references_.m_linkageRules;
    // The first callback is asked when the deletion message arrives and records whether the rule
    // is still held; the second then drops the id from the devices. Each message leaves a pair of
    // id and answer in `told`.
    config_test::MainWindowSpy main_{WM_LINKAGE_DELETED, [this](int id) { return rules_.count(id) == 1; },
                                     [this](int id) { references_.ClearAlarmLinkage(id); }};
    CCriticalSection lock_;
    // The id for the next added rule. The dialog advances it through the pointer, and only when an
    // add succeeds.
    int nextId_ = 1;
    CTUTKCamera camera_;
    CChannel channel_;
    // Declared last and so destroyed first, because the dialog points to the rules, the lock and
    // the id above.
    px::mfc::test::ModelessDialog<CAlarmLinkage> dlg_;
};

TEST_F(AlarmLinkageTest, AddSaveAndDeleteEditTheMainWindowsRules) {
    Open();
    EXPECT_FALSE(Controls().IsEnabled(IDC_LINKAGE_BROWSE)) << "no rule yet";
    EXPECT_EQ(Selected(dlg_->m_soundType), L"系统声音");
    Controls().SetCheck(IDC_LINKAGE_SOUND, true);
    Controls().SetCheck(IDC_LINKAGE_RECORD, true);
    Controls().SetCheck(IDC_LINKAGE_EMAP, true);
    // The sound's type can be chosen only while sound is ticked, so the ticks are processed before
    // the selections.
    dlg_.Pump();
    Select(IDC_LINKAGE_SOUND_TYPE, L"自定义声音");
    EXPECT_TRUE(Controls().IsEnabled(IDC_LINKAGE_BROWSE));
    Controls().SetText(IDC_LINKAGE_SOUND_FILE, L"door.wav");
    Select(IDC_LINKAGE_SOUND_SECONDS, L"3600");
    Select(IDC_LINKAGE_RECORD_SECONDS, L"240");
    Add(L"  Door ");
    ASSERT_EQ(rules_.size(), 1u);
    // This reference is read again after Save, so it also requires Save to change the held rule in
    // place instead of putting a new object in the map.
    const AlarmLinkageRule& door = *rules_.at(1);
    EXPECT_EQ(door.Name, CString(L"Door"));
    EXPECT_EQ(door.TriggerProc, kLinkSound | kLinkRecord | kLinkEMapHint);
    EXPECT_EQ(door.SoundType, kCustomSound);
    EXPECT_EQ(door.SoundFile, CString(L"door.wav"));
    EXPECT_EQ(door.RingTime, 3600);
    EXPECT_EQ(door.RecSpan, 240);
    EXPECT_EQ(nextId_, 2);
    EXPECT_EQ(Caption(), L"联动添加成功");
    EXPECT_EQ(dlg_->CurrentRow(), 0) << "the added rule is the one shown";

    // Names: the same is refused, another letter case is another name, empty is refused.
    {
        px::ui_testing::MessageBoxScript boxes;
        // One answer per refusal, given just before the add that causes it. The blanks of the
        // second name are trimmed away, so it counts as empty.
        boxes.AnswerString(IDS_NAME_EXISTS, IDOK);
        Add(L"Door");
        boxes.AnswerString(IDS_EMPTY_NAME, IDOK);
        Add(L"  ");
    }
    Add(L"door");
    Add(L"Gate");
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"1 Door", L"2 door", L"3 Gate"}));
    // The refused adds used up no id: Door took 1, door 2 and Gate 3, which leaves 4.
    EXPECT_EQ(nextId_, 4);

    // Save: only the changed rule, under its id; renaming onto another rule's name is refused.
    ClickRow(0);
    EXPECT_FALSE(Controls().IsEnabled(IDC_LINKAGE_SAVE)) << "showing a rule changes nothing";
    Controls().SetCheck(IDC_LINKAGE_SOUND, false);
    Controls().SetCheck(IDC_LINKAGE_POPUP, true);
    // "Gate" belongs to rule 3, so the save below has to be refused.
    Controls().SetText(IDC_LINKAGE_NAME, L"Gate");
    dlg_.Pump();
    EXPECT_TRUE(Controls().IsEnabled(IDC_LINKAGE_SAVE));
    {
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_NAME_EXISTS, IDOK);
        dlg_.Click(IDC_LINKAGE_SAVE);
    }
    EXPECT_EQ(rules_.at(1)->Name, CString(L"Door"));
    // The refusal left the other edits in the controls, so a free name is all the second save
    // needs to store them too.
    Controls().SetText(IDC_LINKAGE_NAME, L"Front door");
    dlg_.Click(IDC_LINKAGE_SAVE);
    EXPECT_EQ(door.Name, CString(L"Front door"));
    // The sound bit is gone and the pop-up bit new; record and map hint come from the rule as it
    // was shown.
    EXPECT_EQ(door.TriggerProc, kLinkRecord | kLinkEMapHint | kLinkVideoPopUp);
    EXPECT_EQ(door.SoundType, kCustomSound) << "sound off keeps the sound's fields";
    EXPECT_EQ(door.SoundFile, CString(L"door.wav"));
    EXPECT_EQ(door.RingTime, 3600);
    EXPECT_EQ(Caption(), L"修改配置成功");
    EXPECT_FALSE(Controls().IsEnabled(IDC_LINKAGE_SAVE));
    EXPECT_EQ(Rows()[0], L"1 Front door");

    // Delete the middle rule: Cancel keeps it; OK tells the main window while it is still held,
    // the devices drop it and the rows are numbered again.
    camera_.SetAlarmLinkage(0, 2);
    // Three slots on two devices hold rule 2, the one to be deleted. The fourth holds rule 3 and
    // has to survive.
    camera_.SetAlarmLinkage(1, 2);
    channel_.SetAlarmLinkage(0, 2);
    camera_.SetAlarmLinkage(2, 3);
    ClickRow(1);
    Delete(IDCANCEL);
    EXPECT_EQ(rules_.size(), 3u);
    Delete(IDOK);
    // A single entry shows that the cancelled deletion told nothing, and its `true` that the rule
    // was still in the map when the message came.
    EXPECT_EQ(main_.told, (std::vector<std::pair<int, bool>>{{2, true}}));
    EXPECT_EQ(rules_.count(2), 0u);
    EXPECT_EQ(camera_.GetAlarmLinkage(0), 0);
    EXPECT_EQ(camera_.GetAlarmLinkage(1), 0);
    EXPECT_EQ(channel_.GetAlarmLinkage(0), 0);
    EXPECT_EQ(camera_.GetAlarmLinkage(2), 3) << "another rule's slot stays";
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"1 Front door", L"2 Gate"}));
    EXPECT_EQ(Caption(), L"联动删除成功");
    EXPECT_EQ(dlg_->CurrentRow(), -1);
    EXPECT_FALSE(Controls().IsEnabled(IDC_LINKAGE_DELETE));
    EXPECT_FALSE(Controls().IsEnabled(IDC_LINKAGE_SAVE));
}

// Ids with gaps, 4, 7 and 9, make sure that the rows follow the order of the ids and are still
// numbered 1 to 3.
TEST_F(AlarmLinkageTest, ARuleIsShownAsItIsHeld) {
    Hold(4, L"Hall", kLinkSound | kLinkDatabase, kSystemSound, 3600);
    Hold(7, L"Yard", kLinkRecord | kLinkVideoPopUp, kCustomSound, 300, L"yard.wav", 1200);
    // With neither sound nor recording, the stored 600 and 90 are not shown; the two lists read 5
    // and 30 instead.
    Hold(9, L"Quiet", kLinkEMapHint, kCustomSound, 600, L"old.wav", 90);
    Open();
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"1 Hall", L"2 Yard", L"3 Quiet"}));
    const struct {
        int row;
        std::vector<int> checked;
        std::wstring soundSeconds, recordSeconds;
        // Whether the sound controls, and the list of recording seconds, are expected to be
        // enabled.
        bool soundControls, recordSeconds_;
    } cases[] = {
        {0, {IDC_LINKAGE_SOUND, IDC_LINKAGE_DATABASE}, L"3600", L"30", true, false},
        // Without sound its number is not shown: the first entry is.
        {1, {IDC_LINKAGE_RECORD, IDC_LINKAGE_POPUP}, L"5", L"1200", false, true},
        {2, {IDC_LINKAGE_EMAP}, L"5", L"30", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        if (c.row > 0) ClickRow(c.row);  // row 0 is shown from the start
        for (const int box : {IDC_LINKAGE_SOUND, IDC_LINKAGE_RECORD, IDC_LINKAGE_POPUP, IDC_LINKAGE_EMAP,
                              IDC_LINKAGE_DATABASE})
            EXPECT_EQ(Controls().IsChecked(box),
                      std::find(c.checked.begin(), c.checked.end(), box) != c.checked.end())
                << box;
        EXPECT_EQ(Selected(dlg_->m_soundSeconds), c.soundSeconds);
        EXPECT_EQ(Selected(dlg_->m_recordSeconds), c.recordSeconds);
        EXPECT_EQ(Controls().IsEnabled(IDC_LINKAGE_TEST_SOUND), c.soundControls);
        EXPECT_EQ(Controls().IsEnabled(IDC_LINKAGE_SOUND_TYPE), c.soundControls);
        EXPECT_EQ(Controls().IsEnabled(IDC_LINKAGE_RECORD_SECONDS), c.recordSeconds_);
        EXPECT_TRUE(Controls().IsEnabled(IDC_LINKAGE_DELETE));
        // Filling the controls from a rule must not count as an edit.
        EXPECT_FALSE(Controls().IsEnabled(IDC_LINKAGE_SAVE));
    }
    // The keyboard reaches the rows too; a click beside them leaves none current.
    ::SendMessage(Controls().Item(IDC_LINKAGE_LIST), WM_KEYDOWN, VK_UP, 0);
    dlg_.Pump();
    EXPECT_EQ(dlg_->CurrentRow(), 1);
    EXPECT_EQ(Controls().Text(IDC_LINKAGE_NAME), L"Yard");
    ClickRow(-1);
    EXPECT_EQ(dlg_->CurrentRow(), -1);
    EXPECT_FALSE(Controls().IsEnabled(IDC_LINKAGE_DELETE));
}

TEST_F(AlarmLinkageTest, AChosenSoundFileLandsInTheSoundFolder) {
    Hold(1, L"Door", kLinkSound, kCustomSound, 5, L"");
    // This file is later chosen from the very folder it would be copied to, and its content has to
    // come through unharmed.
    folder_.Write("Sound/inside.wav", "the folder's own");
    folder_.Write("elsewhere/Bell.Wav", "bell");
    folder_.Write("elsewhere/bell.mp3", "mp3");
    const std::string longName = std::string(60, 'n') + ".wav";  // 64 characters
    folder_.Write("elsewhere/" + longName, "long");
    Open();
    const struct {
        const char* what;
        std::wstring chosen;
        UINT message;  // 0: taken
        std::wstring name;
    } cases[] = {
        {"any letter case of .wav", L"C:\\elsewhere\\Bell.Wav", 0, L"Bell.Wav"},
        {"a file of the folder, as it is", L"C:\\Sound\\inside.wav", 0, L"inside.wav"},
        {"another type", L"C:\\elsewhere\\bell.mp3", IDS_FILE_TYPE_MISMATCH, L""},
        {"64 characters", L"C:\\elsewhere\\" + std::wstring(longName.begin(), longName.end()),
         IDS_FILE_NAME_TOO_LONG, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before each choice, so a refused file has to leave the edit empty and an earlier
        // name cannot pass for a new one.
        Controls().SetText(IDC_LINKAGE_SOUND_FILE, L"");
        px::ui_testing::ChooserScript choosers;
        choosers.Open({c.chosen});
        px::ui_testing::MessageBoxScript boxes;
        if (c.message) boxes.AnswerString(c.message, IDOK);
        dlg_.Click(IDC_LINKAGE_BROWSE);
        EXPECT_EQ(choosers.Calls().at(0).initialFolder, L"C:\\Sound\\");
        EXPECT_EQ(Controls().Text(IDC_LINKAGE_SOUND_FILE), c.name);
    }
    EXPECT_EQ(ReadFile(folder_.Path() / "Sound" / "Bell.Wav"), "bell");
    EXPECT_EQ(ReadFile(folder_.Path() / "Sound" / "inside.wav"), "the folder's own");
    // A refused type is not copied either; the check comes before the copy.
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "Sound" / "bell.mp3"));
    EXPECT_TRUE(Controls().IsEnabled(IDC_LINKAGE_SAVE)) << "a chosen file is a change";

    // A copy that fails is told and the name not taken.
    std::filesystem::create_directories(folder_.Path() / "Sound" / "Blocked.wav");
    folder_.Write("elsewhere/Blocked.wav", "blocked");
    Controls().SetText(IDC_LINKAGE_SOUND_FILE, L"");
    px::ui_testing::ChooserScript choosers;
    choosers.Open({L"C:\\elsewhere\\Blocked.wav"});
    px::ui_testing::MessageBoxScript boxes;
    boxes.AnswerString(IDS_COPY_FAILED, IDOK);
    dlg_.Click(IDC_LINKAGE_BROWSE);
    EXPECT_EQ(Controls().Text(IDC_LINKAGE_SOUND_FILE), L"");
}

// The test button's sound on a recording output: the custom file's samples, the system's four
// beeps, and nothing for a typed name outside the folder.
class AlarmSoundTest : public AlarmLinkageTest {
protected:
    // Stops a sound still playing before the clock and the backend it uses are destroyed, as this
    // body runs ahead of the members' destructors.
    ~AlarmSoundTest() override { PlaySound(nullptr, 0, 0); }

    px::VirtualClock clock_;
    px::ScopedClock scopedClock_{clock_};
    // The backend runs on the virtual clock, so sound advances only as the test moves time. It is
    // declared before its installer, which is thus undone first.
    px::media::RecordingAudioBackend backend_{&clock_};
    px::media::ScopedAudioBackend installed_{backend_};
};

TEST_F(AlarmSoundTest, TheTestButtonPlaysTheRulesSound) {
    std::string samples;
    // 1600 bytes are 800 samples of 16 bits, 100 ms at 8000 Hz, which is the time advanced below.
    // The changing values make a lost or shifted byte visible.
    for (int i = 0; i < 1600; ++i) samples += static_cast<char>(i * 7 + 1);
    folder_.Write("Sound/door.wav", WaveFile(samples));
    // A playable file outside the sound folder, so silence below comes from the name being refused
    // and not from a missing or broken file.
    folder_.Write("outside.wav", WaveFile(samples));
    Hold(1, L"Door", kLinkSound, kCustomSound, 5, L"door.wav");
    Open();
    dlg_.Click(IDC_LINKAGE_TEST_SOUND);
    const auto played = backend_.WaitForOutput(1);
    ASSERT_TRUE(played);
    // Waits until the player is waiting on the clock; time moved earlier would pass it by.
    clock_.WaitForTimedWaiters(1);
    clock_.Advance(100);
    ASSERT_TRUE(played->WaitForPlayed(samples.size()));
    EXPECT_EQ(played->Bytes(), std::vector<uint8_t>(samples.begin(), samples.end()));

    // Three ways out of the folder: a parent step with either slash, and a drive prefix without
    // any slash.
    for (const wchar_t* typed : {L"..\\outside.wav", L"../outside.wav", L"C:outside.wav"}) {
        SCOPED_TRACE(px::ToUtf8(typed));
        Controls().SetText(IDC_LINKAGE_SOUND_FILE, typed);
        dlg_.Click(IDC_LINKAGE_TEST_SOUND);
        EXPECT_TRUE(played->WaitForClosed()) << "the sound before is stopped";
        // The one output is still that of door.wav; a refused name opens none.
        EXPECT_EQ(backend_.Outputs().size(), 1u);
    }

    // The system sound: 800, 1000, 800 and 1000 Hz for 250 ms each, one after the other.
    Select(IDC_LINKAGE_SOUND_TYPE, L"系统声音");
    // Started before the click, so that time can move even while this thread is busy inside it.
    std::thread clockHand([&] {
        // Output 1 was door.wav, so the four beeps are outputs 2 to 5.
        for (size_t beep = 2; beep <= 5; ++beep) {
            const auto tone = backend_.WaitForOutput(beep);
            // Gives up when a beep does not come, so the join returns and the count of outputs
            // reports the failure.
            if (!tone) return;
            clock_.WaitForTimedWaiters(1);
            clock_.Advance(250);
            tone->WaitForPlayed(24000);  // 250 ms of 48000 Hz
            clock_.WaitForTimedWaiters(1);
            clock_.Advance(110);  // the tail of silence
            // The next beep is awaited only once this one has closed, which keeps the clock in
            // step with the sequence.
            tone->WaitForClosed();
        }
    });
    dlg_.Click(IDC_LINKAGE_TEST_SOUND);
    clockHand.join();
    const auto outputs = backend_.Outputs();
    ASSERT_EQ(outputs.size(), 5u);
    const int expectedHz[] = {800, 1000, 800, 1000};
    for (size_t beep = 0; beep < 4; ++beep) {
        // Skips the output of door.wav at index 0. The 24000 bytes are 12000 samples of 2 bytes, a
        // quarter second at 48000 Hz.
        const std::vector<uint8_t> bytes = outputs[beep + 1]->Bytes();
        ASSERT_EQ(bytes.size(), 24000u) << beep;
        int crossings = 0;
        int16_t previous = 0;
        for (size_t i = 0; i < bytes.size(); i += 2) {
            // Joins the two bytes, low one first; the cast restores the sign that the crossing
            // count depends on.
            const auto sample = static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8);
            if ((previous < 0) != (sample < 0)) ++crossings;
            previous = sample;
        }
        // 800 Hz makes 200 cycles in a quarter second and so 400 crossings, half the frequency;
        // 1000 Hz makes 500. The margin of 2 covers the ends of the tone.
        EXPECT_NEAR(crossings, expectedHz[beep] / 2, 2) << beep;  // two crossings a cycle, 1/4 s
    }
}

// The main window's alarm handling reads the rules under the lock while the editor changes them.
TEST_F(AlarmLinkageTest, ReadersUnderTheLockSeeWholeRules) {
    Open();
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            // Taken anew for each pass and released at its end, so the editor gets its turn
            // between passes.
            CSingleLock lock(&lock_, TRUE);
            for (const auto& [id, rule] : rules_) {
                // A rule put into the map before its id and name were filled in would be caught
                // here.
                EXPECT_EQ(rule->id, id);
                EXPECT_FALSE(rule->Name.IsEmpty());
            }
        }
    });
    Controls().SetCheck(IDC_LINKAGE_RECORD, true);
    for (int round = 0; round < 20; ++round) {
        // An added rule becomes the current one, so Save and Delete below act on it without a
        // click on its row.
        Add(L"R" + std::to_wstring(round));
        Controls().SetText(IDC_LINKAGE_NAME, L"S" + std::to_wstring(round));
        dlg_.Click(IDC_LINKAGE_SAVE);
        Delete(IDOK);
    }
    // Has to be set before the join, as the reader loops until it sees it.
    done = true;
    reader.join();
    // Read without the lock, which is possible because the reader has ended.
    EXPECT_TRUE(rules_.empty());
}

}  // namespace
