/*
 * Plays one record file through the device library and keeps the buttons, bar and time text in
 * step with it. OpenFile opens the file on the video window and starts a timer; its ticks copy the
 * library's position and length into the bar and the text until the end is reported, when Stop
 * closes the file and clears the state. Button codes arrive in ActOn, which acts according to
 * playing_ and stepMode_. These two are never set together, while a paused file keeps playing_ set
 * and adds paused_. The pane owns file_, and whoever closes it must also clear it, as a non-null
 * handle means an open file.
 */
#include "pop_video_pane.h"

#include <algorithm>

#include "brindle_resource.h"
#include "common/language.h"
#include "playback_messages.h"
#include "snapshot.h"

BEGIN_MESSAGE_MAP(CPopVideoPane, CPlaybackPane)
ON_WM_SIZE()
ON_WM_LBUTTONDBLCLK()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE(WM_SET_SPEED, &CPopVideoPane::OnSetSpeed)
ON_MESSAGE(WM_SEEK_TO, &CPopVideoPane::OnSeekTo)
END_MESSAGE_MAP()

CPopVideoPane::CPopVideoPane(CWnd* pParent)
    : CPlaybackPane(IDD_POP_VIDEO_PANE, pParent,
                    {{kButtonPlayPause},
                     {kButtonStop},
                     {kButtonStep},
                     {kButtonFullScreen},
                     {kButtonSound},
                     {kButtonSnapshot},
                     {kButtonSpeed, 2}}) {}

// Covers a file opened but not closed by OnDestroy, which clears the handle so that it is not
// closed twice.
CPopVideoPane::~CPopVideoPane() {
    if (file_) NET_CloseFile(file_);
}

BOOL CPopVideoPane::Create() { return CDialog::Create(IDD_POP_VIDEO_PANE, nullptr); }

BOOL CPopVideoPane::OnInitDialog() {
    CPlaybackPane::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_POP_VIDEO_PANE);
    CreatePaneParts();
    // The empty rectangle is a placeholder; the WM_SIZE sent below gives the bar its place.
    bar_.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(0, 0, 0, 0), this, kBarId);
    bar_.SetColors(RGB(122, 122, 122), RGB(22, 22, 22), RGB(13, 120, 210));
    ModifyStyle(0, WS_THICKFRAME);
    CRect client;
    GetClientRect(&client);
    // Lays the parts out by hand, because OnSize does nothing for sizes that arrive before the
    // video window exists.
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    video_.ShowWindow(SW_SHOW);
    return TRUE;
}

void CPopVideoPane::OnDestroy() {
    // WM_DESTROY reaches a parent before its children are destroyed, so the file is closed while
    // the video window it draws on still exists.
    if (file_) NET_CloseFile(file_);
    file_ = nullptr;
    CPlaybackPane::OnDestroy();
}

void CPopVideoPane::OnSize(UINT nType, int cx, int cy) {
    CPlaybackPane::OnSize(nType, cx, cy);
    if (!video_.GetSafeHwnd()) return;
    // The bar sits directly above the tool strip and the video takes the rest; in a window lower
    // than both, the video gets height 0 instead of a negative one.
    const int barTop = std::max(0, cy - PaneStrip::kHeight - kBarHeight);
    video_.MoveWindow(0, 0, cx, barTop);
    bar_.MoveWindow(0, barTop, cx, kBarHeight);
    strip_.Layout(CRect(0, 0, cx, cy));
    Invalidate();
}

// Measured from the bottom right corner: a client area of 640 x 480 gives left 490, top 452, right
// 620 and bottom 478.
CRect CPopVideoPane::TimeRect() const {
    CRect client;
    GetClientRect(&client);
    // Wide enough for "59:59/59:59" in the strip's bold 20-pixel font; 80 pixels cut it off.
    return CRect(client.right - 20 - kTimeTextWidth, client.bottom - 28, client.right - 20,
                 client.bottom - 2);
}

// The remainder by 3600 drops the hours: 3725 seconds leave 125, shown as "02:05".
CString CPopVideoPane::TimeText() const {
    CString text;
    text.Format(L"%02d:%02d/%02d:%02d", position_ % 3600 / 60, position_ % 60, length_ % 3600 / 60,
                length_ % 60);
    return text;
}

// The path becomes the window title even when the file can't be opened, because PlayPause reads
// the title back to open the file again.
void CPopVideoPane::OpenFile(LPCWSTR path) {
    Stop();
    path_ = path;
    file_ = OpenPlayableFile(path, video_.m_hWnd, 0);
    SetWindowText(path_);
    if (!file_) {
        video_.SetNotice(LoadLangString(IDS_CANNOT_PLAY));
        return;
    }
    video_.SetNotice(L"");
    // Stop leaves speed_ alone, so the new handle has to be told the speed chosen earlier.
    NET_SetSpeed(file_, speed_);
    playing_ = true;
    RepaintButton(kButtonPlayPause);
    SetTimer(kPositionTimer, kPositionPeriodMs, nullptr);
}

