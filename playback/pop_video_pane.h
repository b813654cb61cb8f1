// CPopVideoPane: the large pane, one record file on its own in a resizable window with a
// position bar, a tool strip (play/pause, stop, step, full screen, sound, snapshot, speed) and
// the time played. It drives the device library's file playback itself; the speed chosen stays
// for the next file. Nothing in it waits on the user-interface thread.
#pragma once

#include "Pallox.h"
#include "afxwin.h"
#include "play_pane.h"
#include "playback_pane.h"
#include "speed_cfg_dlg.h"

class CPopVideoPane : public CPlaybackPane {
public:
    explicit CPopVideoPane(CWnd* pParent = nullptr);
    ~CPopVideoPane() override;

    // Made without a parent, hidden.
    BOOL Create();

    void OpenFile(LPCWSTR path);
    void Stop();
    void TogglePause();
    void StepFrame();
    int ToggleAudio();
    void SetCaptureFolder(const CString& folder) { captureFolder_ = folder; }

    NET_CLIENT File() const { return file_; }
    const CString& Path() const { return path_; }
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }
    bool IsStepMode() const { return stepMode_; }
    bool IsSoundOn() const { return soundOn_; }
    int Speed() const { return speed_; }
    // "mm:ss/mm:ss", the position and the length without their hours.
    CString TimeText() const;
    CPlayPane& PositionBar() { return bar_; }
    CSpeedCfgDlg& SpeedPopup() { return speedPopup_; }

    // Right, Left and Space.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    static constexpr UINT_PTR kPositionTimer = 1;
    static constexpr UINT kPositionPeriodMs = 200;
    static constexpr int kBarHeight = 10;
    static constexpr int kTimeTextWidth = 130;
    static constexpr UINT kBarId = 65536;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void ActOn(int code) override;
    CString TipOf(int code) const override;
    void PaintStrip(CDC& dc, const CRect& client) override;
    int BarHeight() const override { return kBarHeight; }
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg LRESULT OnSetSpeed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSeekTo(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void PlayPause();
    void ShowSpeedPopup();
    void Snapshot();
    void SeekBy(int seconds);
    void RepaintBar();
    CRect TimeRect() const;

    CPlayPane bar_;
    CSpeedCfgDlg speedPopup_;
    NET_CLIENT file_ = nullptr;
    CString path_;
    CString captureFolder_;
    bool playing_ = false;
    bool paused_ = false;
    bool stepMode_ = false;
    bool soundOn_ = false;
    int speed_ = 0;
    int position_ = 0;  // seconds
    int length_ = 0;    // seconds
};
