// "Edit": single-line edits (password, read-only, number-only, limited, aligned) and
// multi-line ones (wrapped at words, scrolled by line; read-only with a border shows a long
// message). The text, caret and selection live in the control: WM_GETTEXT answers from it.
//
// Editing: a caret (drawn steadily, without blinking, while the edit has the focus), selection
// by mouse dragging, double click (a word) and Shift with the movement keys, Home/End/arrows,
// Ctrl+arrows by word, Backspace/Delete, Ctrl+A, and Ctrl+C/X/V (also WM_COPY/WM_CUT/
// WM_PASTE/WM_CLEAR) through the display backend's clipboard. Typed characters arrive as
// WM_CHAR, Chinese ones included (the backend's text input). Ctrl+letter shortcuts are read
// from WM_KEYDOWN with the Ctrl key down.
//
// A multi-line edit with WS_VSCROLL keeps its scroll bar (disabled while every line shows).
//
// EN_CHANGE follows every change of the text, the user's and WM_SETTEXT's; EN_MAXTEXT a typed or
// pasted text cut at the limit (EM_LIMITTEXT; WM_SETTEXT is not limited). Read-only and
// disabled edits ask WM_CTLCOLORSTATIC (face colour), others WM_CTLCOLOREDIT (window colour).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "control.h"

namespace px::win::controls {

class Edit : public Control {
public:
    using Control::Control;
    // What the control reads of its style; the template style marks of its styles agree.
    static const StyleSupport kStyles;

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnCreate(const CREATESTRUCT& cs) override;
    void OnPaint(HDC dc) override;
    void OnSize(int width, int height) override;
    void OnLButtonDown(POINT pt, WPARAM keys) override;
    void OnLButtonDblClk(POINT pt, WPARAM keys) override;
    void OnLButtonUp(POINT pt, WPARAM keys) override;
    void OnMouseMove(POINT pt, WPARAM keys) override;
    bool OnMouseWheel(int delta, WPARAM keys) override;
    void OnKeyDown(UINT vk) override;
    void OnChar(wchar_t ch) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnCaptureChanged() override { tracking_ = false; }
    void OnFontChanged() override {
        layoutDirty_ = true;
        UpdateScrollBar();
    }
    LRESULT OnGetDlgCode(const MSG* msg) override;

private:
    // One line as shown: [start, end) of the text, and the x offset of each of its character
    // boundaries from the line's start (xs.size() = end - start + 1).
    struct Line {
        size_t start = 0;
        size_t end = 0;
        std::vector<int> xs;
    };

    bool Multiline() const { return (Style() & ES_MULTILINE) != 0; }
    bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
    size_t SelStart() const { return std::min(caret_, anchor_); }
    size_t SelEnd() const { return std::max(caret_, anchor_); }

    // ---- messages ---------------------------------------------------------------------------
    LRESULT OnSetText(LPCWSTR text);
    LRESULT OnGetText(size_t capacity, LPWSTR out) const;
    void OnSetSel(int start, int end);
    LRESULT OnGetSel(DWORD* start, DWORD* end) const;
    void OnSetReadOnly(bool readOnly);
    void OnSetPasswordChar(wchar_t ch);
    void Copy() const;
    void Cut();
    void Paste();
    void Clear();

    // ---- editing ----------------------------------------------------------------------------
    // Replaces the selection. A user's edit is cut at the limit (EN_MAXTEXT); then EN_CHANGE.
    void ReplaceSelection(std::wstring insert, bool byUser);
    void DeleteBackward();
    void DeleteForward();
    void MoveCaret(size_t to, bool extend);
    size_t PreviousPosition(size_t at) const;  // one character back; "\r\n" counts as one
    size_t NextPosition(size_t at) const;
    size_t PreviousWord(size_t at) const;
    size_t NextWord(size_t at) const;

    // ---- layout -----------------------------------------------------------------------------
    std::wstring Shown(size_t start, size_t end) const;  // password characters, no line breaks
    void Layout();
    const std::vector<Line>& Lines();
    size_t LineOf(size_t index);
    RECT FormatRect() const;
    int LineHeight();
    int LineLeft(const Line& line);  // x of the line's start in client coordinates
    int LineTop(size_t lineIndex);
    size_t IndexAt(POINT pt);
    POINT CaretPoint();
    void ScrollToCaret();
    void ScrollLines(int lines);
    int VisibleLines();
    // Multi-line edits made with WS_VSCROLL keep their bar, disabled while all lines show.
    void UpdateScrollBar();
    void OnScroll(WORD code);

    std::wstring text_;
    size_t caret_ = 0;
    size_t anchor_ = 0;
    size_t limit_ = 32767;
    wchar_t passwordChar_ = 0;
    int scrollX_ = 0;        // single-line: pixels scrolled to the left
    size_t firstLine_ = 0;   // multi-line: the top visible line
    bool tracking_ = false;  // selecting with the mouse
    bool layoutDirty_ = true;
    std::vector<Line> lines_;
    int lineHeight_ = 0;
};

}  // namespace px::win::controls
