// File-client exports: opening and closing a record file, and the play control that the host
// uses on file clients (and, for the position, pause and continue, on remote playbacks too).
#include "Pallox.h"
#include "client_session.h"
#include "library_state.h"
#include "library_utils.h"

#include "file_source.h"
#include "shared_audio.h"
#include "volumes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

using pallox::ClientSession;

// Speeds are exponents of two: -4 plays at 1/16 of the normal rate, 0 at the normal rate and 4 at
// 16 times it.
constexpr int kSlowest = -4;
constexpr int kFastest = 4;

ClientSession* Session(NET_CLIENT client) { return ClientSession::From(client); }

// Tells the source that the play control has changed, so callers store their new values first.
// Without a source the values are just kept.
void PlayChanged(ClientSession* client) {
    if (client->source) client->source->PlayChanged();
}

}  // namespace

extern "C" {

// Until the last line the unique_ptr owns the client, so every early return destroys what was
// built so far. On success the handle owns it, until NET_CloseFile.
NET_CLIENT NET_OpenFile(const char* path, uint32_t window, int startSeconds, int format) {
    if (!path || !pallox::Globals().started.load() || !pallox::SharedAudio::Instance().Ready())
        return nullptr;
    const std::optional<std::string> file = pallox::HostPath(path, NET_MAX_FILE_PATH);
    if (!file || file->empty()) return nullptr;
    ClientStartParams params{};
    params.viewOn = 1;
    params.videoWnd = window;
    std::unique_ptr<ClientSession> client(
        new (std::nothrow) ClientSession(pallox::ClientKind::kFile, params, px::CurrentClock()));
    if (!client) return nullptr;
    // Starting values for a file, in place of the defaults meant for device clients; they are set
    // before the source exists.
    client->stream.width.store(1600);
    client->stream.height.store(1200);
    client->stream.frameRate.store(30);
    client->stream.streamRate.store(2048);
    // The start position is an ordinary seek, queued before the thread runs: 90 sets the target to
    // 90 and raises the flag, 0 queues nothing.
    if (startSeconds != 0) {
        client->play.seekTarget.store(static_cast<uint32_t>(startSeconds));
        client->play.seekPending.store(true);
    }
    if (!client->videoConduit.Open(0x400000)) return nullptr;
    client->source =
        std::make_unique<pallox::CAVSource_File>(client->ForSource(), px::NativePath(*file), format);
    // The thread starts only once Open has succeeded.
    if (!client->source->Open() || !client->source->StartThread()) return nullptr;
    return client.release()->Handle();
}

int NET_CloseFile(NET_CLIENT handle) { return NET_ClientStop(handle); }

int NET_ReplayIsEnd(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    return client && client->play.endOfFile.load() ? 1 : 0;
}

int NET_ReplayTotalTime(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    return client ? static_cast<int>(client->play.totalSeconds.load()) : 0;
}

// For a file, position 61 with a total of 60 is reported as 60. A null handle gives 0, the same as
// the very beginning.
int NET_ReplayCurTime(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    if (!client) return 0;
    const uint32_t current = client->play.currentSecond.load();
    // A device's recording has no length that the library knows: its position is not capped.
    return static_cast<int>(client->kind == pallox::ClientKind::kDeviceRecording
                                ? current
                                : std::min(current, client->play.totalSeconds.load()));
}

int NET_ReplaySeek(NET_CLIENT handle, int seconds) {
    ClientSession* client = Session(handle);
    // While the total is 0 there is nothing to limit the target with, so the seek is refused.
    if (!client || client->play.totalSeconds.load() == 0) return 0;
    // A target past the end becomes the end: 500 in a file of 300 seconds gives 300.
    const uint32_t target = std::min(static_cast<uint32_t>(seconds), client->play.totalSeconds.load());
    // Set at once, so NET_ReplayCurTime reports the target before the player gets there.
    client->play.currentSecond.store(target);
    // Raised before seekPending, so a player that sees the seek also sees that it was made while
    // paused.
    if (client->play.playState.load() == pallox::kPaused) client->play.seekWhilePaused.store(true);
    client->play.seekTarget.store(target);
    client->play.seekPending.store(true);  // last: the player reads the target after seeing it
    PlayChanged(client);
    return 1;
}

// Local playback pauses first. For a device's recording the result is then the device's answer,
// and playState stays paused whatever that answer is.
int NET_ReplayPause(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    if (!client) return 0;
    client->play.playState.store(pallox::kPaused);
    PlayChanged(client);
    if (client->kind == pallox::ClientKind::kDeviceRecording && client->source)
        return client->source->SetDevicePaused(true);
    return 1;
}

int NET_ReplayContinue(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    if (!client) return 0;
    // The device is asked first: if it does not resume, playState is left as it was and the source
    // is not told.
    if (client->kind == pallox::ClientKind::kDeviceRecording && client->source &&
        !client->source->SetDevicePaused(false))
        return 0;
    client->play.playState.store(pallox::kPlaying);
    PlayChanged(client);
    return 1;
}

// Turning on with keep 0 enters stepping and shows a frame; with keep set it only asks for another
// frame. Turning off returns to the saved state, so a playback paused before stepping is paused
// again.
int NET_ReplayStepByStep(NET_CLIENT handle, int on, int keep) {
    ClientSession* client = Session(handle);
    if (!client) return 0;
    if (on) {
        if (!keep) {
            // Saved only on entry: saving again at a later step would store kStepping, and turning
            // off could not leave it.
            client->play.savedState.store(client->play.playState.load());
            client->play.playState.store(pallox::kStepping);
        }
        client->play.stepRequest.store(true);
    } else {
        client->play.playState.store(client->play.savedState.load());
    }
    PlayChanged(client);
    return 1;
}

int NET_SetSpeed(NET_CLIENT handle, int speed) {
    ClientSession* client = Session(handle);
    // Out-of-range speeds are refused, not clamped: 5 returns 0 and the old speed stays.
    if (!client || speed < kSlowest || speed > kFastest) return 0;
    client->play.speed.store(speed);
    PlayChanged(client);
    return 1;
}

int NET_GetSpeed(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    return client ? client->play.speed.load() : 0;
}

int NET_SpeedSlow(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    // At -4 the call returns 0 and changes nothing; from 1 it goes to 0, the normal rate.
    if (!client || client->play.speed.load() <= kSlowest) return 0;
    client->play.speed.fetch_sub(1);
    PlayChanged(client);
    return 1;
}

int NET_SpeedNormal(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    if (!client) return 0;
    client->play.speed.store(0);
    PlayChanged(client);
    return 1;
}

int NET_SpeedFast(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    if (!client || client->play.speed.load() >= kFastest) return 0;
    client->play.speed.fetch_add(1);
    PlayChanged(client);
    return 1;
}

}  // extern "C"
