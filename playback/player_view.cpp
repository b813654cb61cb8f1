/*
 * Runs playback from one clock: commands arrive in OnPlayCommand, the timer calls Tick, and
 * position_, in seconds of the day, moves on and goes to the time line and the channel pane. A
 * search first stops playback and empties the row; its worker's answer comes back as
 * WM_SEARCH_DONE, and searchSerial_ ties it to the latest search. Jumps stop playback, set
 * position_ and post kPlayStart, so the restart runs from the message queue after the current
 * command has returned. The time line pointer may be null and is tested before use.
 */
#include "player_view.h"

#include <algorithm>
#include <cmath>

#include "afx_file_dialog.h"
#include "brindle_resource.h"
#include "common/language.h"
#include "memoryapi.h"
#include "playback_messages.h"
#include "playback_state.h"
#include "search_worker.h"
#include "snapshot.h"

namespace {

// Messages no window of the suite sends, which the view still takes.
constexpr UINT WM_RECORDER_FAILED = 1228;
constexpr UINT WM_PLAYER_MAPPING = 1325;
constexpr UINT WM_RULER_POSITION = 2025;

constexpr DWORD kMappingSize = 528;
// The path starts at byte 8, and its 259 units of two bytes end at byte 526, inside the 528 bytes
// mapped.
constexpr size_t kMappingPathOffset = 8;
constexpr int kMappingPathCharacters = 259;

CChannelForm* Timeline() { return GetChannelForm(); }

}  // namespace

IMPLEMENT_DYNCREATE(CPlayerView, CFormView)

BEGIN_MESSAGE_MAP(CPlayerView, CFormView)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_COMMAND(CPlayerView::kExportCommand, &CPlayerView::OnExport)
ON_MESSAGE(WM_PLAY_COMMAND, &CPlayerView::OnPlayCommandMessage)
ON_MESSAGE(WM_SEARCH_DONE, &CPlayerView::OnSearchDone)
ON_MESSAGE(WM_PLAY_FAILED, &CPlayerView::OnPlayFailed)
ON_MESSAGE(WM_PLAYER_MAPPING, &CPlayerView::OnPlayerMapping)
ON_MESSAGE(WM_RECORDER_FAILED, &CPlayerView::OnRecorderFailed)
ON_MESSAGE(WM_RULER_POSITION, &CPlayerView::OnRulerPosition)
END_MESSAGE_MAP()

CPlayerView::CPlayerView() : CFormView(IDD_PLAYER_VIEW), chnForm_(this) {}

CPlayerView::~CPlayerView() = default;

BOOL CPlayerView::PreCreateWindow(CREATESTRUCT& cs) {
    const BOOL made = CFormView::PreCreateWindow(cs);
    // Cleared after the base call, so nothing the base puts into cs.style brings the bit back.
    cs.style &= ~WS_CLIPCHILDREN;
    return made;
}

BOOL CPlayerView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    if (!CFormView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext))
        return FALSE;
    // The channel pane takes this view as its parent, so it can be made only once the base Create
    // has succeeded.
    chnForm_.Create(this);
    chnForm_.ShowWindow(SW_SHOW);
    largePane_.Create();
    // The folder may have been set before this pane's window existed, so it is passed on again
    // here.
    largePane_.SetCaptureFolder(captureFolder_);
    CRect client;
    GetClientRect(&client);
    // Size messages sent while the view was being created found no channel pane; this one fits the
    // pane to the client area.
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    return TRUE;
}

void CPlayerView::OnDestroy() {
    KillTimer(kClockTimer);
    // The large pane is created without this view as parent, so it does not go down with the
    // view's children.
    if (largePane_.GetSafeHwnd()) largePane_.DestroyWindow();
    CFormView::OnDestroy();
}

void CPlayerView::SetCaptureFolder(const CString& folder) {
    captureFolder_ = folder;
    largePane_.SetCaptureFolder(folder);
}

void CPlayerView::OnSize(UINT nType, int cx, int cy) {
    CFormView::OnSize(nType, cx, cy);
    if (chnForm_.GetSafeHwnd()) chnForm_.MoveWindow(0, 0, cx, cy);
}

// The channel pane covers the whole client area, so erasing behind it would only add flicker.
BOOL CPlayerView::OnEraseBkgnd(CDC*) { return TRUE; }

