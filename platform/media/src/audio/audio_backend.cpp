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
    const char* name = std::getenv("PX_AUDIO");
    if (name && *name) {
        if (auto backend = makeAudioBackend(name)) return backend;
        std::fprintf(
            stderr, "PX_AUDIO=%s: no such audio backend, or it cannot start; sound goes to the null device\n",
            name);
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

std::unique_ptr<AudioBackend> makeAudioBackend(std::string_view name) {
    constexpr std::string_view kFilePrefix = "file:";
    if (name == "sdl") return SdlAudioBackend::start();
    if (name == "null") return std::make_unique<NullAudioBackend>();
    if (name == "none") return std::make_unique<AbsentAudioBackend>();
    if (name.starts_with(kFilePrefix) && name.size() > kFilePrefix.size())
        return std::make_unique<FileAudioBackend>(std::filesystem::path(name.substr(kFilePrefix.size())));
    return nullptr;
}

AudioBackend& audioBackend() {
    AudioBackend* installed = g_installed.load();
    return installed ? *installed : processBackend();
}

ScopedAudioBackend::ScopedAudioBackend(AudioBackend& backend) : m_previous(g_installed.exchange(&backend)) {}

ScopedAudioBackend::~ScopedAudioBackend() { g_installed.store(m_previous); }

}  // namespace px::media
