// The prompt window: one message as white text on black, broken into lines by pixel width,
// which closes itself when its timer 12 fires. The owner creates the window, assigns the text,
// places and shows it and starts timer 12 with the delay it wants (or calls ShowAtCorner); the
// object outlives its window, and the next prompt makes a new one.
#pragma once

#include <functional>
#include <vector>

#include "afxwin.h"

class CMsgWnd : public CWnd {
public:
    // The timer that closes the window.
    static constexpr UINT_PTR kCloseTimer = 12;

    // One line of the message: where it starts and how many characters it takes.
    struct Line {
        int start;
        int length;
        bool operator==(const Line&) const = default;
    };
    // Breaks the text into lines by characters: a line ends two characters before the first
    // one that made it wider than `width` (`measure` gives the width of [from, to)), so the
    // held-back characters start the next line; the text's last character is never measured.
    // Every line takes at least one character, and a line feed ends a line.
    static std::vector<Line> BreakLines(const CString& text, int width,
                                        const std::function<int(int from, int to)>& measure);

    // Brindle's notices: 240 x 160 at the bottom right of the work area, topmost, shown, and
    // closed after 5 seconds.
    void ShowAtCorner();

    CString m_strMessage;  // assigned by the owner before it shows or repaints the window

protected:
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()
};
