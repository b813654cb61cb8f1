/*
 * Hosts a playback view above a time line in one frame window. Open registers the camera, creates
 * the window and joins the two children; it has to succeed before a search or play call, since
 * those go straight to view_. A play request travels from the time line through RequestPlay to the
 * observer and then to the view.
 */
#include "playback_frame.h"

#include "Pallox.h"
#include "common/helpers.h"
#include "playback_state.h"

BEGIN_MESSAGE_MAP(CPlaybackFrame, CFrameWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPlaybackFrame::~CPlaybackFrame() {
    // Undoes the registration only when Open made one, under the same camera id.
    if (registered_) NET_TUTKRemoveDeviceConnect(camera_.id);
}

BOOL CPlaybackFrame::Open(const DeviceInfo& camera, const CString& captureFolder, const CRect& rect) {
    camera_ = camera;
    char uid[128] = {}, user[32] = {}, password[64] = {};
    WideToAnsi(uid, sizeof(uid), camera.host);
    WideToAnsi(user, sizeof(user), camera.user);
    WideToAnsi(password, sizeof(password), camera.password);
    // An empty uid ends the && before the library call, so registered_ stays false.
    registered_ = uid[0] && NET_TUTKAddDeviceConnect(camera.id, uid, user, password);
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CPlayerView);
    if (!Create(nullptr, L"playback-frame", WS_OVERLAPPEDWINDOW, rect, nullptr, nullptr, 0, &context))
        return FALSE;
    view_ = static_cast<CPlayerView*>(GetDlgItem(AFX_IDW_PANE_FIRST));
    if (!view_ || !timeline_.Create(this)) return FALSE;
    timeline_.ShowWindow(SW_SHOW);
    timeline_.SetView(this);
    SetChannelForm(&timeline_);
    view_->SetCaptureFolder(captureFolder);
    view_->SetFullScreenHandler([this](BOOL onlyLeave) {
        if (IsZoomed())
            ShowWindow(SW_RESTORE);
        else if (!onlyLeave)
            ShowWindow(SW_MAXIMIZE);
    });
    SetActiveView(view_);
    // Creating the frame does not send this message, so the view's initial update is sent by hand.
    view_->SendMessage(WM_INITIALUPDATE);
    RecalcLayout();
    return TRUE;
}

void CPlaybackFrame::OnDestroy() {
    // Another form set since then is left in place.
    if (GetChannelForm() == &timeline_) SetChannelForm(nullptr);
    CFrameWnd::OnDestroy();
}

void CPlaybackFrame::RecalcLayout(BOOL bNotify) {
    CFrameWnd::RecalcLayout(bNotify);
    // A layout can run during Create, before the children exist.
    if (!view_ || !timeline_.GetSafeHwnd()) return;
    CRect client;
    GetClientRect(&client);
    // A client height of 500 splits at 330; at 100 the split is 0 and the time line takes all 100
    // pixels.
    const int split = std::max(0, client.Height() - kTimelineHeight);
    view_->MoveWindow(0, 0, client.Width(), split);
    timeline_.MoveWindow(0, split, client.Width(), client.Height() - split);
}

void CPlaybackFrame::SearchLocal(const SearchDay& day) { view_->SearchLocalDevices(&camera_, 1, day); }

void CPlaybackFrame::SearchCard(const SearchDay& day) { view_->SearchRemoteRecords(&camera_, 1, day); }

void CPlaybackFrame::RequestPlay(int channel, int index, int pieceStart, int playSecond,
                                 const std::wstring& path) {
    // The observer takes the play second before the piece start, the reverse of the view's order.
    if (onRequestPlay) onRequestPlay(index, playSecond, pieceStart, path);
    view_->RequestPlay(channel, index, pieceStart, playSecond, path);
}
