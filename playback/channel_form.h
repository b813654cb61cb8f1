// CChannelForm: the time line below the playback view. It shows when the searched day holds
// recordings, one coloured run per record type and minute, in a window of 24, 12, 6 or 3 hours,
// with record-type filters and a cursor at the play time that the operator drags or places by
// double click. It decides which piece plays at a play time (channel_timeline.h) and asks the
// view to play it, moving the play time over gaps.
#pragma once

#include <array>
#include <vector>

#include "afxwin.h"
#include "channel_timeline.h"
#include "color_check_box.h"
#include "paint_buffer.h"
#include "png_image.h"

// What the time line needs of the playback view.
class TimelineHost : public TimelinePlayer {
public:
    // The window that takes the time line's play commands (WM_PLAY_COMMAND).
    virtual CWnd* CommandWindow() = 0;
    virtual void SetPlayTime(int second) = 0;
};

class CChannelForm : public CDialog {
public:
    explicit CChannelForm(CWnd* pParent = nullptr);

    BOOL Create(CWnd* parent);
    void SetView(TimelineHost* view) { view_ = view; }

    // Fills the row from a list of pieces (of the first piece's channel), named "Channel n".
    void BuildFromRecords(const std::vector<RecordSegment>& segments);
    // After the searches wrote the row: the minute maps anew, codes taken as filter bits with
    // `remap`; (0, 0) clears the time line.
    void RebuildMinuteMaps(int rowCount, BOOL remap);
    void SelectChannel(int channel);
    int TrackPlayTime(float& t, bool follow);
    void ComputeStartHour();
    void SetFilter(int controlId, BOOL checked);
    // While a search runs, the time area says so.
    void SetSearching(bool searching);

    ChannelTimeline& Row() { return row_; }
    int RowCount() const { return rowCount_; }
    int Span() const { return span_; }
    int FirstHour() const { return firstHour_; }
    int FilterMask() const { return mask_; }
    int LastTracked() const { return lastTracked_; }
    float CursorMinutes() const { return cursorMinutes_; }
    const CRect& CursorRect() const { return cursorRect_; }
    bool IsDragging() const { return dragging_; }
    bool IsCursorHovered() const { return cursorHovered_; }
    bool IsSearching() const { return searching_; }
    // The time area: right of the label column, between the header and the footer.
    CRect TimeArea() const;
    CRect RowRect() const;
    CString TooltipText() const { return tipText_; }
    static COLORREF MapColor(int bit);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    static constexpr int kLabelWidth = 100;
    static constexpr int kHeaderHeight = 24;
    static constexpr int kFooterHeight = 50;
    static constexpr int kCursorWidth = 4;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnSpanChanged();
    afx_msg LRESULT OnFilterCheck(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    class Player;

    double PixelsPerHour() const;
    double PixelsPerMinute() const;
    // The cursor's x for a time in minutes; nothing while the area has no width.
    std::optional<int> CursorX(double minutes) const;
    void PlaceCursor(int left);
    // The cursor at its time, or none while the area has no width.
    void PlaceCursorAtTime();
    // The cursor placed under client x (kept inside the area); false while the area is empty.
    bool MoveCursorTo(int x);
    void RemarkAll(bool remap);
    void PostCommand(int command, LPARAM parameter);
    CRect ArrowRect(bool right) const;
    void PaintRuns(CDC& dc, const CRect& row) const;
    void PaintHeader(CDC& dc, const CRect& client) const;

    TimelineHost* view_ = nullptr;
    ChannelTimeline row_;
    int rowCount_ = 0;
    int span_ = 24;
    int firstHour_ = 0;
    int mask_ = kFilterAll;
    CRect cursorRect_;
    float cursorMinutes_ = 0;
    int lastTracked_ = 0;
    bool dragging_ = false;
    bool cursorHovered_ = false;
    int arrowState_ = -1;  // 2 left pressed, 3 right pressed
    bool searching_ = false;
    int markedWidth_ = -1;  // the area width the maps were marked for
    CComboBox spanCombo_;
    std::array<CColorCheckBox, 7> filters_;
    CToolTipCtrl tooltip_;
    CString tipText_;
    PngImage leftArrow_;
    PngImage rightArrow_;
    CBrush background_;
    CFont font_;
    PaintBuffer buffer_;
};
