// A frame for trying and testing Brindle's playback core without the program around it: the
// playback view above the channel time line, for one fixed camera (registered with the device
// library while the frame lives) in place of the query panel. The time line's requests pass
// through the frame, which tells an observer what starts to play.
#pragma once

#include <functional>
#include <string>

#include "afxwin.h"
#include "channel_form.h"
#include "common/device_info.h"
#include "player_view.h"

class CPlaybackFrame : public CFrameWnd, public TimelineHost {
public:
    CPlaybackFrame() = default;
    ~CPlaybackFrame() override;

    // Makes the frame (hidden) with its view and time line, snapshots below `captureFolder`.
    BOOL Open(const DeviceInfo& camera, const CString& captureFolder,
              const CRect& rect = CRect(0, 0, 1100, 700));

    void SearchLocal(const SearchDay& day);
    void SearchCard(const SearchDay& day);

    CPlayerView& View() { return *view_; }
    CChannelForm& Timeline() { return timeline_; }
    const DeviceInfo& Camera() const { return camera_; }

    // Told of every piece the time line asks to play: its index, the play second and its
    // start second.
    std::function<void(int index, int playSecond, int pieceStart, const std::wstring& path)> onRequestPlay;

    // TimelineHost: the view's, with the observer first.
    CWnd* CommandWindow() override { return view_; }
    void SetPlayTime(int second) override { view_->SetPlayTime(second); }
    void RequestPlay(int channel, int index, int pieceStart, int playSecond,
                     const std::wstring& path) override;
    void CloseChannel(int channel) override { view_->CloseChannel(channel); }

    void RecalcLayout(BOOL bNotify = TRUE) override;

    static constexpr int kTimelineHeight = 170;

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    DeviceInfo camera_;
    bool registered_ = false;
    CPlayerView* view_ = nullptr;
    CChannelForm timeline_;
};
