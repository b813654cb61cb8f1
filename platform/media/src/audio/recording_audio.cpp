/*
 * Stands in for sound hardware by keeping what outputs play in memory and by feeding captures from
 * a byte queue. Each opened output gets its own Recording, which the paced device's callback
 * appends to while other threads read it or wait on it. Captures all draw on one feed held by the
 * backend, padded with silence when it runs short. A Recording and the backend each guard their
 * state with their own mutex, and condition variables wake the waiting calls when that state
 * changes.
 */
#include <algorithm>

#include "audio_backends.h"
#include "mmsystem.h"
#include "paced_device.h"

namespace px::media {

std::vector<uint8_t> Recording::Bytes() const {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

size_t Recording::PlayedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_played;
}

bool Recording::Closed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

// The count is cumulative, so the wait returns true at once if the total was reached earlier, and
// false if the timeout passes first.
bool Recording::WaitForPlayed(size_t bytes, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_played >= bytes; });
}

bool Recording::WaitForClosed(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_closed; });
}

// The two sizes may differ: supplied 300 and played 400 stores 300 bytes but moves the played
// count by 400, so PlayedBytes can exceed the size of Bytes.
void Recording::Append(const uint8_t* data, size_t supplied, size_t played) {
    std::lock_guard lock(m_mutex);
    m_bytes.insert(m_bytes.end(), data, data + supplied);
    m_played += played;
    m_changed.notify_all();
}

void Recording::Close() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
}

namespace {

// Marks its recording closed once the device has made its last pull.
class RecordingOutput final : public AudioDevice {
public:
    RecordingOutput(Clock& clock, const PcmFormat& format, AudioOutputSource& source,
                    std::shared_ptr<Recording> recording)
        : m_recording(std::move(recording)),
          m_device(OpenPacedOutput(
              clock, format, source,
              [recording = m_recording.get()](const uint8_t* data, size_t supplied, size_t bytes) {
                  recording->Append(data, supplied, bytes);
              })) {}
    ~RecordingOutput() override {
        // The device goes first so that no append can follow the close; a thread woken by
        // WaitForClosed then sees the complete bytes.
        m_device.reset();
        m_recording->Close();
    }

private:
    // Declared before m_device because the device's callback is built from this pointer and uses
    // it without owning it.
    std::shared_ptr<Recording> m_recording;
    std::unique_ptr<AudioDevice> m_device;
};

}  // namespace

MMRESULT RecordingAudioBackend::OpenOutput(UINT, const PcmFormat& format, AudioOutputSource& source,
                                           std::unique_ptr<AudioDevice>& opened) {
    auto recording = std::make_shared<Recording>(format);
    opened = std::make_unique<RecordingOutput>(BackendClock(), format, source, recording);
    std::lock_guard lock(m_mutex);
    // The backend shares ownership, so a recording stays readable after its device is closed.
    m_outputs.push_back(std::move(recording));
    m_outputOpened.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT RecordingAudioBackend::OpenCapture(UINT, const PcmFormat& format, AudioCaptureSink& sink,
                                            std::unique_ptr<AudioDevice>& opened) {
    opened = std::make_unique<PacedDevice>(
        BackendClock(), format,
        [this, &sink, silence = format.Silence(), buffer = std::vector<uint8_t>()](size_t bytes) mutable {
            buffer.resize(bytes);
            const size_t fed = TakeCapture(buffer.data(), bytes, silence);
            sink.Push(buffer.data(), bytes);
            // Counted only after Push returns, so WaitForCaptureFeed(0) means the sink has had
            // every fed byte, not just that the feed was emptied.
            CaptureDelivered(fed);
        });
    return MMSYSERR_NOERROR;
}

std::vector<std::shared_ptr<const Recording>> RecordingAudioBackend::Outputs() const {
    std::lock_guard lock(m_mutex);
    return {m_outputs.begin(), m_outputs.end()};
}

std::shared_ptr<const Recording> RecordingAudioBackend::WaitForOutput(
    size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    if (!m_outputOpened.wait_for(lock, timeout, [&] { return m_outputs.size() >= count; })) return nullptr;
    // This is the newest output, not the one numbered count: waiting for 2 when 3 are open returns
    // the third.
    return m_outputs.back();
}

void RecordingAudioBackend::FeedCapture(const uint8_t* data, size_t bytes) {
    std::lock_guard lock(m_mutex);
    m_captureFeed.insert(m_captureFeed.end(), data, data + bytes);
    m_captureUndelivered += bytes;
}

bool RecordingAudioBackend::WaitForCaptureFeed(size_t left, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_captureChanged.wait_for(lock, timeout, [&] { return m_captureUndelivered <= left; });
}

void RecordingAudioBackend::CaptureDelivered(size_t fedBytes) {
    std::lock_guard lock(m_mutex);
    // Silence is not counted, so the total falls by exactly what FeedCapture added.
    m_captureUndelivered -= fedBytes;
    m_captureChanged.notify_all();
}

size_t RecordingAudioBackend::TakeCapture(uint8_t* data, size_t bytes, uint8_t silence) {
    std::lock_guard lock(m_mutex);
    // With 30 bytes queued and 100 asked for, 30 are copied, 70 are filled with silence and 30 is
    // returned.
    const size_t fed = std::min(bytes, m_captureFeed.size());
    std::copy_n(m_captureFeed.begin(), fed, data);
    m_captureFeed.erase(m_captureFeed.begin(), m_captureFeed.begin() + static_cast<std::ptrdiff_t>(fed));
    std::fill(data + fed, data + bytes, silence);
    return fed;
}

}  // namespace px::media
