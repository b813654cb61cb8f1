// Client, playback, recording, display, audio, talk and clip exports. Client sessions, their
// sources and the clip jobs are not built yet: the creating exports return NULL, so no client
// handle exists, and every export answers as it does for a NULL handle.
#include "Pallox.h"
#include "library_state.h"



extern "C" {

NET_CLIENT NET_ClientStart(const ClientStartParams*) { return nullptr; }
int NET_ClientStop(NET_CLIENT) { return 0; }
int NET_GetClientState(NET_CLIENT) { return 0xFFFF; }
int NET_GetClientParam(NET_CLIENT, ClientParam*) { return 0; }
int NET_GetBitStreamInfo(NET_CLIENT, int*, int*) { return 0; }
int NET_ClientGetStreamType(NET_CLIENT) { return 0; }
uint32_t NET_KEGetConnectTime(NET_CLIENT) { return pallox::TickCount(); }
int NET_KEGetP2PMode(NET_CLIENT) { return 1; }

NET_CLIENT NET_TUTKRemoteReplay(const ClientStartParams*, const char*, int) { return nullptr; }
int NET_TUTKRemoteReplayPause(NET_CLIENT, int) { return 0; }

int NET_ClientStartRecord(NET_CLIENT, const char*, int) { return 0; }
int NET_ClientStopRecord(NET_CLIENT) { return 0; }
int NET_ClientIsRecording(NET_CLIENT) { return 0; }
int NET_ClientStartAlarmRecord(NET_CLIENT, const char*, int) { return 0; }
int NET_ClientStopAlarmRecord(NET_CLIENT) { return 0; }

NET_CLIENT NET_OpenFile(const char*, uint32_t, int, int) { return nullptr; }
int NET_CloseFile(NET_CLIENT) { return 0; }
int NET_ReplayIsEnd(NET_CLIENT) { return 0; }
int NET_ReplaySeek(NET_CLIENT, int) { return 0; }
int NET_ReplayCurTime(NET_CLIENT) { return 0; }
int NET_ReplayTotalTime(NET_CLIENT) { return 0; }
int NET_ReplayPause(NET_CLIENT) { return 0; }
int NET_ReplayContinue(NET_CLIENT) { return 0; }
int NET_ReplayStepByStep(NET_CLIENT, int, int) { return 0; }
int NET_SetSpeed(NET_CLIENT, int) { return 0; }
int NET_GetSpeed(NET_CLIENT) { return 0; }
int NET_SpeedSlow(NET_CLIENT) { return 0; }
int NET_SpeedNormal(NET_CLIENT) { return 0; }
int NET_SpeedFast(NET_CLIENT) { return 0; }

int NET_ClientStartView(NET_CLIENT) { return 0; }
int NET_ClientStopView(NET_CLIENT) { return 0; }
int NET_ClientSetWnd(NET_CLIENT, uint32_t) { return 1; }
int NET_ClientRefreshWnd(NET_CLIENT) { return 0; }
int NET_ClientCapturePicture(NET_CLIENT, const char*) { return 0; }
void NET_SetLocalRect(NET_CLIENT, int, int, int, int) {}
void NET_ShowLocalRect(NET_CLIENT, int) {}
void NET_ClientVerticalFlip(NET_CLIENT, int) {}
void NET_ClientRotate180(NET_CLIENT, int) {}
void NET_SetLiveViewPerformance(NET_CLIENT, int) {}
int NET_GetLiveViewPerformance(NET_CLIENT, int) { return -1; }
void NET_SetRestoreFrame(NET_CLIENT, int) {}

// The overlay is always the library's own, so the drawing callbacks are accepted and unused.
void NET_SetDrawCallback(void*) {}
void NET_SetRGBDataCallback(void*) {}
void NET_SetDecodeCallBack(void*) {}
void NET_SetCaptureCallBack(void*) {}
void NET_SetAVCallback(void*) {}
bool NET_ClientShowcallback(uintptr_t, uintptr_t, uintptr_t) { return true; }

int NET_ClientPlayAudio(NET_CLIENT) { return 0; }
int NET_ClientStopAudio(NET_CLIENT) { return 0; }
int NET_ClientIsSounding(NET_CLIENT) { return 0; }
int NET_ClientStartTalk(NET_CLIENT) { return 0; }
int NET_ClientStopTalk(NET_CLIENT) { return 0; }
int NET_ClientIsTalking(NET_CLIENT) { return 0; }

NET_CLIP NET_ClientReplayStartClip(const char*, const char*, int, int, uintptr_t, int) { return nullptr; }
NET_CLIP NET_ClientReplayPauseClip(NET_CLIP) { return nullptr; }
void NET_ClientReplayContinueClip(NET_CLIP, const char*, int, int) {}
void NET_ClientReplayStopClip(NET_CLIP) {}
ClipCallback NET_SetClipCallback(ClipCallback callback) {
    pallox::Globals().clipCallback.store(callback);
    return callback;
}

// Vendor-named entries of an older interface; kept so that hosts built against it still load.
bool NET_TUTKUploadFile(const char*, const char*, const char*, const char*) { return false; }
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