void CPlayerView::Retranslate() {
    TranslateDialog(m_hWnd, IDD_PLAYER_VIEW);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
}

// Case is folded only in the copy used for the test, so the result keeps its spelling. The search
// for the closing quote starts at 1 to pass the opening one, and + 2 skips that quote and the
// space after it: in "C:\p.exe" D:\a.h265 the quote is at 9 and the path starts at 11. Trim then
// drops quotes around the path itself. With no quote after the first character the result is
// empty.
CString CPlayerView::RecordFileArgument(const CString& commandLine) {
    CString lower = commandLine;
    lower.MakeLower();
    if (lower.Find(L".h265") < 1) return CString();
    const int quote = commandLine.Find(L'"', 1);
    if (quote < 0) return CString();
    CString path = commandLine.Mid(quote + 2);
    path.Trim(L" \"");
    return path;
}

// Must run after Create, which makes the large pane that OpenRecordFile shows.
void CPlayerView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
    TranslateDialog(m_hWnd, IDD_PLAYER_VIEW);
    const CString path = RecordFileArgument(GetProgramCommandLine());
    if (!path.IsEmpty()) OpenRecordFile(path);
}

// Null counts as empty and brings up the file dialog. Cancelling it leaves currentFile_ and the
// large pane as they were.
void CPlayerView::OpenRecordFile(LPCWSTR path) {
    CString chosen = path ? path : L"";
    if (chosen.IsEmpty()) {
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_HIDEREADONLY,
                           L"(*.H264)|*H264|ALL(*.*)|*.*||", this);
        if (dialog.DoModal() != IDOK) return;
        chosen = dialog.GetPathName();
    }
    currentFile_ = chosen;
    largePane_.CenterWindow(nullptr);
    largePane_.ShowWindow(SW_SHOW);
    largePane_.OpenFile(chosen);
}

void CPlayerView::BeginSearch(PlaybackMode mode, const SearchDay& day, const DeviceInfo* camera) {
    // Stops while the old day and mode are still in place, and sets position_ to 0.
    OnPlayCommand(kPlayStop, 0);
    day_ = day;
    SetPlaybackMode(mode);
    if (CChannelForm* form = Timeline()) {
        form->Row().Reset();
        form->RebuildMinuteMaps(0, FALSE);
        form->SetSearching(true);
    }
    // Cleared first, so a search without a camera cannot put the previous camera on the row.
    searchCamera_.reset();
    if (camera) searchCamera_ = *camera;
}

int CPlayerView::SearchRemoteRecords(const DeviceInfo* cameras, int count, const SearchDay& day) {
    BeginSearch(kPlaybackCard, day, count > 0 ? cameras : nullptr);
    // The worker gets its own copies of camera and day, since the caller's list and this view's
    // members may change while it runs. Without a camera it returns no pieces, and OnSearchDone
    // then shows the "no recordings" message.
    const std::optional<DeviceInfo> camera = searchCamera_;
    searchSerial_ = record_search::Start(m_hWnd, [camera, day] {
        if (!camera) return std::vector<RecordSegment>();
        const auto recordings = record_queries::QueryRecordFileList(
            &NET_KEConfig, camera->id, camera->user, camera->password, day.year, day.month, day.day);
        return CardPieces(recordings, day);
    });
    return 1;
}

int CPlayerView::SearchLocalDevices(const DeviceInfo* cameras, int count, const SearchDay& day) {
    BeginSearch(kPlaybackLocal, day, count > 0 ? cameras : nullptr);
    const std::optional<DeviceInfo> camera = searchCamera_;
    // Read here and not on the worker, so the search uses the time at which it was requested.
    const int64_t now = px::CurrentClock().WallTime();
    searchSerial_ = record_search::Start(m_hWnd, [camera, day, now] {
        if (!camera) return std::vector<RecordSegment>();
        return SearchAllDrives(*camera, 1, day, now);
    });
    return 1;
}

