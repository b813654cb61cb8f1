// Pallox: the device library's flat interface.
//
// Every function is exported under its plain C name. Functions whose result is a truth value
// return a one-byte bool; the others return 32-bit values. Handles are the library's own
// objects: it creates them in a start or open call and frees them in the matching stop or close
// call (transfers also in the wait call that reports their end); a NULL handle makes a function
// return its failure value without doing anything.
//
// Window handles and message ids are 32-bit values, as in the fixed records.
//
// Paths are 8-bit texts of at most NET_MAX_FILE_PATH bytes before the NUL (file playback, clip
// export, transfers' local files), NET_MAX_RECORD_PATH (recordings) or NET_MAX_SNAPSHOT_PATH
// (snapshots). A longer one is refused, never cut: the function returns its failure value (clip export
// reports status -5 for the target, -6 for a source) and, when it returns, the calling thread's last error
// (the platform's GetLastError) is ERROR_FILENAME_EXCED_RANGE. A transfer's wait that sees its end sets the
// last error to why the local file could not be written (ERROR_DISK_FULL, ERROR_WRITE_FAULT), else to
// ERROR_SUCCESS.
#ifndef PALLOX_H
#define PALLOX_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define PALLOX_API __attribute__((visibility("default")))
#else
#define PALLOX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define NET_MAX_FILE_PATH 259
#define NET_MAX_RECORD_PATH 511
#define NET_MAX_SNAPSHOT_PATH 527

typedef struct PalloxClient* NET_CLIENT;      // live, remote-playback or file client
typedef struct PalloxTransfer* NET_TRANSFER;  // upload or download
typedef struct PalloxSearch* NET_SEARCH;      // LAN discovery
typedef struct PalloxClip* NET_CLIP;          // clip export job

// Client start record: zero it, fill it, pass it; the library copies it whole. Little-endian,
// 308 bytes, the layout fixed by the offsets asserted below.
typedef struct ClientStartParams {
    uint16_t kind;         // 1 = P2P device
    uint16_t viewOn;       // 1 = draw pictures
    uint32_t streamIndex;  // 0 main stream, other values sub stream (remote replay: channel)
    uint32_t videoWnd;     // window drawn into
    uint32_t notifyWnd;    // window of the posted form of client events
    uint32_t notifyMsg;    // message id of that form
    uint8_t noHwSurface;
    uint8_t deviceType;  // 5 = P2P camera
    uint8_t resendFlag;
    uint8_t reserved1;
    uint32_t webPort;
    int32_t latencyMs;
    uint8_t reserved2[12];
    uint32_t userData;   // passed back as the fourth argument of every client event
    char deviceId[161];  // P2P UID, NUL-terminated
    char user[33];
    char password[66];
} ClientStartParams;

typedef struct ClientParam {
    uint16_t width;
    uint16_t height;
    uint16_t frameRate;
    uint8_t videoCodec;  // 96 H.264, 128 HEVC, 26 MJPEG
    uint8_t audioCodec;  // 0 PCM, 1 G.711 A-law, 2 G.711 mu-law, 8 AAC, 9 G.722
    uint32_t streamRate;
} ClientParam;

#ifdef __cplusplus
static_assert(sizeof(ClientStartParams) == 308, "ClientStartParams is a fixed 308-byte record");
static_assert(
    offsetof(ClientStartParams, streamIndex) == 4 && offsetof(ClientStartParams, videoWnd) == 8 &&
        offsetof(ClientStartParams, notifyWnd) == 12 && offsetof(ClientStartParams, notifyMsg) == 16 &&
        offsetof(ClientStartParams, noHwSurface) == 20 && offsetof(ClientStartParams, deviceType) == 21 &&
        offsetof(ClientStartParams, resendFlag) == 22 && offsetof(ClientStartParams, webPort) == 24 &&
        offsetof(ClientStartParams, latencyMs) == 28 && offsetof(ClientStartParams, userData) == 44 &&
        offsetof(ClientStartParams, deviceId) == 48 && offsetof(ClientStartParams, user) == 209 &&
        offsetof(ClientStartParams, password) == 242,
    "ClientStartParams field offsets");