// Also runs with no file open, since OpenFile begins with it. Path, title and speed survive, which
// lets Play start the same file again.
void CPopVideoPane::Stop() {
    if (file_) NET_CloseFile(file_);
    file_ = nullptr;
    soundOn_ = stepMode_ = paused_ = playing_ = false;
    bar_.SetPos(0);
    position_ = length_ = 0;
    // Before Create there is nothing to repaint and no timer to end.
    if (!m_hWnd) return;
    RepaintBar();
    Invalidate();
    KillTimer(kPositionTimer);
}

// playing_ stays set during a pause, so stop, step, sound, speed and snapshot still work on a
// paused file.
void CPopVideoPane::TogglePause() {
    if (file_) {
        if (paused_)
            NET_ReplayContinue(file_);
        else
            NET_ReplayPause(file_);
    }
    paused_ = !paused_;
    RepaintButton(kButtonPlayPause);
}

// The first step turns playback into step mode; later ones only ask for one more frame. The timer
// keeps running, so bar and time follow the steps.
void CPopVideoPane::StepFrame() {
    if (playing_) {
        NET_ReplayStepByStep(file_, 1, 0);
        stepMode_ = true;
        playing_ = false;
        RepaintButton(kButtonPlayPause);
        RepaintButton(kButtonStep);
    } else if (stepMode_) {
        NET_ReplayStepByStep(file_, 1, 0);
    }
}

int CPopVideoPane::ToggleAudio() {
    if (!file_) return 0;
    const int done = soundOn_ ? NET_ClientStopAudio(file_) : NET_ClientPlayAudio(file_);
    // The flag changes only after the library reports success, so the frame around the sound
    // button shows the real state.
    if (!done) return 0;
    soundOn_ = !soundOn_;
    RepaintButton(kButtonSound);
    return 1;
}

void CPopVideoPane::PlayPause() {
    if (playing_) {
        TogglePause();
    } else if (stepMode_ && file_) {
        // Leaves step mode where the steps got to and plays on from there.
        NET_ReplayStepByStep(file_, 0, 0);
        stepMode_ = false;
        playing_ = true;
        // A pause made before the first step would otherwise still count as one.
        paused_ = false;
        RepaintButton(kButtonStep);
    } else {
        // Nothing is open here, after a stop or at the end of the file, so the file named in the
        // title starts from the beginning.
        CString path;
        GetWindowText(path);
        OpenFile(path);
    }
    RepaintButton(kButtonPlayPause);
}

void CPopVideoPane::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kPositionTimer || !file_) {
        CPlaybackPane::OnTimer(nIDEvent);
        return;
    }
    const int cur = NET_ReplayCurTime(file_);
    const int total = NET_ReplayTotalTime(file_);
    // Both must hold: the position has reached the length and the library reports the end. Stop
    // clears the handle, so nothing after it may use file_.
    if (total <= cur && NET_ReplayIsEnd(file_)) {
        Stop();
        return;
    }
    bar_.SetRange(total);
    bar_.SetPos(cur);
    RepaintBar();
    length_ = total;
    position_ = cur;
    // Only the time text is redrawn, without erasing its background, which limits flicker.
    const CRect time = TimeRect();
    InvalidateRect(&time, FALSE);
}

LRESULT CPopVideoPane::OnSetSpeed(WPARAM wParam, LPARAM) {
    // The cast to int restores a negative value that travelled as an unsigned WPARAM, so the clamp
    // sees its sign.
    speed_ = std::clamp(static_cast<int>(wParam), kMinSpeed, kMaxSpeed);
    if (file_) NET_SetSpeed(file_, speed_);
    RepaintButton(kButtonSpeed);
    return Default();
}

LRESULT CPopVideoPane::OnSeekTo(WPARAM wParam, LPARAM) {
    if (file_) {
        NET_ReplaySeek(file_, static_cast<int>(wParam));
        bar_.SetPos(static_cast<int>(wParam));
        RepaintBar();
    }
    return Default();
}

// Works at speed 0 only, the value a new pane starts with. At second 4, a step of -6 gives -2 and
// is raised to 0.
void CPopVideoPane::SeekBy(int seconds) {
    if (!file_ || speed_ != 0) return;
    // The library takes the target unsigned: a negative one would land at the end.
    NET_ReplaySeek(file_, std::max(0, NET_ReplayCurTime(file_) + seconds));
    bar_.SetPos(NET_ReplayCurTime(file_));
    RepaintBar();
}

