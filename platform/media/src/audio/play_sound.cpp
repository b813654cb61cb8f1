// PlaySound and Beep: sounds played once from start to end, each on an output device of its
// own that is closed when the sound has played.
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <numbers>
#include <vector>

#include "jthread.h"
#include "mmsystem.h"
#include "wave_file.h"

namespace px::media {
namespace {

// Silence played after the end before the device closes, so that what the device and the
// sound server still hold is heard: 100 ms.
constexpr DWORD kTailDivisor = 10;

constexpr DWORD kBeepRate = 48000;
constexpr DWORD kBeepMinFrequency = 37;
constexpr DWORD kBeepMaxFrequency = 32767;
constexpr double kBeepAmplitude = 8000.0;

// One sound: pulls its bytes from `produce` until that gives fewer than asked, plays the tail
// of silence, then its thread closes the device. Stop() ends it at once.
class Playback final : private JThread, private AudioOutputSource {
public:
    using Produce = std::function<size_t(uint8_t* data, size_t bytes)>;

    Playback(const PcmFormat& format, Produce produce)
        : m_tailBytes(format.BytesPerSecond() / kTailDivisor), m_produce(std::move(produce)) {}

    ~Playback() override {
        Stop();
        Wait();
        m_device.reset();  // open still when the thread could not start
    }

    MMRESULT Start(const PcmFormat& format) {
        AudioBackend& backend = CurrentAudioBackend();
        if (backend.OutputDevices() == 0) return MMSYSERR_BADDEVICEID;
        if (const MMRESULT status = backend.OpenOutput(AudioBackend::kDefaultDevice, format, *this, m_device);
            status != MMSYSERR_NOERROR)
            return status;
        JThread::Start();
        return MMSYSERR_NOERROR;
    }

    void Stop() {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

    // Returns when the sound has played or was stopped, and its device is closed.
    void WaitUntilPlayed() { Wait(); }

private:
    void* Thread() override {
        ThreadStarted();
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stopped || m_silenceAfterEnd >= m_tailBytes; });
        }
        m_device.reset();
        return nullptr;
    }

    size_t Pull(uint8_t* data, size_t bytes) override {
        std::lock_guard lock(m_mutex);
        if (m_stopped) return 0;
        if (m_ended) {
            m_silenceAfterEnd += bytes;
            m_changed.notify_all();
            return 0;
        }
        const size_t supplied = m_produce(data, bytes);
        m_ended = supplied < bytes;
        return supplied;
    }

    const size_t m_tailBytes;
    const Produce m_produce;
    std::unique_ptr<AudioDevice> m_device;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopped = false;
    bool m_ended = false;
    size_t m_silenceAfterEnd = 0;
};

// The one sound of PlaySound.
class SoundChannel {
public:
    BOOL Play(const uint8_t* image, size_t bytes, DWORD flags) {
        std::unique_lock lock(m_mutex);
        StopLocked();
        const auto wave = ParseWave(image, bytes);
        if (!wave) return FALSE;
        auto samples = std::make_shared<std::vector<uint8_t>>(wave->samples, wave->samples + wave->bytes);
        auto playback = std::make_shared<Playback>(
            wave->format, [samples, at = size_t{0}](uint8_t* data, size_t wanted) mutable {
                const size_t taken = std::min(wanted, samples->size() - at);
                std::memcpy(data, samples->data() + at, taken);
                at += taken;
                return taken;
            });
        if (playback->Start(wave->format) != MMSYSERR_NOERROR) return FALSE;
        m_current = playback;
        if (!(flags & SND_ASYNC)) {
            lock.unlock();  // another thread's PlaySound may still stop it
            playback->WaitUntilPlayed();
        }
        return TRUE;
    }

    void Stop() {
        std::lock_guard lock(m_mutex);
        StopLocked();
    }

private:
    void StopLocked() {
        if (m_current) m_current->Stop();
        m_current.reset();
    }

    std::mutex m_mutex;
    std::shared_ptr<Playback> m_current;
};

SoundChannel& SharedSoundChannel() {
    static SoundChannel channel;
    return channel;
}

}  // namespace

BOOL PlaySoundImage(const void* image, size_t bytes, DWORD fdwSound) {
    constexpr DWORD kSupported = SND_ASYNC | SND_NODEFAULT | SND_MEMORY;
    if ((fdwSound & ~kSupported) != 0 || !(fdwSound & SND_MEMORY)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    return SharedSoundChannel().Play(static_cast<const uint8_t*>(image), image ? bytes : 0, fdwSound);
}

}  // namespace px::media

BOOL PlaySoundW(LPCWSTR pszSound, HMODULE, DWORD fdwSound) {
    if (!pszSound) {
        px::media::SharedSoundChannel().Stop();
        return TRUE;
    }
    const auto* image = reinterpret_cast<const uint8_t*>(pszSound);
    const size_t declared = (fdwSound & SND_MEMORY) ? px::media::DeclaredWaveSize(image) : 0;
    return px::media::PlaySoundImage(image, declared, fdwSound);
}

BOOL PlaySound(LPCWSTR pszSound, HMODULE hmod, DWORD fdwSound) {
    return PlaySoundW(pszSound, hmod, fdwSound);
}

BOOL Beep(DWORD dwFreq, DWORD dwDuration) {
    if (dwFreq < px::media::kBeepMinFrequency || dwFreq > px::media::kBeepMaxFrequency) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const px::media::PcmFormat format{1, px::media::kBeepRate, 16};
    const uint64_t frames = uint64_t{dwDuration} * px::media::kBeepRate / 1000;
    const double step = 2.0 * std::numbers::pi * dwFreq / px::media::kBeepRate;
    px::media::Playback tone(
        format, [frames, step, frame = uint64_t{0}](uint8_t* data, size_t bytes) mutable {
            size_t written = 0;
            for (; written + 2 <= bytes && frame < frames; written += 2, ++frame) {
                const auto sample =
                    static_cast<int16_t>(std::lround(px::media::kBeepAmplitude * std::sin(step * frame)));
                data[written] = static_cast<uint8_t>(sample);
                data[written + 1] = static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8);
            }
            return written;
        });
    if (tone.Start(format) != MMSYSERR_NOERROR) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    tone.WaitUntilPlayed();
    return TRUE;
}
