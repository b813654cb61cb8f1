/*
 * Plays one channel at a time in a video pane, from a local file or as a remote replay, and turns
 * buttons and keys into play commands. Buttons and keys do not touch the stream: they go to the
 * parent window as WM_PLAY_COMMAND, while the public methods here do the opening, pausing,
 * stepping and closing. One handle holds the open stream, and a flag beside it tells which library
 * calls fit it, so the old stream must be closed before that flag changes. The playing, paused and
 * step flags decide which icon shows and which commands go out.
 */
#include "chn_video_form.h"

#include <cstring>

#include "brindle_resource.h"
#include "common/helpers.h"
#include "common/language.h"
#include "playback_messages.h"
#include "playback_state.h"
#include "set_time_dlg.h"

namespace {

// The start record's text fields take at most this many bytes before their terminator (as
// every client of the programs is started).
constexpr int kUidBytes = 127;
constexpr int kUserBytes = 31;
constexpr int kPasswordBytes = 63;
constexpr int kStartTimeBytes = 1023;

// The text in the system code page into a field, or nothing when it does not fit.
template <size_t Size>
void CopyField(char (&field)[Size], LPCWSTR text, int maxBytes) {
    // The extra byte is for the terminator: a limit of 31 asks for 32 bytes, or for the field's
    // size if that is smaller.
    static_assert(Size > 0);
    WideToAnsi(field, std::min<int>(maxBytes + 1, static_cast<int>(Size)), text);
}

}  // namespace

BEGIN_MESSAGE_MAP(CChnVideoForm, CPlaybackPane)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(WM_PLAY_EVENT, &CChnVideoForm::OnPlayEvent)
END_MESSAGE_MAP()

CChnVideoForm::CChnVideoForm(CWnd* pParent)
    : CPlaybackPane(IDD_CHN_VIDEO_FORM, pParent,
                    {{kButtonPlayPause},
                     {kButtonStop},
                     {kButtonFullScreen},
                     {kButtonSound},
                     {kButtonSnapshot},
                     {kButtonSetTime}}),
      currentTime_(2000, 1, 1, 0, 0, 0) {}

// Usually finds nothing left to do after OnDestroy, since CloseStream clears the handle.
CChnVideoForm::~CChnVideoForm() { CloseStream(); }

BOOL CChnVideoForm::Create(CWnd* parent) { return CDialog::Create(IDD_CHN_VIDEO_FORM, parent); }

BOOL CChnVideoForm::OnInitDialog() {
    CPlaybackPane::OnInitDialog();
    CreatePaneParts();
    CRect client;
    GetClientRect(&client);
    // OnSize skips the layout while the video window does not exist, so the size is sent again
    // once the parts have been created.
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    return TRUE;
}

void CChnVideoForm::OnDestroy() {
    // Closed before the base class handles the destruction, while the pane's window still exists.
    CloseStream();
    CPlaybackPane::OnDestroy();
}

void CChnVideoForm::CloseStream() {
    if (!stream_) return;
    // A replay and a file need different closing calls, so the flag must still describe the handle
    // being closed.
    if (remoteStream_)
        NET_ClientStop(stream_);
    else
        NET_CloseFile(stream_);
    stream_ = nullptr;
    // The destructor also comes through here, when the video window may already be gone.
    if (video_.GetSafeHwnd()) video_.Invalidate();
}

// Leaves playing_ alone, so callers that end playback set it themselves. Unlike CloseChannel, it
// also puts the speed back to 0.
void CChnVideoForm::ClearFlags() {
    soundOn_ = stepMode_ = paused_ = false;
    speed_ = 0;
}

// The notice shows in the pane in each case; tellView adds a posted WM_PLAY_FAILED with the
// channel. Opening a local file passes false, and both remote failure paths pass true.
void CChnVideoForm::CannotPlay(bool tellView) {
    playing_ = false;
    video_.SetNotice(LoadLangString(IDS_CANNOT_PLAY));
    RepaintButton(kButtonPlayPause);
    if (tellView && GetParent()) GetParent()->PostMessage(WM_PLAY_FAILED, static_cast<WPARAM>(channel_), 0);
}