// Hides the window instead of destroying it, so the same pane can open another file.
void CPopVideoPane::OnClose() {
    Stop();
    ShowWindow(SW_HIDE);
}

void CPopVideoPane::OnCancel() { OnClose(); }

void CPopVideoPane::RepaintBar() {
    if (bar_.GetSafeHwnd()) bar_.Invalidate();
}

CString CPopVideoPane::TipOf(int code) const {
    switch (code) {
        case kButtonPlayPause: return LoadLangString(playing_ ? IDS_PAUSE : IDS_PLAY);
        case kButtonStop: return LoadLangString(IDS_STOP);
        case kButtonStep: return LoadLangString(IDS_STEP);
        case kButtonFullScreen: return LoadLangString(IDS_FULL_SCREEN);
        case kButtonSound: return LoadLangString(IDS_SOUND);
        case kButtonSnapshot: return LoadLangString(IDS_SNAPSHOT);
        case kButtonSpeed: {
            // One button carries two tips, faster before slower, split by the "|".
            CString tip = LoadLangString(IDS_FASTER);
            tip += L"|";
            tip += LoadLangString(IDS_SLOWER);
            return tip;
        }
        default: return CString();
    }
}

void CPopVideoPane::PaintStrip(CDC& dc, const CRect&) {
    strip_.DrawIcon(dc, kButtonPlayPause, playing_ && !paused_ ? kIconPause : kIconPlay);
    strip_.DrawIcon(dc, kButtonStop, kIconStop);
    strip_.DrawIcon(dc, kButtonStep, kIconStep);
    if (stepMode_) strip_.FrameButton(dc, kButtonStep);
    strip_.DrawIcon(dc, kButtonFullScreen, kIconFullScreen);
    strip_.DrawIcon(dc, kButtonSound, kIconSound);
    if (soundOn_) strip_.FrameButton(dc, kButtonSound);
    strip_.DrawIcon(dc, kButtonSnapshot, kIconSnapshot);
    strip_.DrawText(dc, strip_.RectOf(kButtonSpeed), SpeedName(speed_));
    strip_.DrawText(dc, TimeRect(), TimeText());
}

// Windows sends this message in place of the second button press, so a quick second step would be
// lost without the posted one.
void CPopVideoPane::OnLButtonDblClk(UINT nFlags, CPoint point) {
    // The second click of a double click on Step steps again.
    if (strip_.CodeAt(point) == kButtonStep)
        PostMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
    CPlaybackPane::OnLButtonDblClk(nFlags, point);
}

void CPopVideoPane::ActOn(int code) {
    switch (code) {
        case kButtonPlayPause: PlayPause(); break;
        case kButtonStop:
            if (playing_ || stepMode_) Stop();
            break;
        case kButtonStep: StepFrame(); break;
        case kButtonSpeed:
            if (playing_) ShowSpeedPopup();
            break;
        // Posted, so the size changes after the current click has been handled.
        case kButtonFullScreen: PostMessage(WM_SYSCOMMAND, IsZoomed() ? SC_RESTORE : SC_MAXIMIZE, 0); break;
        case kButtonSound:
            if (playing_) ToggleAudio();
            break;
        case kButtonSnapshot:
            if (playing_) Snapshot();
            break;
        default: break;
    }
}

void CPopVideoPane::ShowSpeedPopup() {
    // The popup is made on first use and kept for later ones.
    if (!speedPopup_.GetSafeHwnd() && !speedPopup_.Create(this)) return;
    CRect window;
    GetWindowRect(&window);
    const CRect button = strip_.RectOf(kButtonSpeed);
    CPoint origin(button.left, button.top);
    ClientToScreen(&origin);
    // Directly above the speed button.
    speedPopup_.SetWindowPos(&CWnd::wndTopMost, origin.x, origin.y - 180, 40, 180, SWP_SHOWWINDOW);
}

void CPopVideoPane::Snapshot() {
    CString path;
    const SnapshotResult result = TakeSnapshot(file_, captureFolder_, path);
    ShowSnapshotResult(m_hWnd, result, path, LoadLangString(IDS_FAILURE));
}

BOOL CPopVideoPane::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN) {
        switch (pMsg->wParam) {
            case VK_RIGHT:
            case VK_LEFT:
                // The key is swallowed even when the strip refuses it; otherwise the dialog would
                // use the arrow to move the focus.
                if (strip_.TakeArrowKey()) SeekBy(pMsg->wParam == VK_RIGHT ? 6 : -6);
                return TRUE;
            case VK_SPACE: PlayPause(); return TRUE;
            default: break;
        }
    }
    return CPlaybackPane::PreTranslateMessage(pMsg);
}
