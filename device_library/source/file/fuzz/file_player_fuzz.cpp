// The file player on any bytes as a file (a record file, an AVI of clip export, a legacy record
// file, or a WAV sound test when the bytes say "WAVE" where a WAV file does): open, then play on
// a virtual clock for a bounded number of steps at a few speeds, with a seek and a pause, taking
// the frames out as a display would; the file's sound player plays into a device that stands still.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "Pallox.h"
#include "audio_backends.h"
#include "client_session.h"
#include "display_consumer.h"
#include "file_source.h"
#include "shared_audio.h"

using namespace pallox;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int fd = memfd_create("record", 0);
    if (fd < 0) return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    static px::VirtualClock deviceClock;
    static px::media::NullAudioBackend devices(&deviceClock);
    static px::media::ScopedAudioBackend installed(devices);
    const int format =
        size >= 12 && std::memcmp(data + 8, "WAVE", 4) == 0 ? CAVSource_File::kFormatSoundTest : 0;
    px::VirtualClock clock;
    ClientSession session(ClientKind::kFile, ClientStartParams{}, clock);
    if (!session.videoConduit.Open(0x10000)) return 0;
    session.source =
        std::make_unique<CAVSource_File>(session.ForSource(), "/proc/self/fd/" + std::to_string(fd), format,
                                         [](CIConduit&) { return nullptr; });
    if (!session.source->Open() || !session.source->StartThread()) return 0;
    SharedAudio::Instance().SetAudible(&session);
    static std::vector<uint8_t> frame(0x100000);
    NET_CLIENT handle = session.Handle();
    for (int step = 0; step < 40; ++step) {
        if (step == 8) NET_SetSpeed(handle, 3);
        if (step == 14) NET_ReplaySeek(handle, 1);
        if (step == 18) NET_ReplayPause(handle);
        if (step == 22) NET_ReplayStepByStep(handle, 1, 0);
        if (step == 26) NET_ReplayContinue(handle);
        if (step == 32) NET_SetSpeed(handle, -2);
        clock.WaitForTimedWaiters(1);
        clock.Advance(100);
        while (session.videoConduit.GetFrame(frame.data(), uint32_t(frame.size()), nullptr, nullptr, 0) > 0) {
        }
    }
    if (NET_ReplayCurTime(handle) > NET_ReplayTotalTime(handle)) __builtin_trap();
    session.source->Stop();
    SharedAudio::Instance().SilenceIfAudible(&session);
    return 0;
}
