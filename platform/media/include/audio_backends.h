// The audio backends that need no sound hardware: an ideal device paced on a clock (null),
// the same writing WAV files (file) or keeping what it plays in memory with captures fed from
// given samples (recording), and a machine without sound devices (absent). The SDL backend is
// made by MakeAudioBackend("sdl").
//
// Paced devices behave like real hardware: every 10 ms of the clock an output pulls the
// bytes that its format plays in 10 ms and a capture pushes as many, so everything above
// runs with real timing, and on virtual time when the clock is a px::VirtualClock. The clock
// is the one given, else px::CurrentClock() at the moment a device opens.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <vector>

#include "audio_device.h"
#include "winclock.h"

namespace px::media {

class NullAudioBackend : public AudioBackend {
public:
    explicit NullAudioBackend(Clock* clock = nullptr) : m_clock(clock) {}
    UINT OutputDevices() const override { return 1; }
    UINT CaptureDevices() const override { return 1; }
    MMRESULT OpenOutput(UINT device, const PcmFormat& format, AudioOutputSource& source,
                        std::unique_ptr<AudioDevice>& opened) override;
    MMRESULT OpenCapture(UINT device, const PcmFormat& format, AudioCaptureSink& sink,
                         std::unique_ptr<AudioDevice>& opened) override;

protected:
    Clock& BackendClock() const { return m_clock ? *m_clock : px::CurrentClock(); }

private:
    Clock* m_clock;
};

// Each output writes a WAV file, silence included: the first at `path`, the next ones beside
// it with "-2", "-3", ... before the extension. Captures record silence.
class FileAudioBackend final : public NullAudioBackend {
public:
    explicit FileAudioBackend(std::filesystem::path path, Clock* clock = nullptr);
    MMRESULT OpenOutput(UINT device, const PcmFormat& format, AudioOutputSource& source,
                        std::unique_ptr<AudioDevice>& opened) override;

private:
    std::filesystem::path PathOfOutput(unsigned number) const;

    const std::filesystem::path m_path;
    std::mutex m_mutex;
    unsigned m_outputs = 0;
};

// What one output device played.
class Recording {
public:
    explicit Recording(const PcmFormat& format) : format(format) {}

    const PcmFormat format;

    // The bytes the source supplied, in order.
    std::vector<uint8_t> Bytes() const;
    // Everything played: supplied bytes plus silence where the source had nothing.
    size_t PlayedBytes() const;
    bool Closed() const;
    // Blocks until PlayedBytes() reaches `bytes` (the device runs on its own thread); false
    // when the time-out, measured on real time, passes first.
    bool WaitForPlayed(size_t bytes, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool WaitForClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Called by the device.
    void Append(const uint8_t* data, size_t supplied, size_t played);
    void Close();

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<uint8_t> m_bytes;
    size_t m_played = 0;
    bool m_closed = false;
};

class RecordingAudioBackend final : public NullAudioBackend {
public:
    explicit RecordingAudioBackend(Clock* clock = nullptr) : NullAudioBackend(clock) {}
    MMRESULT OpenOutput(UINT device, const PcmFormat& format, AudioOutputSource& source,
                        std::unique_ptr<AudioDevice>& opened) override;
    MMRESULT OpenCapture(UINT device, const PcmFormat& format, AudioCaptureSink& sink,
                         std::unique_ptr<AudioDevice>& opened) override;

    // Every output opened so far, oldest first.
    std::vector<std::shared_ptr<const Recording>> Outputs() const;
    // Blocks until `count` outputs have been opened; the newest then, or null on time-out.
    std::shared_ptr<const Recording> WaitForOutput(
        size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Bytes that capture devices deliver next, in order; silence once they are used up.
    void FeedCapture(const uint8_t* data, size_t bytes);
    // Blocks until the capture devices have delivered all but `left` of the fed bytes to
    // their sinks; false when the time-out, measured on real time, passes first.
    bool WaitForCaptureFeed(size_t left, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    // Fills `data` from the fed bytes, silence for the rest; returns the fed bytes used.
    size_t TakeCapture(uint8_t* data, size_t bytes, uint8_t silence);
    void CaptureDelivered(size_t fedBytes);

    mutable std::condition_variable m_captureChanged;
    size_t m_captureUndelivered = 0;  // fed bytes not yet in a sink
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_outputOpened;
    std::vector<std::shared_ptr<Recording>> m_outputs;
    std::deque<uint8_t> m_captureFeed;
};

// No output and no capture device.
class AbsentAudioBackend final : public AudioBackend {
public:
    UINT OutputDevices() const override { return 0; }
    UINT CaptureDevices() const override { return 0; }
    MMRESULT OpenOutput(UINT, const PcmFormat&, AudioOutputSource&, std::unique_ptr<AudioDevice>&) override;
    MMRESULT OpenCapture(UINT, const PcmFormat&, AudioCaptureSink&, std::unique_ptr<AudioDevice>&) override;
};

}  // namespace px::media
