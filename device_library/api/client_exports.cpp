// Client exports: live and remote-playback clients, their state, recording and the remote
// pause, the picture, live sound, talk and clip export (file clients: file_exports.cpp).
#include "Pallox.h"
#include "client_session.h"
#include "library_state.h"
#include "library_utils.h"

#include "av_display.h"
#include "av_source.h"
#include "clip_export.h"
#include "shared_audio.h"
#include "sound_players.h"
#include "talk.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

using pallox::ClientSession;

// Creates and starts a P2P client; NULL (everything freed, no event) when anything fails.
NET_CLIENT StartP2PClient(const ClientStartParams* params, bool remotePlayback, const char* startTime,
                          int speed) {
    // The checks up to the allocation need no cleanup. After it, the unique_ptr frees the client
    // on each early return.
    if (!params || !pallox::Globals().started.load()) return nullptr;
    if (params->kind != 1 || params->deviceType != 5) return nullptr;
    if (!pallox::SharedAudio::Instance().Ready()) return nullptr;
    const pallox::ClientKind kind =
        remotePlayback ? pallox::ClientKind::kDeviceRecording : pallox::ClientKind::kLive;
    // The nothrow form gives null when memory runs out, so the failure leaves as a null handle and
    // not as an exception.
    std::unique_ptr<ClientSession> client(new (std::nothrow)
                                              ClientSession(kind, *params, px::CurrentClock()));
    if (!client) return nullptr;
    // Stored before the source thread starts, so the thread can't run with the speed still unset.
    client->play.speed.store(speed);
    if (!client->videoConduit.Open(0x400000)) return nullptr;
    // The start time is read up to 127 characters, so a longer text is cut and a buffer without a
    // terminator isn't overrun. A null start time becomes an empty string. The source is built on
    // client->ForSource(), which ties it to this client.
    client->source = std::make_unique<pallox::CAVSource_TUTK>(
        client->ForSource(), kind,
        startTime ? std::string(startTime, strnlen(startTime, 127)) : std::string());
    // The thread starts only after a successful Open. When either step fails, the return destroys
    // the client together with its source.
    if (!client->source->Open() || !client->source->StartThread()) return nullptr;
    // Ownership passes to the handle here; NET_ClientStop is what deletes the client.
    return client.release()->Handle();
}

// Callers treat a null result as "no such client" and return their own failure value.
ClientSession* Session(NET_CLIENT client) { return ClientSession::From(client); }

// A path too long for a job reaches it empty, and the job reports it: -5 for the target, -6 for
// a source.
std::string ClipPath(const char* path) {
    return pallox::HostPath(path, NET_MAX_FILE_PATH).value_or(std::string());
}

}  // namespace

