#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "audio_backends.h"
#include "sdl_audio.h"

namespace px::media {
namespace {

constexpr DWORD kMinSampleRate = 1000;
constexpr DWORD kMaxSampleRate = 192000;

std::atomic<AudioBackend*> g_installed{nullptr};

std::unique_ptr<AudioBackend> chooseProcessBackend() {
    const char* spec = std::getenv("PX_AUDIO");
    if (spec && *spec) {
        if (auto backend = makeAudioBackend(spec)) return backend;
        std::fprintf(
            stderr, "PX_AUDIO=%s: no such audio backend, or it cannot start; sound goes to the null device\n",
            spec);
        return std::make_unique<NullAudioBackend>();
    }
    if (auto sdl = makeAudioBackend("sdl"); sdl && sdl->outputDevices() > 0) return sdl;
    return std::make_unique<NullAudioBackend>();
}

AudioBackend& processBackend() {
    // Kept to the process's end: devices may still be closing while static objects go.
    static AudioBackend* const backend = chooseProcessBackend().release();
    return *backend;
}

}  // namespace

bool PcmFormat::playable() const {
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
           sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate;
}

std::unique_ptr<AudioBackend> makeAudioBackend(std::string_view spec) {
    constexpr std::string_view kFilePrefix = "file:";
    if (spec == "sdl") return SdlAudioBackend::start();
    if (spec == "null") return std::make_unique<NullAudioBackend>();
    if (spec == "none") return std::make_unique<AbsentAudioBackend>();
    if (spec.starts_with(kFilePrefix) && spec.size() > kFilePrefix.size())
        return std::make_unique<FileAudioBackend>(std::filesystem::path(spec.substr(kFilePrefix.size())));
    return nullptr;
}

AudioBackend& audioBackend() {
    AudioBackend* installed = g_installed.load();
    return installed ? *installed : processBackend();
}

ScopedAudioBackend::ScopedAudioBackend(AudioBackend& backend) : m_previous(g_installed.exchange(&backend)) {}

ScopedAudioBackend::~ScopedAudioBackend() { g_installed.store(m_previous); }

}  // namespace px::media
