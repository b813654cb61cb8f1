// CAVSource_File: the source of a file client. Opens a record file, an AVI file of clip export
// or a legacy record file (ContainerReader, one per container), and plays it into the client's
// video conduit and its own audio conduit on the client's clock, at 2^speed of real time,
// honouring pause, single steps and seeks, and reporting the end of the file (event 7/0) once
// per arrival there. A file with sound gets its own sound player (CAVSound). With format 6 the
// file is a PCM WAV file instead, and its first samples play in a loop as a sound test.
//
// Pacing and pause are applied here, where the frames come from, so what the display is given
// is already timed: a frame is put when its timestamp falls due relative to the last restart of
// the pace (a seek, a speed change, a resume, or a timestamp that jumps).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "av_source.h"
#include "buffer_conduit.h"
#include "container_reader.h"
#include "winclock.h"

namespace pallox {

class CAVSound;
class DisplayConsumer;

class CAVSource_File final : public CAVSource {
public:
    // How a file is played, from its header (and the format argument of the open).
    enum Version : int {
        kVersionLegacy = 0,
        kVersionAvi = 1,
        kVersionH264 = 2,  // and any video codec other than HEVC and MJPEG
        kVersionHevc = 3,
        kVersionMjpeg = 4,
        kVersionSoundTest = 6,
    };
    // The format argument that makes the file a WAV sound test.
    static constexpr int kFormatSoundTest = 6;
    // The samples the sound test loops: the first 204800 bytes.
    static constexpr size_t kSoundTestBytes = 204800;
    // At speed 0 the player waits while the display has more than this many frames queued.
    static constexpr uint32_t kQueuedFramesLimit = 5;
    // The prefix in front of each audio frame of a record file (the device's), removed once:
    // here, or for AAC by the sound decoder, which takes the device's frames whole.
    static constexpr uint32_t kAudioPrefixSize = 4;
    static constexpr uint32_t kAudioConduitSize = 0x10000;
    static constexpr DWORD kRetryMs = 10;
    static constexpr DWORD kEndWaitMs = 100;
    // Timestamps further apart than this restart the pace instead of being waited for.
    static constexpr uint32_t kMaxTimestampGapMs = 10000;

    using DisplayFactory = std::function<std::unique_ptr<DisplayConsumer>(CIConduit&)>;

    // format: the format argument of NET_OpenFile. display: the consumer of the video conduit
    // (the client's display unless given).
    CAVSource_File(const SourceClient& client, std::string nativePath, int format,
                   DisplayFactory display = {});
    ~CAVSource_File() override;

    // Reads the header and the index; sets the client's stream description, total seconds and
    // base timestamp; starts the display, and the sound player when the file has sound. False for
    // an unreadable file, one of no known kind, or one without a key frame. A sound test reads
    // the WAV header and its samples (false when it has none), without a display.
    bool Open() override;
    // Ends the player, the display and the sound player, then sends the stop notice (event 1/3).
    void Stop() override;
    int SetDevicePaused(bool) override { return 1; }
    void PlayChanged() override;
    int P2PMode() const override { return 1; }

    int Version() const { return version_; }
    // The file's own sound on its way to the sound player.
    CIConduit& SoundConduit() { return soundConduit_; }

private:
    void* Thread() override;
    void Run();
    bool OpenSoundTest();
    // Plays the sound test until the stop.
    void PlaySoundTest();
    // Creates and starts the sound player of the client's audio codec.
    bool StartSound();

    // Waits on the client's clock until deadline, a poke or the stop.
    void WaitUntil(uint64_t deadline);
    bool Stopped() const { return IsStopRequested(); }
    void ApplySeek();
    // Waits until a read video frame is due: held while paused or between steps, paced at
    // 2^speed otherwise. False when a seek or the stop came first.
    bool WaitForTurn(uint32_t timestamp);
    void PlayAudio(const ContainerReader::Frame& frame, const std::vector<uint8_t>& data);
    void PlayVideo(const ContainerReader::Frame& frame, const std::vector<uint8_t>& data);
    void RestartPace(uint32_t timestamp);

    std::string path_;
    const int format_;
    DisplayFactory displayFactory_;
    std::unique_ptr<DisplayConsumer> display_;
    std::unique_ptr<ContainerReader> reader_;
    // Declared before the player, which plays it.
    CBufferConduit soundConduit_;
    std::unique_ptr<CAVSound> sound_;
    int version_ = kVersionH264;
    // The sound test's format (from the WAV header) and the samples it loops.
    uint16_t soundTestChannels_ = 0;
    uint32_t soundTestRate_ = 0;
    uint16_t soundTestBits_ = 0;
    std::vector<uint8_t> soundTest_;

    px::WaiterSlot waiter_;
    // The pace: the frame with paceTimestamp_ was due at paceStart_ on the clock, at paceSpeed_.
    uint64_t paceStart_ = 0;
    uint32_t paceTimestamp_ = 0;
    int paceSpeed_ = 0;
    bool paceRunning_ = false;
    uint32_t lastVideoTimestamp_ = 0;
    bool haveVideoTimestamp_ = false;
    bool showOneWhilePaused_ = false;
};

}  // namespace pallox