void CChnVideoForm::PlayLocalFile(LPCWSTR path, int channel, int startSeconds) {
    CloseChannel(channel);
    if (channel != channel_) return;
    stream_ = OpenPlayableFile(path, video_.m_hWnd, startSeconds);
    remoteStream_ = false;
    if (!stream_) {
        CannotPlay(false);
        return;
    }
    video_.SetNotice(L"");
    // CloseChannel keeps speed_, so a file opened after another takes over the speed set before.
    NET_SetSpeed(stream_, speed_);
    playing_ = true;
    RepaintButton(kButtonPlayPause);
}

void CChnVideoForm::PlayRemote(LPCWSTR uid, int channel, LPCWSTR user, LPCWSTR password, LPCWSTR startTime) {
    if (channel != channel_) return;
    ClientStartParams params;
    // Fields not set below go to the library as zero.
    std::memset(&params, 0, sizeof(params));
    params.kind = 1;
    params.viewOn = 1;
    params.streamIndex = static_cast<uint32_t>(channel);
    params.videoWnd = static_cast<uint32_t>(video_.m_hWnd);
    params.deviceType = 5;
    params.resendFlag = GetResendFlag() ? 1 : 0;
    params.latencyMs = 0;
    // The pane's window, never an object: an event for a pane that is gone finds no window.
    params.userData = static_cast<uint32_t>(m_hWnd);
    CopyField(params.deviceId, uid, kUidBytes);
    CopyField(params.user, user, kUserBytes);
    CopyField(params.password, password, kPasswordBytes);
    char start[kStartTimeBytes + 1] = {};
    WideToAnsi(start, sizeof(start), startTime);
    // Must come before remoteStream_ is set: an open local file would otherwise be closed with the
    // call meant for a replay.
    CloseStream();
    remoteStream_ = true;
    // An empty device id makes no request and takes the same failure path as a refused one. The
    // speed goes in with the request instead of being set afterwards.
    stream_ = params.deviceId[0] ? NET_TUTKRemoteReplay(&params, start, speed_) : nullptr;
    if (!stream_) {
        CannotPlay(true);
        return;
    }
    video_.SetNotice(L"");
    playing_ = true;
    RepaintButton(kButtonPlayPause);
}

LRESULT CChnVideoForm::OnPlayEvent(WPARAM wParam, LPARAM lParam) {
    // State events (kind 1) of the replay playing now: refused (6) or given up (5) end it.
    const int kind = static_cast<int>(lParam & 0xFFFF);
    // The low word holds the kind and the high word the value: 0x00060001 is kind 1 with value 6.
    const int value = static_cast<int>((lParam >> 16) & 0xFFFF);
    // Comparing the handle drops late events of a replay that has since been closed or replaced.
    if (stream_ && reinterpret_cast<NET_CLIENT>(wParam) == stream_ && kind == 1 &&
        (value == 6 || value == 5)) {
        // The stream is closed before the failure is posted, so the parent finds the channel free
        // when it handles the message.
        CloseStream();
        ClearFlags();
        CannotPlay(true);
    }
    return 0;
}

void CChnVideoForm::TogglePause() {
    if (stream_) {
        // The replay has one call that takes 1 to pause and 0 to go on; a file has a call for
        // each.
        if (remoteStream_)
            NET_TUTKRemoteReplayPause(stream_, paused_ ? 0 : 1);
        else if (paused_)
            NET_ReplayContinue(stream_);
        else
            NET_ReplayPause(stream_);
    }
    // playing_ stays true during a pause, which is why the icon and the tip test both flags. The
    // flag flips even when no stream is open.
    paused_ = !paused_;
    RepaintButton(kButtonPlayPause);
}

