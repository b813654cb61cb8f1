// talk: a WAV file spoken to a device's loudspeaker. The file is the microphone: its samples
// feed the capture device of a recording audio backend installed for this process.
#include "cli.h"
#include "live_client.h"

#include "Pallox.h"
#include "audio_backends.h"
#include "audio_device.h"
#include "wave_file.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace cli {
namespace {

// After the file's last sample: time for the last blocks to be sent.
constexpr auto kTail = std::chrono::milliseconds(200);

int Talk(std::span<char*> args) {
    if (args.size() != 4) return Fail("talk needs UID USER PASSWORD WAVFILE");
    std::ifstream in(args[3], std::ios::binary);
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), {}};
    const auto wave = px::media::ParseWave(image.data(), image.size());
    if (!wave || wave->format.sampleRate != 8000 || wave->format.channels != 1 ||
        wave->format.bitsPerSample != 16)
        return Fail(std::string(args[3]) + " is not an 8000 Hz mono 16-bit PCM WAV file");

    px::media::RecordingAudioBackend microphone;
    px::media::ScopedAudioBackend installed(microphone);
    microphone.FeedCapture(wave->samples, wave->bytes);

    const ClientStartParams params = LiveClientParams(args[0], args[1], args[2], 0);
    NET_CLIENT client = NET_ClientStart(&params);
    if (!client) return Fail("the client could not be started");
    if (!NET_ClientStartTalk(client)) {
        NET_ClientStop(client);
        return Fail("the device did not take the talk");
    }
    std::printf("talking\n");
    std::fflush(stdout);
    const auto length = std::chrono::milliseconds(wave->bytes / 16);
    const bool spoken = microphone.WaitForCaptureFeed(0, length + std::chrono::seconds(10));
    std::this_thread::sleep_for(kTail);
    NET_ClientStopTalk(client);
    NET_ClientStop(client);
    if (!spoken) return Fail("the microphone did not deliver the whole file");
    std::printf("talk ended after %zu bytes of sound\n", wave->bytes);
    return 0;
}

}  // namespace

std::vector<Subcommand> TalkSubcommands() { return {{"talk", "UID USER PASSWORD WAVFILE", Talk}}; }

}  // namespace cli