static_assert(sizeof(ClientParam) == 12 && offsetof(ClientParam, videoCodec) == 6 &&
                  offsetof(ClientParam, streamRate) == 8,
              "ClientParam is a fixed 12-byte record");
#endif

// Client events: kind 1 state (1 connecting, 0 streaming, 6 refused, 4 waiting to retry, 3 lost,
// 5 gave up), kind 6 recording (0 started, 1 stopped, 2 alarm started, 3 alarm stopped, 4 ended at
// its length or a format change: start the next file, 5 alarm ended likewise, 6 and 7 the normal
// or alarm file could not be written, sent instead of 1 or 3), kind 7 end of file, kind 8
// (NET_EVENT_LINK_FAILURE) why a connection attempt failed (NET_LINK_*), sent before the 1/4 or
// 1/5 that follows it (a refusal is 1/6 instead). Kinds 7 and 8 come only through the callback.
// Called on library threads; the library swallows anything it throws.
typedef void (*ClientEventCallback)(NET_CLIENT client, int kind, int value, uint32_t userData);
// Discovery: text is one received datagram (NUL-terminated, valid only during the call), or
// NULL on the idle tick about every 200 ms.
typedef void (*DiscoverCallback)(NET_SEARCH search, int zero, const char* text, uintptr_t userValue);
// Clip export, called on the job's thread: status 0 progress (value: percent of the source), 1 the
// source is done (the job waits for another source or the stop), -4 bad source or sound that
// cannot be exported, -5 target not creatable or not writable, -6 source not openable. The
// negative statuses end the job with its output finished; the stop export still frees it. The
// output is finished by the stop (after status 1): when that fails, -5 comes during the stop.
typedef void (*ClipCallback)(NET_CLIP clip, int status, int value, uintptr_t userValue);

// Connection-pool messages, posted to the window of NET_SetMessageHwnd as message base + device
// id with this wParam. lParam is 0, except that NET_DEVICE_CONNECTING tells why the device's
// previous attempt or session ended (NET_LINK_*; 0 for the first attempt). The same reasons are
// the value of a client's kind-8 event.
#define NET_DEVICE_CONNECTING 0x1000B
#define NET_DEVICE_ONLINE 0x1000C
#define NET_DEVICE_LOGIN_REFUSED 0x1000A
#define NET_LINK_UNREACHABLE 1      // the device could not be reached
#define NET_LINK_NO_ANSWER 2        // a command got no answer within the reply time-out
#define NET_LINK_NOT_JSON 3         // an answer was not JSON
#define NET_LINK_ANSWER_TOO_LONG 4  // an answer was longer than the buffer given for it
#define NET_LINK_BROKEN 5           // the session failed or ended in the middle of an exchange
#define NET_EVENT_LINK_FAILURE 8    // the client event kind that carries them

// Start-up and settings.
PALLOX_API int NET_Startup(uint32_t messageBase, uint32_t window, ClientEventCallback callback,
                           uint32_t hostValue);
PALLOX_API int NET_Cleanup(void);
PALLOX_API int NET_SetWaitTime(int connectWaitSeconds, int retries, int reconnectSeconds);
PALLOX_API uint32_t NET_SetMessageHwnd(uint32_t messageBase, uint32_t window);
PALLOX_API void NET_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
PALLOX_API int NET_TUTKStartUp(void);
PALLOX_API int NET_TUTKCleanUp(void);

// Clients.
PALLOX_API NET_CLIENT NET_ClientStart(const ClientStartParams* params);
PALLOX_API int NET_ClientStop(NET_CLIENT client);
PALLOX_API int NET_GetClientState(NET_CLIENT client);
PALLOX_API int NET_GetClientParam(NET_CLIENT client, ClientParam* param);
PALLOX_API int NET_GetBitStreamInfo(NET_CLIENT client, int* first, int* second);
PALLOX_API int NET_ClientGetStreamType(NET_CLIENT client);
PALLOX_API uint32_t NET_KEGetConnectTime(NET_CLIENT client);
PALLOX_API int NET_KEGetP2PMode(NET_CLIENT client);

