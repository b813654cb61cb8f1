#include "sound_players.h"

#include <algorithm>
#include <cstring>

#include "buffer_conduit.h"
#include "shared_audio.h"
#include "winsync.h"

namespace pallox {

namespace {

constexpr DWORD kFrameWaitMs = 60;

std::atomic<CSound_Static*> gLivePlayer{nullptr};

// Largest encoded frame a file client's player reads at once, by code; 0 for a code it cannot play.
uint32_t FileBlockSize(uint8_t code) {
    switch (code) {
        case kAudioPcm:
        case kAudioAac: return 2500;
        case kAudioAlaw:
        case kAudioUlaw: return 2560;
        case kAudioG722: return 1280;
        default: return 0;
    }
}

}  // namespace

// ---- file client ----------------------------------------------------------------------------

CAVSound::CAVSound(CIConduit& sound, const StreamDescription& stream, const PlayControl& play)
    : sound_(&sound), stream_(&stream), play_(&play) {}

CAVSound::~CAVSound() { Stop(); }

void CAVSound::Stop() {
    RequestStop();
    // Wakes the thread from its wait for a frame.
    if (sound_) sound_->Abort();
    Wait();
    player_.Close();
}

bool CAVSound::PlayFrame(uint8_t code, const uint8_t* frame, uint32_t length, bool silent) {
    uint32_t decoded = 0;
    if (Decode(code, frame, length, pcm_.data(), static_cast<uint32_t>(pcm_.size()), &decoded) != 0 ||
        decoded == 0)
        return false;
    // Sound plays only at normal speed, but keeps its timing.
    if (silent) std::memset(pcm_.data(), 0, decoded);
    player_.Write(pcm_.data(), decoded);
    return true;
}

void* CAVSound::Thread() {
    ThreadStarted();
    const uint8_t code = stream_->audioCodec.load();
    const uint32_t block = FileBlockSize(code);
    if (block > 0 && Init(code)) {
        frame_.resize(block);
        pcm_.resize(std::max<size_t>(kMaxFrameBytes, 2 * block));
        // The frame flags' rate bits are not a rate in Hz: every code plays at its own rate.
        player_.SetFormat(DefaultRate(code));
        player_.Open(block * 2);
        while (!IsStopRequested()) {
            FrameDescriptor descriptor;
            uint32_t left = 0;
            const uint32_t n = sound_->GetFrame(frame_.data(), block, &left, &descriptor, kFrameWaitMs);
            if (n > 0) PlayFrame(code, frame_.data(), n, play_->speed != 0 || play_->playState != kPlaying);
        }
    }
    sound_->Clear();
    player_.Close();
    return nullptr;
}

// ---- live player ----------------------------------------------------------------------------

CSound_Static::CSound_Static() { wake_ = CreateEvent(nullptr, TRUE, FALSE, nullptr); }

CSound_Static::~CSound_Static() {
    RequestStop();
    if (wake_) SetEvent(wake_);
    Wait();
    player_.Close();
    if (wake_) CloseHandle(wake_);
}

bool CSound_Static::StartUp() {
    if (gLivePlayer.load()) return true;
    if (!SharedAudio::Instance().Ready()) return false;
    auto* player = new (std::nothrow) CSound_Static;
    if (!player || !player->wake_ || player->Start() != 0) {
        delete player;
        return false;
    }
    gLivePlayer.store(player);
    return true;
}

void CSound_Static::ShutDown() {
    delete gLivePlayer.exchange(nullptr);
    SharedAudio::Instance().Conduit().Clear();
}

CSound_Static* CSound_Static::Get() { return gLivePlayer.load(); }

void CSound_Static::Play(const void* client, const StreamDescription& stream) {
    std::lock_guard lock(lock_);
    SharedAudio& audio = SharedAudio::Instance();
    // Also after a stop of this very client, which left no client audible.
    audio.SetAudible(client);
    // The sound queued so far is another client's, in its codec.
    if (current_ != client) audio.Conduit().Clear();
    current_ = client;
    currentStream_ = &stream;
    stopRequest_ = false;
    SetEvent(wake_);
}

void CSound_Static::RequestStopOf(const void* client) {
    std::lock_guard lock(lock_);
    if (current_ == client) stopRequest_ = true;
}

void CSound_Static::Forget(const void* client) {
    std::lock_guard lock(lock_);
    if (current_ != client) return;
    current_ = nullptr;
    currentStream_ = nullptr;
    stopRequest_ = true;
}

bool CSound_Static::IsPlaying(const void* client) {
    std::lock_guard lock(lock_);
    return client && current_ == client && !stopRequest_;
}

void* CSound_Static::Thread() {
    ThreadStarted();
    frame_.resize(kBlockSize);
    pcm_.resize(std::max<size_t>(kMaxFrameBytes, 2 * kBlockSize));
    while (!IsStopRequested()) {
        WaitForSingleObject(wake_, INFINITE);
        if (IsStopRequested()) break;
        PlayWhileWanted();
    }
    player_.Close();
    return nullptr;
}

void CSound_Static::PlayWhileWanted() {
    CIConduit& conduit = SharedAudio::Instance().Conduit();
    while (!IsStopRequested()) {
        FrameDescriptor descriptor;
        uint32_t left = 0;
        const uint32_t n = conduit.GetFrame(frame_.data(), kBlockSize, &left, &descriptor, kFrameWaitMs);
        uint8_t code = 0;
        {
            std::lock_guard lock(lock_);
            if (n == 0) {
                // A stop takes effect once the queued sound has run out; a play request made
                // before the client's first sound goes on waiting for it.
                if (!stopRequest_) continue;
                ResetEvent(wake_);
                break;
            }
            // A frame an earlier audible client queued would play in this client's codec.
            if (currentStream_ && descriptor.flag == SharedAudio::Instance().CurrentTag())
                code = currentStream_->audioCodec.load();
        }
        if (code == 0) continue;  // no client, its codec not known yet, or an earlier client's frame
        if (code != playingCode_) {
            player_.Close();
            playingCode_ = 0xFF;
            if (!Init(code)) continue;
            player_.SetFormat(DefaultRate(code));
            if (!player_.Open(kBlockSize)) continue;
            playingCode_ = code;
        }
        PlayFrame(code, frame_.data(), n, false);
    }
    player_.Close();
    playingCode_ = 0xFF;
}

}  // namespace pallox
