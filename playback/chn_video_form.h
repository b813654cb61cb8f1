// CChnVideoForm: the channel pane of the playback view. It plays what the time line hands it,
// a local record file from an offset or a camera's memory-card recording from a time, into its
// video window, and turns its tool strip's buttons and its keys into play commands
// (WM_PLAY_COMMAND) for the view, which calls back into it. It holds one channel: operations
// naming another channel do nothing beyond clearing flags.
//
// What was asked to play and does not play leaves the pane idle with a notice in its video
// window; a memory-card replay that cannot start, or that the camera refuses or the library
// gives up, also tells the view (WM_PLAY_FAILED) so its clock stops.
#pragma once

#include "Pallox.h"
#include "afxwin.h"
#include "playback_pane.h"

class CChnVideoForm : public CPlaybackPane {
public:
    explicit CChnVideoForm(CWnd* pParent = nullptr);
    ~CChnVideoForm() override;

    BOOL Create(CWnd* parent);

    void PlayLocalFile(LPCWSTR path, int channel, int startSeconds);
    void PlayRemote(LPCWSTR uid, int channel, LPCWSTR user, LPCWSTR password, LPCWSTR startTime);
    void TogglePause();
    void StepFrame();
    void Stop();
    void ResetChannel(int channel);
    void CloseChannel(int channel);
    bool IsChannelBusy(int channel) const;
    int ToggleAudio();
    void SetPlaying(BOOL playing);
    void SetCurrentTime(const COleDateTime& time);
    void SetLayout(int channelCount);
    // The clip range of play commands 12 and 13 (kept; nothing exports).
    void SetClipStart(const COleDateTime& time) { clipStart_ = time; }
    void SetClipEnd(const COleDateTime& time) { clipEnd_ = time; }
    const COleDateTime& ClipStart() const { return clipStart_; }
    const COleDateTime& ClipEnd() const { return clipEnd_; }

    NET_CLIENT Stream() const { return stream_; }
    int Channel() const { return channel_; }
    void SetChannel(int channel) { channel_ = channel; }
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }
    bool IsStepMode() const { return stepMode_; }
    bool IsSoundOn() const { return soundOn_; }
    int Speed() const { return speed_; }
    const COleDateTime& CurrentTime() const { return currentTime_; }

    // Esc, Right, Left and Space (see the play commands).
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void ActOn(int code) override;
    CString TipOf(int code) const override;
    void PaintStrip(CDC& dc, const CRect& client) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnPlayEvent(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void CloseStream();
    void ClearFlags();
    // Nothing plays although it was asked to: the notice, and for a memory-card replay the view
    // is told.
    void CannotPlay(bool tellView);
    void PostCommand(int command, LPARAM parameter);

    NET_CLIENT stream_ = nullptr;
    bool remoteStream_ = false;
    int channel_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    bool stepMode_ = false;
    bool soundOn_ = false;
    int speed_ = 0;
    COleDateTime currentTime_;
    COleDateTime clipStart_;
    COleDateTime clipEnd_;
};