LRESULT CPlayerView::OnSearchDone(WPARAM wParam, LPARAM) {
    const int serial = static_cast<int>(wParam);
    // The answer to a search that a newer one has replaced is dropped; otherwise its pieces would
    // land on a row already reset for another day or camera.
    if (serial != searchSerial_) return 0;
    std::optional<std::vector<RecordSegment>> pieces = record_search::Take(serial);
    if (!pieces) return 0;
    // 0 means no search is running, so IsSearching turns false even when nothing was found.
    searchSerial_ = 0;
    CChannelForm* form = Timeline();
    if (form) form->SetSearching(false);
    if (form && searchCamera_ && !pieces->empty()) {
        ChannelTimeline& row = form->Row();
        const bool local = GetPlaybackMode() == kPlaybackLocal;
        row.channel = 1;  // the first (and only) camera searched
        row.device = searchCamera_;
        row.name = searchCamera_->name.Str().substr(0, 127);
        row.visible = true;
        row.segments = std::move(*pieces);
        // Each piece takes the row's channel number. Local pieces also end one earlier than the
        // search reported, while card pieces keep their end.
        for (RecordSegment& piece : row.segments) {
            piece.channel = row.channel;
            if (local) piece.end -= 1;
        }
        chnForm_.SetLayout(1);
        chnForm_.SetCurrentTime(day_.valid ? COleDateTime(day_.year, day_.month, day_.day, 0, 0, 0)
                                           : COleDateTime());
        chnForm_.SetChannel(row.channel);
        form->RebuildMinuteMaps(1, TRUE);
        return 0;
    }
    // Reached when there is no time line, no camera was given or no piece came back.
    const CString text = LoadLangString(IDS_NO_RECORDINGS);
    ::MessageBox(m_hWnd, text, L"", MB_OK);
    return 0;
}

void CPlayerView::SetPlayTime(int second) {
    position_ = static_cast<float>(second);
    ShowTime();
}

void CPlayerView::ShowTime() {
    // The clamp keeps the shown time within the day. Second 3661 adds 1 hour, 1 minute and 1
    // second to the searched day's midnight, or to COleDateTime's zero day when no valid day is
    // set.
    const int second = std::clamp(static_cast<int>(position_), 0, kSecondsPerDay - 1);
    COleDateTime time = day_.valid ? COleDateTime(day_.year, day_.month, day_.day, 0, 0, 0) : COleDateTime();
    time += COleDateTimeSpan(0, second / 3600, second / 60 % 60, second % 60);
    chnForm_.SetCurrentTime(time);
}

void CPlayerView::RequestPlay(int channel, int, int pieceStart, int playSecond, const std::wstring& path) {
    // A local file is opened at an offset from its piece's start: a piece from 36000 played at
    // 36090 starts 90 seconds in. The request is ignored for a channel the pane does not show, and
    // while a stream is open, so a repeated request does not restart the running file.
    if (GetPlaybackMode() == kPlaybackLocal) {
        if (channel == chnForm_.Channel() && !chnForm_.Stream())
            chnForm_.PlayLocalFile(path.c_str(), channel, playSecond - pieceStart);
        return;
    }
    CChannelForm* form = Timeline();
    // A card replay needs the camera that OnSearchDone stored on the row, and a busy channel is
    // not opened a second time.
    if (!form || !form->Row().device || chnForm_.IsChannelBusy(channel)) return;
    const DeviceInfo& camera = *form->Row().device;
    // The camera gets a time of day instead of an offset: second 36090 becomes 10:01:30 on the
    // searched day.
    CString start;
    start.Format(L"%04d-%02d-%02d %02d:%02d:%02d", day_.year, day_.month, day_.day, playSecond / 3600,
                 playSecond / 60 % 60, playSecond % 60);
    chnForm_.PlayRemote(camera.host, channel, camera.user, camera.password, start);
}

void CPlayerView::CloseChannel(int channel) { chnForm_.CloseChannel(channel); }

// Tick advances two seconds at a time above speed 1, so the interval doubles there to match. Speed
// 1 ticks every 500 ms by one second, speed 2 every 500 ms by two, speed 4 every 125 ms by two,
// and speed -4 every 16000 ms by one.
UINT CPlayerView::ClockInterval(int speed) {
    speed = std::clamp(speed, kMinSpeed, kMaxSpeed);
    const double rate = std::ldexp(1.0, speed);
    return static_cast<UINT>(rate <= 2 ? 1000 / rate : 2000 / rate);
}

