/*
 * Decides which audio backend the process's sound goes to. A backend installed by
 * ScopedAudioBackend wins; without one, the first call of CurrentAudioBackend() makes a backend
 * for the rest of the process, from PX_AUDIO or else from SDL if it has an output device, with the
 * null backend as the last resort. Scopes nest by remembering their predecessor, so they must end
 * in the reverse order of their making.
 */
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

// A PX_AUDIO that names a backend which cannot be made leads to the null backend, not to SDL; an
// empty value counts as unset.
std::unique_ptr<AudioBackend> ChooseProcessBackend() {
    const char* name = std::getenv("PX_AUDIO");
    if (name && *name) {
        if (auto backend = MakeAudioBackend(name)) return backend;
        std::fprintf(
            stderr, "PX_AUDIO=%s: no such audio backend, or it cannot start; sound goes to the null device\n",
            name);
        return std::make_unique<NullAudioBackend>();
    }
    if (auto sdl = MakeAudioBackend("sdl"); sdl && sdl->OutputDevices() > 0) return sdl;
    return std::make_unique<NullAudioBackend>();
}

AudioBackend& ProcessBackend() {
    // Kept to the process's end: devices may still be closing while static objects go.
    static AudioBackend* const backend = ChooseProcessBackend().release();
    return *backend;
}

}  // namespace

bool PcmFormat::Playable() const {
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
           sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate;
}

std::unique_ptr<AudioBackend> MakeAudioBackend(std::string_view name) {
    constexpr std::string_view kFilePrefix = "file:";
    if (name == "sdl") return SdlAudioBackend::Start();
    if (name == "null") return std::make_unique<NullAudioBackend>();
    if (name == "none") return std::make_unique<AbsentAudioBackend>();
    // "file:out.wav" gives the path out.wav, while a bare "file:" falls through to nullptr.
    if (name.starts_with(kFilePrefix) && name.size() > kFilePrefix.size())
        return std::make_unique<FileAudioBackend>(std::filesystem::path(name.substr(kFilePrefix.size())));
    return nullptr;
}

AudioBackend& CurrentAudioBackend() {
    AudioBackend* installed = g_installed.load();
    return installed ? *installed : ProcessBackend();
}

ScopedAudioBackend::ScopedAudioBackend(AudioBackend& backend) : m_previous(g_installed.exchange(&backend)) {}

ScopedAudioBackend::~ScopedAudioBackend() { g_installed.store(m_previous); }

}  // namespace px::media