// Remote playback.
PALLOX_API NET_CLIENT NET_TUTKRemoteReplay(const ClientStartParams* params, const char* startTime, int speed);
PALLOX_API int NET_TUTKRemoteReplayPause(NET_CLIENT client, int on);

// Recording.
PALLOX_API int NET_ClientStartRecord(NET_CLIENT client, const char* path, int seconds);
PALLOX_API int NET_ClientStopRecord(NET_CLIENT client);
PALLOX_API int NET_ClientIsRecording(NET_CLIENT client);
PALLOX_API int NET_ClientStartAlarmRecord(NET_CLIENT client, const char* path, int seconds);
PALLOX_API int NET_ClientStopAlarmRecord(NET_CLIENT client);

// Local file playback.
PALLOX_API NET_CLIENT NET_OpenFile(const char* path, uint32_t window, int startSeconds, int format);
PALLOX_API int NET_CloseFile(NET_CLIENT client);
PALLOX_API int NET_ReplayIsEnd(NET_CLIENT client);
PALLOX_API int NET_ReplaySeek(NET_CLIENT client, int seconds);
PALLOX_API int NET_ReplayCurTime(NET_CLIENT client);
PALLOX_API int NET_ReplayTotalTime(NET_CLIENT client);
PALLOX_API int NET_ReplayPause(NET_CLIENT client);
PALLOX_API int NET_ReplayContinue(NET_CLIENT client);
PALLOX_API int NET_ReplayStepByStep(NET_CLIENT client, int on, int keep);
PALLOX_API int NET_SetSpeed(NET_CLIENT client, int speed);
PALLOX_API int NET_GetSpeed(NET_CLIENT client);
PALLOX_API int NET_SpeedSlow(NET_CLIENT client);
PALLOX_API int NET_SpeedNormal(NET_CLIENT client);
PALLOX_API int NET_SpeedFast(NET_CLIENT client);

// Device connection pool and commands.
PALLOX_API bool NET_TUTKAddDeviceConnect(int deviceId, const char* did, const char* user,
                                         const char* password);
PALLOX_API bool NET_TUTKModifyDeviceConnect(int deviceId, const char* did, const char* user,
                                            const char* password);
PALLOX_API bool NET_TUTKRemoveDeviceConnect(int deviceId);
// Sends a JSON command on the device's pooled session and copies the raw reply into reply.
// The reply is NOT terminated: zero the buffer and pass sizeof(buffer) - 1 to read it as text.
// False for an unknown device, a closed session, a send or read failure, a reply that does not
// come within the reply time-out (15 s), and a reply longer than replySize.
PALLOX_API bool NET_KEConfig(int deviceId, const char* command, char* reply, int replySize);

// File transfer. Wait: false while running (percent = progress); true once ended (percent =
// final progress, 100 only on success), after which the handle is freed.
PALLOX_API NET_TRANSFER NET_KEUploadFile(const char* did, const char* user, const char* password,
                                         const char* localPath);
PALLOX_API bool NET_KEUploadFileWait(NET_TRANSFER transfer, int waitMs, int* percent);
PALLOX_API bool NET_KEUploadFileStop(NET_TRANSFER transfer);
PALLOX_API NET_TRANSFER NET_KEDownloadAVFile(const char* did, const char* user, const char* password,
                                             const char* deviceFile, const char* localPath);
PALLOX_API bool NET_KEDownloadAVFileWait(NET_TRANSFER transfer, int waitMs, int* percent);
PALLOX_API bool NET_KEDownloadAVFileStop(NET_TRANSFER transfer);

// LAN discovery.
PALLOX_API NET_SEARCH NET_Client_StartDiscover(uintptr_t userValue, int port, DiscoverCallback callback);
PALLOX_API bool NET_Client_ContinueDiscover(NET_SEARCH search);
PALLOX_API bool NET_Client_StopDiscover(NET_SEARCH search);
// Addresses in host order; all != 0 sends addresses 2 to 4 too. Always returns false.
PALLOX_API bool NET_Client_ModifyIP(NET_SEARCH search, uint8_t tag, int all, const uint8_t* mac,
                                    uint32_t address1, uint32_t address2, uint32_t address4,
                                    uint32_t address3);