extern "C" {

NET_CLIENT NET_ClientStart(const ClientStartParams* params) {
    return StartP2PClient(params, false, nullptr, 0);
}

NET_CLIENT NET_TUTKRemoteReplay(const ClientStartParams* params, const char* startTime, int speed) {
    return StartP2PClient(params, true, startTime ? startTime : "", speed);
}

// Ends the client and frees it, so the handle must not be used afterwards. Talk and sound are
// stopped while the client still exists, then the video path is shut down.
int NET_ClientStop(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    if (!client) return 0;
    if (client->talk) client->talk->Stop();
    // Only this client's own sound is silenced.
    if (pallox::CSound_Static* player = pallox::CSound_Static::Get()) player->Forget(handle);
    pallox::SharedAudio::Instance().SilenceIfAudible(handle);
    // The order matters: the conduit is aborted before the source is stopped, and the source is
    // destroyed before the client it was built on.
    client->videoConduit.Abort();
    if (client->source) client->source->Stop();
    client->source.reset();
    delete client;
    return 1;
}

int NET_GetClientState(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    // 0xFFFF means there is no client, so a host must test for it before reading the result as a
    // state.
    return client ? client->State() : 0xFFFF;
}

// Copies the current stream values, each loaded on its own. On failure param is left unwritten.
int NET_GetClientParam(NET_CLIENT handle, ClientParam* param) {
    ClientSession* client = Session(handle);
    if (!client || !param) return 0;
    param->width = client->stream.width.load();
    param->height = client->stream.height.load();
    param->frameRate = client->stream.frameRate.load();
    param->videoCodec = client->stream.videoCodec.load();
    param->audioCodec = client->stream.audioCodec.load();
    param->streamRate = client->stream.streamRate.load();
    return 1;
}

// Reports zero for both values whatever the client is doing. Either pointer may be null, and a
// null handle leaves both targets untouched.
int NET_GetBitStreamInfo(NET_CLIENT handle, int* first, int* second) {
    if (!handle) return 0;
    if (first) *first = 0;
    if (second) *second = 0;
    return 1;
}

int NET_ClientGetStreamType(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    return client ? static_cast<int>(client->params.streamIndex) : 0;
}

uint32_t NET_KEGetConnectTime(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    if (!client) return pallox::TickCount();
    // Both times are in milliseconds on the client's own clock: with Now() at 65000 and streaming
    // since 5000, the result is 60000. The 32-bit result wraps after about 49.7 days.
    return static_cast<uint32_t>(client->clock.Now() - client->source->StreamingSinceMs());
}

int NET_KEGetP2PMode(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    // Without a client the answer is 1, not the 0 that most exports here return.
    return client ? client->source->P2PMode() : 1;
}

int NET_TUTKRemoteReplayPause(NET_CLIENT handle, int on) {
    ClientSession* client = Session(handle);
    if (!client) return 0;
    // For a recording played from the device, the device must accept the change first. If it
    // refuses, playState keeps its old value and the call returns 0. Other kinds of client change
    // only the local state.
    if (client->kind == pallox::ClientKind::kDeviceRecording && client->source &&
        !client->source->SetDevicePaused(on != 0))
        return 0;
    client->play.playState.store(on ? pallox::kPaused : pallox::kPlaying);
    return 1;
}

// File clients are refused with 0. Normal and alarm recordings have separate start and stop calls
// on the same recorder, so stopping one is not a request to stop the other.
int NET_ClientStartRecord(NET_CLIENT handle, const char* path, int seconds) {
    ClientSession* client = Session(handle);
    return client && client->kind != pallox::ClientKind::kFile ? client->recorder.StartNormal(path, seconds)
                                                               : 0;
}

int NET_ClientStopRecord(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    if (!client) return 0;
    // The result is 1 whether or not a recording was running.
    client->recorder.StopNormal();
    return 1;
}

int NET_ClientIsRecording(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    return client && client->recorder.IsRecordingNormal() ? 1 : 0;
}

int NET_ClientStartAlarmRecord(NET_CLIENT handle, const char* path, int seconds) {
    ClientSession* client = Session(handle);
    return client && client->kind != pallox::ClientKind::kFile ? client->recorder.StartAlarm(path, seconds)
                                                               : 0;
}

int NET_ClientStopAlarmRecord(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    if (!client) return 0;
    client->recorder.StopAlarm();
    return 1;
}

// Returns 1 for a non-null handle; StartView's own outcome isn't reported.
int NET_ClientStartView(NET_CLIENT handle) {
    if (!handle) return 0;
    ClientSession::From(handle)->display->StartView();
    return 1;
}

int NET_ClientStopView(NET_CLIENT handle) {
    if (!handle) return 0;
    ClientSession::From(handle)->display->StopView();
    return 1;
}

int NET_ClientSetWnd(NET_CLIENT handle, uint32_t window) {
    // A null handle is ignored, yet the call still returns 1.
    if (handle) ClientSession::From(handle)->display->SetWindow(window);
    return 1;
}

int NET_ClientRefreshWnd(NET_CLIENT handle) {
    return handle && ClientSession::From(handle)->display->Refresh() ? 1 : 0;
}

int NET_ClientCapturePicture(NET_CLIENT handle, const char* path) {
    if (!handle || !path || !*path) return 0;
    return ClientSession::From(handle)->display->RequestSnapshot(path) ? 1 : 0;
}

// Sets only the rectangle. Whether it is shown is a separate flag, set by NET_ShowLocalRect.
void NET_SetLocalRect(NET_CLIENT handle, int x, int y, int width, int height) {
    if (!handle) return;
    pallox::DisplaySettings& view = ClientSession::From(handle)->view;
    view.zoomX.store(x);
    view.zoomY.store(y);
    view.zoomWidth.store(width);
    view.zoomHeight.store(height);
}

void NET_ShowLocalRect(NET_CLIENT handle, int show) {
    if (handle) ClientSession::From(handle)->view.showZoom.store(show);
}

void NET_ClientVerticalFlip(NET_CLIENT handle, int flip) {
    if (handle) ClientSession::From(handle)->view.verticalFlip.store(flip);
}

void NET_ClientRotate180(NET_CLIENT handle, int value) {
    if (handle) ClientSession::From(handle)->view.rotate180.store(value);
}

void NET_SetLiveViewPerformance(NET_CLIENT handle, int ms) {
    if (handle) ClientSession::From(handle)->display->SetLatency(ms);
}

// With which at 0 this gives the latency setting; another value gives the automatic latency worked
// out from the stream rate. That needs a running stream, so a frame rate of 0 gives -1, as a null
// handle does.
int NET_GetLiveViewPerformance(NET_CLIENT handle, int which) {
    if (!handle) return -1;
    ClientSession* client = ClientSession::From(handle);
    if (which == 0) return client->view.latencyMs.load();
    if (client->stream.frameRate.load() == 0) return -1;
    return pallox::AutomaticLatencyMs(client->stream.streamRate.load());
}

void NET_SetRestoreFrame(NET_CLIENT handle, int level) {
    if (handle) ClientSession::From(handle)->display->SetRestoreLevel(level);
}

// The overlay is always the library's own, so the drawing callbacks are accepted and unused.
void NET_SetDrawCallback(void*) {}
void NET_SetRGBDataCallback(void*) {}
void NET_SetDecodeCallBack(void*) {}
void NET_SetCaptureCallBack(void*) {}
void NET_SetAVCallback(void*) {}
bool NET_ClientShowcallback(uintptr_t, uintptr_t, uintptr_t) { return true; }

// Fails when there is no sound player, even for a valid client. The player receives the client's
// stream values along with its handle.
int NET_ClientPlayAudio(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    pallox::CSound_Static* player = pallox::CSound_Static::Get();
    if (!client || !player) return 0;
    player->Play(handle, client->stream);
    return 1;
}

int NET_ClientStopAudio(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    if (!client) return 0;
    // The queued sound still plays out; another client's sound is left alone.
    pallox::SharedAudio::Instance().MuteIfAudible(handle);
    // This only requests a stop, where NET_ClientStop makes the player forget the handle because
    // the client is about to be deleted.
    if (pallox::CSound_Static* player = pallox::CSound_Static::Get()) player->RequestStopOf(handle);
    return 1;
}

int NET_ClientIsSounding(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    return client && pallox::SharedAudio::Instance().IsAudible(handle) ? 1 : 0;
}

int NET_ClientStartTalk(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    if (!client || client->params.kind == 2) return 0;
    client->talk.reset();  // stops a talk that is running
    // The reset above can't be folded into this assignment: the new talk would be constructed
    // while the old one was still alive.
    client->talk = std::make_unique<pallox::CTalk2VS>(client->params.deviceId);
    // If Begin fails, the talk object stays in place until the next start or stop, which is why
    // NET_ClientIsTalking asks the object and doesn't just test the pointer.
    return client->talk->Begin() ? 1 : 0;
}

int NET_ClientStopTalk(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    if (!client) return 0;
    client->talk.reset();
    return 1;
}

int NET_ClientIsTalking(NET_CLIENT handle) {
    ClientSession* client = Session(handle);
    return client && client->talk && client->talk->IsTalking() ? 1 : 0;
}

NET_CLIP NET_ClientReplayStartClip(const char* sourcePath, const char* targetPath, int startSeconds,
                                   int endSeconds, uintptr_t userValue, int mode) {
    using pallox::CAVSourceClip;
    // Only null paths are refused here. A path that is too long still creates a job.
    if (!sourcePath || !targetPath) return nullptr;
    CAVSourceClip::Source first{ClipPath(sourcePath), startSeconds, endSeconds};
    std::unique_ptr<CAVSourceClip> job(
        new (std::nothrow) CAVSourceClip(std::move(first), ClipPath(targetPath), userValue, mode));
    // Start returns 0 on success. On another result the unique_ptr deletes the job and the host
    // gets null.
    if (!job || job->Start() != 0) return nullptr;
    // The host now holds the job and must end it with NET_ClientReplayStopClip, which deletes it.
    return job.release()->Handle();
}

NET_CLIP NET_ClientReplayPauseClip(NET_CLIP clip) {
    if (clip) pallox::CAVSourceClip::From(clip)->Pause();
    return clip;
}

// Does one of two things, chosen by endSeconds. With 10 and 0 the paused job resumes, and the path
// and the 10 are ignored; with 10 and 40 that range of sourcePath is appended to the job. A null
// path with a nonzero end does nothing.
void NET_ClientReplayContinueClip(NET_CLIP clip, const char* sourcePath, int startSeconds, int endSeconds) {
    if (!clip) return;
    if (endSeconds == 0) {
        pallox::CAVSourceClip::From(clip)->Resume();
        return;
    }
    if (sourcePath)
        pallox::CAVSourceClip::From(clip)->Append({ClipPath(sourcePath), startSeconds, endSeconds});
}

void NET_ClientReplayStopClip(NET_CLIP clip) {
    if (!clip) return;
    pallox::CAVSourceClip* job = pallox::CAVSourceClip::From(clip);
    // The job is stopped before it is deleted, and the handle is dead after this call.
    job->Stop();
    delete job;
}

ClipCallback NET_SetClipCallback(ClipCallback callback) {
    // One callback is kept for the whole library, so a new one replaces the last. The return value
    // is the callback just set, not the previous one.
    pallox::Globals().clipCallback.store(callback);
    return callback;
}

// Vendor-named entries of an older interface; kept so that hosts built against it still load.
bool NET_TUTKUploadFile(const char*, const char*, const char*, const char*) { return false; }
// These entries read none of their arguments and write no output. The stop calls answer true and
// the others false, so a host sees each operation as failed but can still run its cleanup.
bool NET_TUTKUploadFileWait(void*, int, int*) { return false; }
bool NET_TUTKUploadFileStop(void*) { return true; }
bool NET_TUTKDownloadAVFile(const char*, const char*, const char*, const char*, const char*) { return false; }
bool NET_TUTKDownloadAVFileWait(void*, int, int*) { return false; }
bool NET_TUTKDownloadAVFileStop(void*) { return true; }
bool NET_TUTKListAVFile(int, void*, int, int*) { return false; }
bool NET_TUTKListEvent(int, void*, int, int*) { return false; }
bool NET_TUTKGetConfig(int, int, void*, int) { return false; }
bool NET_TUTKSetConfig(int, int, const void*, int, void*, int) { return false; }

}  // extern "C"