// Leaves position_ alone, so callers can show it or resume from it; kPlayStop sets it to 0
// afterwards.
void CPlayerView::StopPlayback() {
    KillTimer(kClockTimer);
    chnForm_.Stop();
    if (CChannelForm* form = Timeline()) {
        // TrackPlayTime can change the variable it is given, so it gets a separate one and
        // position_ stays untouched.
        float none = -1;
        form->TrackPlayTime(none, false);
    }
}

// Starts the clock at the current position; without rows it does nothing, so no timer is started
// for an empty time line. TrackPlayTime comes first because it can move position_, and
// wholePosition_ and the shown time must follow the moved value.
void CPlayerView::Follow(bool markPlaying) {
    CChannelForm* form = Timeline();
    if (!form || form->RowCount() == 0) return;
    form->TrackPlayTime(position_, GetPlaybackMode() == kPlaybackCard);
    wholePosition_ = static_cast<int>(position_);
    ShowTime();
    // A piece that could not start leaves the pane idle and saying so; the clock runs over it
    // to the next one (a memory-card replay that fails stops the clock itself).
    if (markPlaying && chnForm_.Stream()) chnForm_.SetPlaying(TRUE);
    SetTimer(kClockTimer, 1000, nullptr);
}

LRESULT CPlayerView::OnPlayCommandMessage(WPARAM wParam, LPARAM lParam) {
    OnPlayCommand(static_cast<int>(wParam), lParam);
    return 0;
}

void CPlayerView::OnPlayCommand(int code, LPARAM parameter) {
    CChannelForm* form = Timeline();
    const bool hasRows = form && form->RowCount() != 0;
    switch (code) {
        case kPlayStart: Follow(parameter == 0); break;
        case kPlayPauseToggle:
            chnForm_.TogglePause();
            // Parameter 0 halts the clock; any other value starts it at the interval of the
            // current speed.
            if (parameter == 0)
                KillTimer(kClockTimer);
            else
                SetTimer(kClockTimer, ClockInterval(speed_), nullptr);
            break;
        case kPlayStop:
            StopPlayback();
            position_ = 0;
            // A parameter of 1 or more means play again from that second; 0 just stops.
            if (parameter >= 1 && hasRows) {
                SetPlayTime(static_cast<int>(parameter));
                PostMessage(WM_PLAY_COMMAND, kPlayStart, 0);
            }
            break;
        // Unlike kPlayStop this keeps position_, so parameter 1 resumes at the second where
        // stepping began.
        case kPlayLeaveStep:
            StopPlayback();
            if (parameter == 1 && hasRows) {
                SetPlayTime(static_cast<int>(position_));
                PostMessage(WM_PLAY_COMMAND, kPlayStart, 0);
            }
            break;
        case kPlayGoTo:
            StopPlayback();
            SetPlayTime(static_cast<int>(parameter));
            PostMessage(WM_PLAY_COMMAND, kPlayStart, 0);
            break;
        case kPlayStep:
            // With the clock stopped, position_ stays put while single frames are shown.
            KillTimer(kClockTimer);
            chnForm_.StepFrame();
            break;
        case kPlaySpeed:
            speed_ = std::clamp(static_cast<int>(parameter), kMinSpeed, kMaxSpeed);
            // Setting a timer under an id already in use replaces it, so the new interval takes
            // effect at once.
            SetTimer(kClockTimer, ClockInterval(speed_), nullptr);
            break;
        case kPlayFullScreen:
            if (fullScreen_) fullScreen_(parameter != 0);
            break;
        case kPlaySound: chnForm_.ToggleAudio(); break;
        case kPlaySnapshot: Snapshot(); break;
        case kPlayChannel:
            if (form) form->SelectChannel(static_cast<int>(parameter));
            chnForm_.ResetChannel(static_cast<int>(parameter));
            // position_ survives the stop, so the chosen channel goes on from the same second.
            StopPlayback();
            Follow(true);
            break;
        case kPlayClipStart:
        case kPlayClipEnd: {
            const int second = std::clamp(static_cast<int>(position_), 0, kSecondsPerDay - 1);
            // Uses COleDateTime's zero day, so the value carries just a time of day.
            const COleDateTime time(1899, 12, 30, second / 3600, second / 60 % 60, second % 60);
            if (code == kPlayClipStart)
                chnForm_.SetClipStart(time);
            else
                chnForm_.SetClipEnd(time);
            break;
        }
        case kPlayForward:
        case kPlayBack:
            // The jumps of 6 seconds work only at normal speed. They stop at the ends of the day:
            // going back from second 3 gives 0, not -3.
            if (chnForm_.Speed() != 0) break;
            StopPlayback();
            position_ = code == kPlayForward ? std::min<float>(position_ + 6, kSecondsPerDay - 1)
                                             : std::max<float>(position_ - 6, 0);
            SetPlayTime(static_cast<int>(position_));
            PostMessage(WM_PLAY_COMMAND, kPlayStart, 0);
            break;
        default: break;  // 8 and 14 do nothing
    }
}

