// The modeless error box (each message replaces the last, made anew when its window is gone,
// always above the other windows) and the alarm sound file (refused unless a whole RIFF WAVE
// image of at most 32 MB).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "audio_device.h"
#include "error_msg_box_dlg.h"
#include "ostrel_resource.h"
#include "shell_fixture.h"
#include "wave_sound.h"

namespace {

using ErrorBoxTest = shell::test::ShellTest;

// One box object is used throughout, so the test covers first creation, replacing the text of a
// live window, and creation after DestroyWindow.
TEST_F(ErrorBoxTest, EachMessageShowsAtOnceAndTheBoxIsMadeAnewWhenGone) {
    CErrorMsgBox box;
    for (const wchar_t* text : {L"camera 1 does not answer", L"disk D: is full"}) {
        box.ShowMessage(text);
        ASSERT_TRUE(::IsWindow(box.m_hWnd));
        EXPECT_TRUE(box.IsWindowVisible());
        EXPECT_TRUE(box.GetExStyle() & WS_EX_TOPMOST);
        CString shown;
        box.GetDlgItemText(IDC_ERROR_TEXT, shown);
        EXPECT_EQ(shown, CString(text));
    }
    // Sent as the button would send it; the box is modeless, so no modal loop has to end.
    box.SendMessage(WM_COMMAND, IDOK);
    EXPECT_FALSE(box.IsWindowVisible()) << "OK only hides it";
    box.DestroyWindow();
    box.ShowMessage(L"again");
    ASSERT_TRUE(::IsWindow(box.m_hWnd));
    EXPECT_TRUE(box.IsWindowVisible());
    EXPECT_TRUE(box.GetExStyle() & WS_EX_TOPMOST);
    box.DestroyWindow();
}

// A RIFF WAVE image of 8 kHz mono 16-bit PCM with `samples` samples; `declaredData` overrides the
// data chunk's size.
std::string WaveFile(uint32_t samples, int64_t declaredData = -1) {
    // Writes the low bytes first, as RIFF wants them: put(8000, 4) gives 40 1F 00 00 in
    // hexadecimal.
    std::string file;
    const auto put = [&file](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) file += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const uint32_t data = samples * 2;
    file += "RIFF";
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk, 8 for the
    // data header, then the samples. 100 samples give 236.
    put(36 + data, 4);
    file += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(8000, 4);
    // Bytes per second: 8000 samples of 2 bytes each.
    put(16000, 4);
    put(2, 2);
    put(16, 2);
    file += "data";
    put(declaredData < 0 ? data : static_cast<uint32_t>(declaredData), 4);
    file.append(data, '\x10');
    return file;
}

// Runs the sounds against the "null" audio backend, so playing needs no sound device.
class WaveSoundTest : public shell::test::ShellTest {
protected:
    // Declared before installed_, so the backend exists when it is installed and is destroyed
    // after the installation ends.
    std::unique_ptr<px::media::AudioBackend> silent_ = px::media::MakeAudioBackend("null");
    px::media::ScopedAudioBackend installed_{*silent_};
};

TEST_F(WaveSoundTest, OnlyAWholeWaveImageWithinTheLimitIsTaken) {
    std::string riffButNotWave = WaveFile(100);
    // Offset 8 holds the form type, after "RIFF" and the size; four characters replace four, so
    // nothing else shifts.
    riffButNotWave.replace(8, 4, "AVI ");
    // A whole image is 44 header bytes plus the samples. The truncated one keeps 2956 of its 8000
    // data bytes, the next ends inside the format chunk, and the last has kMaxFileBytes of
    // samples, so its header takes it over the limit.
    const struct {
        const char* name;
        std::string file;
        bool taken;
    } cases[] = {
        {"a short sound", WaveFile(4000), true},
        {"truncated", WaveFile(4000).substr(0, 3000), false},
        {"shorter than its header", WaveFile(10).substr(0, 20), false},
        {"not RIFF", "MThd this is a MIDI file, not a wave", false},
        {"RIFF but not WAVE", riffButNotWave, false},
        {"above 32 MB", WaveFile(static_cast<uint32_t>(CWaveSound::kMaxFileBytes / 2)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder_.Write("alarm.wav", c.file);
        CWaveSound sound;
        EXPECT_EQ(sound.LoadFile(CString((folder_.Path() / "alarm.wav").wstring().c_str())) != FALSE,
                  c.taken);
        EXPECT_EQ(sound.IsLoaded() != FALSE, c.taken);
        EXPECT_EQ(sound.Play() != FALSE, c.taken) << "nothing is played for a refused file";
        sound.Stop();
        EXPECT_FALSE(sound.IsLoaded());
    }
    // A sound that never loaded must refuse to play as well.
    CWaveSound missing;
    EXPECT_FALSE(missing.LoadFile(L"C:\\no\\such.wav"));
    EXPECT_FALSE(missing.Play());
}

}  // namespace