// The first step leaves playing for step mode, and later ones come through the second branch. For
// a remote replay only the state changes, as no frame call is made.
void CChnVideoForm::StepFrame() {
    if (playing_) {
        if (!remoteStream_ && stream_) NET_ReplayStepByStep(stream_, 1, 0);
        stepMode_ = true;
        playing_ = false;
        RepaintButton(kButtonPlayPause);
    } else if (stepMode_ && !remoteStream_ && stream_) {
        NET_ReplayStepByStep(stream_, 1, 0);
    }
}

void CChnVideoForm::Stop() {
    CloseStream();
    // This is the zero of COleDateTime, so the strip shows 00:00:00.
    currentTime_ = COleDateTime(1899, 12, 30, 0, 0, 0);
    ClearFlags();
    playing_ = false;
    Invalidate();
}

// A stream stays open when the channel is the pane's own; the flags and the speed are cleared
// either way.
void CChnVideoForm::ResetChannel(int channel) {
    if (channel != channel_ && stream_) CloseStream();
    ClearFlags();
}

// A negative channel changes nothing. The speed is kept for the next file, so ClearFlags must not
// replace the line that clears the flags.
void CChnVideoForm::CloseChannel(int channel) {
    if (channel < 0) return;
    if (channel == channel_ && stream_) CloseStream();
    playing_ = false;
    soundOn_ = stepMode_ = paused_ = false;
    Invalidate();
}

bool CChnVideoForm::IsChannelBusy(int channel) const {
    // A channel this pane does not show counts as busy, so false means that its own channel has no
    // stream.
    if (channel < 0 || channel != channel_) return true;
    return stream_ != nullptr;
}

int CChnVideoForm::ToggleAudio() {
    if (!stream_) return 0;
    const int done = soundOn_ ? NET_ClientStopAudio(stream_) : NET_ClientPlayAudio(stream_);
    // The flag and the frame around the button change only when the library accepted the call, so
    // they keep showing the real state after a failure.
    if (!done) return 0;
    soundOn_ = !soundOn_;
    RepaintButton(kButtonSound);
    return 1;
}

// Sets the state and the button only; the stream is neither started nor paused.
void CChnVideoForm::SetPlaying(BOOL playing) {
    playing_ = playing != FALSE;
    RepaintButton(kButtonPlayPause);
}

void CChnVideoForm::SetCurrentTime(const COleDateTime& time) {
    currentTime_ = time;
    // The time may be set before the window exists, and is then shown at the first paint.
    if (m_hWnd) Invalidate();
}

void CChnVideoForm::SetLayout(int channelCount) {
    // One channel is the only layout this pane has, so other counts are ignored.
    if (channelCount != 1 || !video_.GetSafeHwnd()) return;
    CRect client;
    GetClientRect(&client);
    // The video takes the area above the strip; a pane lower than the strip gives height 0, not a
    // negative one.
    video_.MoveWindow(0, 0, client.Width(), std::max(0, client.Height() - PaneStrip::kHeight));
}

void CChnVideoForm::OnSize(UINT nType, int cx, int cy) {
    CPlaybackPane::OnSize(nType, cx, cy);
    if (!video_.GetSafeHwnd()) return;
    strip_.Layout(CRect(0, 0, cx, cy));
    SetLayout(1);
    Invalidate();
}

// Posted, so the parent acts after the current mouse or key handler has returned.
void CChnVideoForm::PostCommand(int command, LPARAM parameter) {
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_PLAY_COMMAND, static_cast<WPARAM>(command), parameter);
}

CString CChnVideoForm::TipOf(int code) const {
    switch (code) {
        // Uses the same test as the icon in PaintStrip; change them together or the tip and the
        // picture will disagree.
        case kButtonPlayPause: return LoadLangString(playing_ && !paused_ ? IDS_PAUSE : IDS_PLAY);
        case kButtonStop: return LoadLangString(IDS_STOP);
        case kButtonFullScreen: return LoadLangString(IDS_FULL_SCREEN);
        case kButtonSound: return LoadLangString(IDS_SOUND);
        case kButtonSnapshot: return LoadLangString(IDS_SNAPSHOT);
        default: return CString();
    }
}