// Display and view.
PALLOX_API int NET_ClientStartView(NET_CLIENT client);
PALLOX_API int NET_ClientStopView(NET_CLIENT client);
PALLOX_API int NET_ClientSetWnd(NET_CLIENT client, uint32_t window);
PALLOX_API int NET_ClientRefreshWnd(NET_CLIENT client);
PALLOX_API int NET_ClientCapturePicture(NET_CLIENT client, const char* path);
PALLOX_API void NET_SetLocalRect(NET_CLIENT client, int x, int y, int width, int height);
PALLOX_API void NET_ShowLocalRect(NET_CLIENT client, int show);
PALLOX_API void NET_ClientVerticalFlip(NET_CLIENT client, int flip);
PALLOX_API void NET_ClientRotate180(NET_CLIENT client, int value);
PALLOX_API void NET_SetLiveViewPerformance(NET_CLIENT client, int ms);
PALLOX_API int NET_GetLiveViewPerformance(NET_CLIENT client, int which);
PALLOX_API void NET_SetRestoreFrame(NET_CLIENT client, int level);
PALLOX_API void NET_SetDrawCallback(void* callback);
PALLOX_API void NET_SetRGBDataCallback(void* callback);
PALLOX_API void NET_SetDecodeCallBack(void* callback);
PALLOX_API void NET_SetCaptureCallBack(void* callback);
PALLOX_API void NET_SetAVCallback(void* callback);
PALLOX_API bool NET_ClientShowcallback(uintptr_t first, uintptr_t second, uintptr_t third);

// Audio and talk.
PALLOX_API int NET_ClientPlayAudio(NET_CLIENT client);
PALLOX_API int NET_ClientStopAudio(NET_CLIENT client);
PALLOX_API int NET_ClientIsSounding(NET_CLIENT client);
PALLOX_API int NET_ClientStartTalk(NET_CLIENT client);
PALLOX_API int NET_ClientStopTalk(NET_CLIENT client);
PALLOX_API int NET_ClientIsTalking(NET_CLIENT client);

// Clip export.
PALLOX_API NET_CLIP NET_ClientReplayStartClip(const char* sourcePath, const char* targetPath,
                                              int startSeconds, int endSeconds, uintptr_t userValue,
                                              int mode);
PALLOX_API NET_CLIP NET_ClientReplayPauseClip(NET_CLIP clip);
PALLOX_API void NET_ClientReplayContinueClip(NET_CLIP clip, const char* sourcePath, int startSeconds,
                                             int endSeconds);
PALLOX_API void NET_ClientReplayStopClip(NET_CLIP clip);
PALLOX_API ClipCallback NET_SetClipCallback(ClipCallback callback);

// Vendor-named entries kept for compatibility; they have no effect.
PALLOX_API bool NET_TUTKUploadFile(const char* did, const char* user, const char* password,
                                   const char* localPath);
PALLOX_API bool NET_TUTKUploadFileWait(void* transfer, int waitMs, int* percent);
PALLOX_API bool NET_TUTKUploadFileStop(void* transfer);
PALLOX_API bool NET_TUTKDownloadAVFile(const char* did, const char* user, const char* password,
                                       const char* deviceFile, const char* localPath);
PALLOX_API bool NET_TUTKDownloadAVFileWait(void* transfer, int waitMs, int* percent);
PALLOX_API bool NET_TUTKDownloadAVFileStop(void* transfer);
PALLOX_API bool NET_TUTKListAVFile(int deviceId, void* list, int size, int* count);
PALLOX_API bool NET_TUTKListEvent(int deviceId, void* list, int size, int* count);
PALLOX_API bool NET_TUTKGetConfig(int deviceId, int command, void* buffer, int size);
PALLOX_API bool NET_TUTKSetConfig(int deviceId, int command, const void* data, int size, void* reply,
                                  int replySize);

#ifdef __cplusplus
}
#endif

#endif
