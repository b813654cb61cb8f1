// The sound players. CSound_Static is the process's one live player: it plays the shared audio
// conduit, which only the audible client's receivers feed, decoding with that client's codec.
// CAVSound plays one file client's own audio conduit; the file source creates it when the file
// has sound, starts it with the playback and stops it before the client goes. Clients are known
// by their handle, as the shared sound path knows them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "audio_decoder.h"
#include "jthread.h"
#include "play_control.h"
#include "stream_description.h"
#include "wave_out_player.h"
#include "wintypes.h"

namespace pallox {

class CIConduit;

class CAVSound : public JThread, protected CAudioDec {
public:
    // Plays the frames of `sound` in the stream's sound codec; silence while the speed is not 0 or
    // the playback does not play (paused, stepping).
    CAVSound(CIConduit& sound, const StreamDescription& stream, const PlayControl& play);
    ~CAVSound() override;
    // Stop flag, wait for the thread, close the output.
    void Stop();

protected:
    CAVSound() = default;
    // Decodes one frame of code and queues it; false when it gave no sound.
    bool PlayFrame(uint8_t code, const uint8_t* frame, uint32_t length, bool silent);

    WaveOutPlayer player_;
    std::vector<uint8_t> frame_;
    std::vector<uint8_t> pcm_ = std::vector<uint8_t>(kMaxFrameBytes);

private:
    void* Thread() override;

    CIConduit* sound_ = nullptr;
    const StreamDescription* stream_ = nullptr;
    const PlayControl* play_ = nullptr;
};

class CSound_Static final : public CAVSound {
public:
    static constexpr uint32_t kBlockSize = 3096;

    // NET_Startup: creates and starts the one player; false when it cannot.
    static bool StartUp();
    // NET_Cleanup: stops the player and frees it, so that a later start makes a new one.
    static void ShutDown();
    // The running player, or null.
    static CSound_Static* Get();

    // The player now plays client, whose stream tells the codec (a play request before the
    // client's first sound waits for it).
    void Play(const void* client, const StreamDescription& stream);
    // When client is the one playing: the player stops once the queued sound has run out.
    void RequestStopOf(const void* client);
    // Called before client is freed: the player lets go of it.
    void Forget(const void* client);
    bool IsPlaying(const void* client);

    ~CSound_Static() override;

private:
    CSound_Static();
    void* Thread() override;
    // Plays until the queued sound runs out after a stop request or the thread is stopped.
    void PlayWhileWanted();

    HANDLE wake_ = 0;  // manual reset
    std::mutex lock_;
    const void* current_ = nullptr;                     // under lock_
    const StreamDescription* currentStream_ = nullptr;  // under lock_
    bool stopRequest_ = true;                           // under lock_
    uint8_t playingCode_ = 0xFF;
};

}  // namespace pallox
