// CPlayerView: the centre of Brindle's frame. It hosts the channel pane (filling it) and the
// large pane (a window of its own, shown on demand), runs the record searches on workers and
// fills the time line with what they found, keeps the play position and advances it once per
// played second on timer 2, turns positions into play requests for the right piece, takes
// snapshots and opens a record file named on the command line.
#pragma once

#include <functional>
#include <optional>

#include "afxwin.h"
#include "channel_form.h"
#include "chn_video_form.h"
#include "common/device_info.h"
#include "playback_state.h"
#include "pop_video_pane.h"
#include "record_search.h"

class CPlayerView : public CFormView, public TimelineHost {
    DECLARE_DYNCREATE(CPlayerView)

public:
    CPlayerView();
    ~CPlayerView() override;

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;

    void SetDownloadFolder(const CString& folder) { downloadFolder_ = folder; }
    void SetCaptureFolder(const CString& folder);
    // The frame's full-screen switch (play command 7 passes its parameter, "only leave").
    void SetFullScreenHandler(std::function<void(BOOL onlyLeave)> handler) {
        fullScreen_ = std::move(handler);
    }
    // After a language switch: the view's texts again, and a full repaint.
    void Retranslate();

    // A path opens in the large pane; an empty one asks for a file first.
    void OpenRecordFile(LPCWSTR path);
    // The searches of the query panel: the first camera of the list, for the day. Both start a
    // worker and return 1; the time line fills when it is done.
    int SearchRemoteRecords(const DeviceInfo* cameras, int count, const SearchDay& day);
    int SearchLocalDevices(const DeviceInfo* cameras, int count, const SearchDay& day);
    bool IsSearching() const { return searchSerial_ != 0; }

    // TimelineHost.
    CWnd* CommandWindow() override { return this; }
    void SetPlayTime(int second) override;
    void RequestPlay(int channel, int index, int pieceStart, int playSecond,
                     const std::wstring& path) override;
    void CloseChannel(int channel) override;

    void OnPlayCommand(int code, LPARAM parameter);

    // The path a command line names after the quoted program path, when it holds ".h265" (any
    // case); empty otherwise.
    static CString RecordFileArgument(const CString& commandLine);
    // Timer 2's interval at a speed: 1000 / 2^s ms up to 2x, 2000 / 2^s ms above.
    static UINT ClockInterval(int speed);

    float PlayPosition() const { return position_; }
    int WholePlayPosition() const { return wholePosition_; }
    int ClockSpeed() const { return speed_; }
    const SearchDay& Day() const { return day_; }
    const CString& CurrentFile() const { return currentFile_; }
    CChnVideoForm& ChannelPane() { return chnForm_; }
    CPopVideoPane& LargePane() { return largePane_; }

    static constexpr UINT_PTR kClockTimer = 2;
    static constexpr UINT kExportCommand = 1054;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnExport();
    afx_msg LRESULT OnPlayCommandMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSearchDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPlayFailed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPlayerMapping(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRecorderFailed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRulerPosition(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void StopPlayback();
    void Follow(bool markPlaying);
    void ShowTime();
    void Tick();
    void Snapshot();
    // The common start of both searches: playback stops, the day and mode are kept, the row
    // is emptied, and the worker's pieces will come for `camera`.
    void BeginSearch(PlaybackMode mode, const SearchDay& day, const DeviceInfo* camera);

    CString captureFolder_;
    CString downloadFolder_;
    CPopVideoPane largePane_;
    CString currentFile_;
    CChnVideoForm chnForm_;
    SearchDay day_;
    float position_ = 0;
    int wholePosition_ = 0;
    int speed_ = 0;
    int searchSerial_ = 0;
    std::optional<DeviceInfo> searchCamera_;
    std::function<void(BOOL)> fullScreen_;
};
