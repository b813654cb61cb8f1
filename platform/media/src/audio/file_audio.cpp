/*
 * Records each output into a WAVE file of its own at the pace of a real device. OpenOutput() picks
 * and creates the file, and FileOutput appends every period that the paced device delivers, then
 * completes the header on closing. After the first failed write nothing more is written or
 * counted, but the source is still pulled on time.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "audio_backends.h"
#include "mmsystem.h"
#include "paced_device.h"
#include "wave_file.h"

namespace px::media {
namespace {

// Writes what it plays after a placeholder header, and the header with the final sizes when
// it closes.
class FileOutput final : public AudioDevice {
public:
    FileOutput(Clock& clock, const PcmFormat& format, AudioOutputSource& source, FILE* file,
               std::filesystem::path path)
        : m_format(format), m_file(file), m_path(std::move(path)) {
        Write(WaveHeader(format, 0).data(), kWaveHeaderBytes);
        // Opened after the header is written, because the callback may run on the device's thread
        // at once and appends to the same file. It ignores the supplied count, so the silence that
        // pads an idle source is recorded too.
        m_device = OpenPacedOutput(clock, format, source, [this](const uint8_t* data, size_t, size_t bytes) {
            if (Write(data, bytes)) m_dataBytes += bytes;
        });
    }

    ~FileOutput() override {
        // Ends the device's thread first, as that writes to the file and changes m_dataBytes.
        m_device.reset();
        if (std::fseek(m_file, 0, SEEK_SET) == 0) {
            const auto header =
                WaveHeader(m_format, static_cast<uint32_t>(std::min<uint64_t>(m_dataBytes, UINT32_MAX)));
            Write(header.data(), header.size());
        }
        if (std::fclose(m_file) != 0 && !m_failed) Report();
    }

private:
    bool Write(const uint8_t* data, size_t bytes) {
        if (m_failed) return false;
        if (std::fwrite(data, 1, bytes, m_file) == bytes) return true;
        m_failed = true;
        Report();
        return false;
    }

    void Report() const {
        std::fprintf(stderr, "audio file sink: cannot write %s: %s\n", m_path.c_str(), std::strerror(errno));
    }

    const PcmFormat m_format;
    FILE* const m_file;
    const std::filesystem::path m_path;
    uint64_t m_dataBytes = 0;
    bool m_failed = false;
    std::unique_ptr<AudioDevice> m_device;
};

}  // namespace

FileAudioBackend::FileAudioBackend(std::filesystem::path path, Clock* clock)
    : NullAudioBackend(clock), m_path(std::move(path)) {}

// The first output gets the path itself; for out.wav the second gets out-2.wav in the same
// directory.
std::filesystem::path FileAudioBackend::PathOfOutput(unsigned number) const {
    if (number == 1) return m_path;
    std::filesystem::path path = m_path;
    path.replace_filename(m_path.stem().string() + "-" + std::to_string(number) +
                          m_path.extension().string());
    return path;
}

MMRESULT FileAudioBackend::OpenOutput(UINT, const PcmFormat& format, AudioOutputSource& source,
                                      std::unique_ptr<AudioDevice>& opened) {
    std::filesystem::path path;
    {
        // Held just to take a number, so outputs opened at the same time get different files. A
        // number is used up even if its file cannot be created.
        std::lock_guard lock(m_mutex);
        path = PathOfOutput(++m_outputs);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "audio file sink: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
        return MMSYSERR_ERROR;
    }
    opened = std::make_unique<FileOutput>(BackendClock(), format, source, file, std::move(path));
    return MMSYSERR_NOERROR;
}

}  // namespace px::media