LRESULT CPlayerView::OnPlayFailed(WPARAM, LPARAM) {
    // The camera's replay did not start or ended: the clock stops where it is.
    StopPlayback();
    ShowTime();
    return 0;
}

void CPlayerView::Tick() {
    CChannelForm* form = Timeline();
    const bool fast = speed_ > 1;
    const int step = fast ? 2 : 1;
    // Tested before moving, so a tick cannot carry position_ to the end of the day or past it;
    // reaching that point acts as a stop and sets position_ to 0.
    if (position_ + step >= kSecondsPerDay) {
        OnPlayCommand(kPlayStop, 0);
        return;
    }
    const bool follow = GetPlaybackMode() == kPlaybackCard;
    position_ += 1;
    const float set = position_;
    if (form) form->TrackPlayTime(position_, follow);
    // A fast tick takes its two seconds one by one, so the time line sees each of them: from 100
    // it gets 101, then 102. If TrackPlayTime moved position_ on the first call, the second step
    // is left out and the moved value stands. The comparison is exact because float holds whole
    // numbers of this size without rounding.
    if (fast && position_ == set) {
        position_ += 1;
        if (form) form->TrackPlayTime(position_, follow);
    }
    ShowTime();
}

void CPlayerView::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kClockTimer)
        Tick();
    else
        CFormView::OnTimer(nIDEvent);
}

void CPlayerView::Snapshot() {
    CString path;
    const SnapshotResult result = TakeSnapshot(chnForm_.Stream(), captureFolder_, path);
    ShowSnapshotResult(m_hWnd, result, path, L"");
}

void CPlayerView::OnExport() {
    // Nothing fills the export list, so nothing is ever chosen.
    const CString text = LoadLangString(IDS_NO_FILE_SELECTED);
    ::MessageBox(m_hWnd, text, L"", MB_OK);
}

LRESULT CPlayerView::OnPlayerMapping(WPARAM, LPARAM) {
    const HANDLE mapping = ::OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, L"PLAYER");
    if (!mapping) return 0;
    if (const auto* view =
            static_cast<const uint8_t*>(::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kMappingSize))) {
        // UTF-16 from byte 8, at most 259 code units; a lone surrogate reads as U+FFFD.
        std::wstring path;
        // Ends at a zero unit or after 259 units, so the path needs no terminator. The unit after
        // a high surrogate is read only while it is still within that limit.
        for (int i = 0; i < kMappingPathCharacters; ++i) {
            const auto unitAt = [&](int index) {
                const size_t at = kMappingPathOffset + static_cast<size_t>(index) * 2;
                return static_cast<unsigned>(view[at] | view[at + 1] << 8);
            };
            const unsigned unit = unitAt(i);
            if (unit == 0) break;
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < kMappingPathCharacters &&
                unitAt(i + 1) >= 0xDC00 && unitAt(i + 1) < 0xE000) {
                path.push_back(
                    static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (unitAt(++i) - 0xDC00)));
            } else {
                path.push_back(static_cast<wchar_t>(unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit));
            }
        }
        ::UnmapViewOfFile(view);
        // Only the name is kept; no file is opened here.
        currentFile_ = CString(std::move(path));
    }
    ::CloseHandle(mapping);
    return 0;
}

LRESULT CPlayerView::OnRecorderFailed(WPARAM, LPARAM) {
    const CString text = LoadLangString(IDS_RECORDER_CONNECT_FAILED);
    ::MessageBox(m_hWnd, text, L"", MB_ICONEXCLAMATION);
    return 0;
}

LRESULT CPlayerView::OnRulerPosition(WPARAM, LPARAM) { return 0; }  // the view has no ruler