void CChnVideoForm::PaintStrip(CDC& dc, const CRect& client) {
    strip_.DrawIcon(dc, kButtonPlayPause, playing_ && !paused_ ? kIconPause : kIconPlay);
    strip_.DrawIcon(dc, kButtonStop, kIconStop);
    strip_.DrawIcon(dc, kButtonFullScreen, kIconFullScreen);
    strip_.DrawIcon(dc, kButtonSound, kIconSound);
    // The sound icon is the same on and off, so the frame is what shows that sound is on.
    if (soundOn_) strip_.FrameButton(dc, kButtonSound);
    strip_.DrawIcon(dc, kButtonSnapshot, kIconSnapshot);
    strip_.DrawIcon(dc, kButtonSetTime, kIconClock);
    // The play time at the strip's right end.
    const CRect time(client.right - 110, client.bottom - PaneStrip::kHeight, client.right - 10,
                     client.bottom);
    strip_.DrawText(dc, time, currentTime_.Format(L"%H:%M:%S"));
}

void CChnVideoForm::ActOn(int code) {
    switch (code) {
        case kButtonPlayPause:
            if (playing_) {
                // The parameter carries the state at the press: 1 when paused, so playback is to
                // go on, and 0 when it is to pause.
                PostCommand(kPlayPauseToggle, paused_ ? 1 : 0);
            } else {
                // Sent, not posted, so the parent has left step mode before it takes the start
                // command posted next.
                if (stepMode_ && GetParent()) GetParent()->SendMessage(WM_PLAY_COMMAND, kPlayLeaveStep, 1);
                PostCommand(kPlayStart, 0);
            }
            RepaintButton(kButtonPlayPause);
            break;
        case kButtonStop:
            // Stepping clears playing_, so step mode has to be tested too or the button would do
            // nothing on a stepped picture.
            if (playing_ || stepMode_) PostCommand(kPlayStop, 0);
            break;
        case kButtonFullScreen: PostCommand(kPlayFullScreen, 0); break;
        case kButtonSound:
            if (playing_) PostCommand(kPlaySound, 0);
            break;
        case kButtonSnapshot:
            if (playing_ || stepMode_) PostCommand(kPlaySnapshot, 0);
            break;
        case kButtonSetTime: {
            CSetTimeDlg dialog(currentTime_, this);
            // Cancelling the dialog posts nothing, so the play time stays where it is.
            if (dialog.DoModal() == IDOK) PostCommand(kPlayGoTo, dialog.SecondOfDay());
            break;
        }
        default: break;
    }
}

BOOL CChnVideoForm::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN) {
        switch (pMsg->wParam) {
            // The parameter 1 tells this apart from the full-screen button, which posts the same
            // command with 0.
            case VK_ESCAPE: PostCommand(kPlayFullScreen, 1); break;
            case VK_RIGHT:
            case VK_LEFT:
                // The arrows work for local playback only, and only when the strip accepts the
                // key; the test order leaves the strip unasked in other modes.
                if (GetPlaybackMode() == kPlaybackLocal && strip_.TakeArrowKey())
                    PostCommand(pMsg->wParam == VK_RIGHT ? kPlayForward : kPlayBack, 1);
                break;
            case VK_SPACE:
                if (playing_)
                    PostCommand(kPlayPauseToggle, paused_ ? 1 : 0);
                else
                    PostCommand(kPlayStart, 0);
                RepaintButton(kButtonPlayPause);
                break;
            default: break;
        }
    }
    // Handled keys are passed on as well, so the base class still sees them.
    return CPlaybackPane::PreTranslateMessage(pMsg);
}
