/*
 * Keeps process-wide values behind plain getters and setters, without a lock, so callers must stay
 * on one thread. The form pointer and the cursor handle are only stored here, and this code does
 * not free them.
 */
#include "playback_state.h"

#include "playback_messages.h"

namespace {

PlaybackMode g_playbackMode = kPlaybackLocal;
CChannelForm* g_channelForm = nullptr;
BOOL g_resend = FALSE;
HCURSOR g_frameCursor = 0;

// Built on first use, so even a static initializer in another source file can call it.
CString& CommandLine() {
    static CString commandLine;
    return commandLine;
}

}  // namespace

PlaybackMode GetPlaybackMode() { return g_playbackMode; }
void SetPlaybackMode(PlaybackMode mode) { g_playbackMode = mode; }
CChannelForm* GetChannelForm() { return g_channelForm; }
void SetChannelForm(CChannelForm* form) { g_channelForm = form; }
BOOL GetResendFlag() { return g_resend; }
void SetResendFlag(BOOL resend) { g_resend = resend; }
const CString& GetProgramCommandLine() { return CommandLine(); }
void SetProgramCommandLine(const CString& commandLine) { CommandLine() = commandLine; }
HCURSOR GetFrameCursor() { return g_frameCursor; }
void SetFrameCursor(HCURSOR cursor) { g_frameCursor = cursor; }

LPCWSTR SpeedName(int speed) {
    static constexpr LPCWSTR kNames[] = {L"16x",  L"8x",   L"4x",   L"2x",   L"1x",
                                         L"1/2x", L"1/4x", L"1/8x", L"1/16x"};
    // Speeds out of range give an empty string, not null. Speed 2 reads index 2, "4x"; speed -1
    // reads index 5, "1/2x".
    if (speed < kMinSpeed || speed > kMaxSpeed) return L"";
    return kNames[kMaxSpeed - speed];
}
