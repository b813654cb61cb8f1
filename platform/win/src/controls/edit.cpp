/*
 * Implements a single-line and multi-line text edit control on one string, with the selection
 * running between the indexes anchor_ and caret_. Typing, pasting and deleting all end in
 * ReplaceSelection, which applies the length limit, moves the caret and notifies the parent.
 * Layout splits the text into lines with the pixel offset of every character boundary; painting,
 * hit testing and caret placement read these through Lines. It runs when first needed after
 * layoutDirty_ is set, so code that changes text, password character or size must set that flag
 * before it calls anything that measures. Scrolling is held in scrollX_ for a single line and in
 * firstLine_ for several.
 */
#include "edit.h"

#include <cwctype>

#include "clipboard.h"
#include "control_drawing.h"

namespace px::win::controls {

const StyleSupport Edit::kStyles{0,
                                 {},
                                 ES_CENTER | ES_RIGHT | ES_MULTILINE | ES_PASSWORD | ES_AUTOVSCROLL |
                                     ES_AUTOHSCROLL | ES_NOHIDESEL | ES_READONLY | ES_WANTRETURN | ES_NUMBER};

namespace {

constexpr int kMargin = 2;  // text from the left and right edges of the client area
constexpr size_t kLimitWithoutLimit = 0x7FFFFFFE;
constexpr int kWheelLines = 3;

// GetKeyState sets the top bit while a key is held, which makes the result negative.
bool KeyDown(UINT vk) { return GetKeyState(static_cast<int>(vk)) < 0; }

// Letters, digits and every character that is neither a space nor ASCII punctuation (CJK).
bool IsWordChar(wchar_t c) {
    // The underscore counts as a letter, so an identifier is one word for Ctrl+arrows and
    // double-clicks.
    if (c < 0x80) return std::iswalnum(static_cast<wint_t>(c)) || c == L'_';
    return !std::iswspace(static_cast<wint_t>(c));
}

// Line breaks of pasted text as the edit keeps them.
std::wstring WithLineBreaks(const std::wstring& text, bool multiline) {
    // Turns CR, LF or CR LF into CR LF, the break that caret movement and Layout treat as one:
    // "a\nb\r\nc" becomes "a\r\nb\r\nc".
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c != L'\r' && c != L'\n') {
            out.push_back(c);
            continue;
        }
        if (!multiline) break;  // a single line takes the first line only
        out += L"\r\n";
        // Skips the LF of a pair, which would otherwise add a second break.
        if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    }
    return out;
}

}  // namespace

bool Edit::OnCreate(const CREATESTRUCT& cs) {
    // The window name may be a resource number instead of a pointer, and must not be read as a
    // string then.
    if (cs.lpszName && !IS_INTRESOURCE(cs.lpszName)) text_ = cs.lpszName;
    if (Style() & ES_PASSWORD) passwordChar_ = L'*';
    UpdateScrollBar();
    return true;
}

std::optional<LRESULT> Edit::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SETTEXT: return OnSetText(reinterpret_cast<LPCWSTR>(lParam));
        case WM_GETTEXT: return OnGetText(wParam, reinterpret_cast<LPWSTR>(lParam));
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text_.size());
        // The casts to int turn an all-ones parameter into -1, which OnSetSel treats specially.
        case EM_SETSEL: OnSetSel(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
        case EM_GETSEL: return OnGetSel(reinterpret_cast<DWORD*>(wParam), reinterpret_cast<DWORD*>(lParam));
        // Text put in by the program is not held to the limit, but EN_CHANGE is still sent.
        case EM_REPLACESEL:
            ReplaceSelection(lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"", false);
            return 0;
        // Affects later input alone; text already longer than the new limit is kept.
        case EM_LIMITTEXT: limit_ = wParam ? wParam : kLimitWithoutLimit; return 0;
        case EM_GETLIMITTEXT: return static_cast<LRESULT>(limit_);
        case EM_SETREADONLY: OnSetReadOnly(wParam != 0); return TRUE;
        case EM_SETPASSWORDCHAR: OnSetPasswordChar(static_cast<wchar_t>(wParam)); return 0;
        case EM_GETPASSWORDCHAR: return passwordChar_;
        case EM_GETLINECOUNT: return static_cast<LRESULT>(Lines().size());
        case WM_VSCROLL: OnScroll(LOWORD(wParam)); return 0;
        case EM_GETFIRSTVISIBLELINE: return static_cast<LRESULT>(Multiline() ? firstLine_ : 0);
        case WM_COPY: Copy(); return 0;
        case WM_CUT: Cut(); return 0;
        case WM_PASTE: Paste(); return 0;
        case WM_CLEAR: Clear(); return 0;
        default: return std::nullopt;
    }
}

// ---- messages -------------------------------------------------------------------------------

LRESULT Edit::OnSetText(LPCWSTR text) {
    // A null pointer empties the text. The length limit is not applied here.
    text_ = text ? text : L"";
    // The old positions could lie beyond the end of the new text.
    caret_ = anchor_ = 0;
    scrollX_ = 0;
    firstLine_ = 0;
    // Must come before UpdateScrollBar, which counts the lines and would otherwise use the old
    // ones.
    layoutDirty_ = true;
    UpdateScrollBar();
    Invalidate();
    NotifyCommand(EN_CHANGE);
    return TRUE;
}

LRESULT Edit::OnGetText(size_t capacity, LPWSTR out) const {
    if (!out || capacity == 0) return 0;
    // The capacity includes the terminating zero: "Hello" into 4 characters gives "Hel" and
    // returns 3.
    const size_t n = std::min(text_.size(), capacity - 1);
    text_.copy(out, n);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

void Edit::OnSetSel(int start, int end) {
    // A start of -1 drops the selection and leaves the caret where it is.
    if (start == -1) {
        anchor_ = caret_;
    } else {
        const size_t size = text_.size();
        // A negative end stands for the end of the text, so 0 and -1 select everything. Positions
        // too large are cut to the length. A start beyond the end is allowed and puts the caret
        // before the anchor.
        anchor_ = start < 0 ? size : std::min(static_cast<size_t>(start), size);
        caret_ = end < 0 ? size : std::min(static_cast<size_t>(end), size);
    }
    ScrollToCaret();
    Invalidate();
}

LRESULT Edit::OnGetSel(DWORD* start, DWORD* end) const {
    if (start) *start = static_cast<DWORD>(SelStart());
    if (end) *end = static_cast<DWORD>(SelEnd());
    // The packed result has 16 bits for each position, so larger ones are given as 65535; the
    // pointers receive the full values.
    return MAKELONG(static_cast<WORD>(std::min<size_t>(SelStart(), 0xFFFF)),
                    static_cast<WORD>(std::min<size_t>(SelEnd(), 0xFFFF)));
}

void Edit::OnSetReadOnly(bool readOnly) {
    // ReadOnly and the painting follow the style, so changing the bit is enough.
    SetStyle(readOnly ? Style() | ES_READONLY : Style() & ~ES_READONLY);
    Invalidate();
}

void Edit::OnSetPasswordChar(wchar_t ch) {
    passwordChar_ = ch;
    SetStyle(ch ? Style() | ES_PASSWORD : Style() & ~ES_PASSWORD);
    // The characters drawn change with the password character, and with them all measured widths.
    layoutDirty_ = true;
    Invalidate();
}

void Edit::Copy() const {
    // Password text is kept off the clipboard, and an empty selection leaves the clipboard's
    // content alone.
    if (passwordChar_ || SelStart() == SelEnd()) return;
    SetClipboardText(text_.substr(SelStart(), SelEnd() - SelStart()));
}

void Edit::Cut() {
    // The same conditions as in Copy are tested here too, because otherwise password text would be
    // deleted without having been copied.
    if (passwordChar_ || ReadOnly() || SelStart() == SelEnd()) return;
    Copy();
    ReplaceSelection(L"", true);
}

void Edit::Paste() {
    if (ReadOnly()) return;
    const std::wstring pasted = WithLineBreaks(ClipboardText(), Multiline());
    // An empty clipboard must not delete the selection.
    if (!pasted.empty()) ReplaceSelection(pasted, true);
}

void Edit::Clear() {
    if (!ReadOnly() && SelStart() != SelEnd()) ReplaceSelection(L"", true);
}

// ---- editing --------------------------------------------------------------------------------

void Edit::ReplaceSelection(std::wstring insert, bool byUser) {
    const size_t start = SelStart(), end = SelEnd();
    bool cut = false;
    if (byUser) {
        // The selected text is about to go, so it does not count against the limit. With 10
        // characters, 4 of them selected, and a limit of 8, 6 are kept and there is room for 2.
        const size_t kept = text_.size() - (end - start);
        // Text already over the limit leaves no room instead of an underflowing difference;
        // deleting still works.
        const size_t room = limit_ > kept ? limit_ - kept : 0;
        if (insert.size() > room) {
            insert.resize(room);
            cut = true;
        }
    }
    // Nothing to insert and nothing to remove: no EN_CHANGE. If there is a selection it is deleted
    // even when the limit left nothing of the insertion.
    if (insert.empty() && start == end) {
        if (cut) NotifyCommand(EN_MAXTEXT);
        return;
    }
    text_.replace(start, end - start, insert);
    caret_ = anchor_ = start + insert.size();
    // ScrollToCaret measures the text, so the old layout must be marked stale first.
    layoutDirty_ = true;
    ScrollToCaret();
    Invalidate();
    // Sent once text, caret and scroll position agree, since the parent may read or set the text
    // from its handler.
    NotifyCommand(EN_CHANGE);
    if (cut) NotifyCommand(EN_MAXTEXT);
}

void Edit::DeleteBackward() {
    if (SelStart() == SelEnd()) {
        if (caret_ == 0) return;
        // Selects the character before the caret, or a whole CR LF, and lets ReplaceSelection
        // remove it. Read-only is for the callers to check, here and in DeleteForward.
        anchor_ = PreviousPosition(caret_);
    }
    ReplaceSelection(L"", true);
}

void Edit::DeleteForward() {
    if (SelStart() == SelEnd()) {
        if (caret_ >= text_.size()) return;
        anchor_ = NextPosition(caret_);
    }
    ReplaceSelection(L"", true);
}

void Edit::MoveCaret(size_t to, bool extend) {
    // Positions past the end are cut to the length. Unless the selection is being extended, the
    // anchor follows and the selection becomes empty.
    caret_ = std::min(to, text_.size());
    if (!extend) anchor_ = caret_;
    ScrollToCaret();
    Invalidate();
}

size_t Edit::PreviousPosition(size_t at) const {
    if (at == 0) return 0;
    // A CR LF is stepped over as one: in "a\r\nb" the position before 3 is 1, and in NextPosition
    // the one after 1 is 3.
    if (at >= 2 && text_[at - 1] == L'\n' && text_[at - 2] == L'\r') return at - 2;
    return at - 1;
}

size_t Edit::NextPosition(size_t at) const {
    if (at >= text_.size()) return text_.size();
    if (text_[at] == L'\r' && at + 1 < text_.size() && text_[at + 1] == L'\n') return at + 2;
    return at + 1;
}

size_t Edit::PreviousWord(size_t at) const {
    while (at > 0 && std::iswspace(static_cast<wint_t>(text_[at - 1]))) --at;
    // A punctuation mark is a stop of its own. In "foo, bar" the stops from the end are 5, 3 and
    // 0.
    if (at > 0 && !IsWordChar(text_[at - 1])) return at - 1;
    while (at > 0 && IsWordChar(text_[at - 1])) --at;
    return at;
}

size_t Edit::NextWord(size_t at) const {
    // Skips one word or one punctuation mark, then the space after it, to stop at the next start:
    // "foo, bar" gives 3, 5 and 8. Line breaks are space, so the move runs on into the next line.
    const size_t size = text_.size();
    if (at < size && !IsWordChar(text_[at]) && !std::iswspace(static_cast<wint_t>(text_[at])))
        ++at;
    else
        while (at < size && IsWordChar(text_[at])) ++at;
    while (at < size && std::iswspace(static_cast<wint_t>(text_[at]))) ++at;
    return at;
}

// ---- layout ---------------------------------------------------------------------------------

std::wstring Edit::Shown(size_t start, size_t end) const {
    // Whatever is shown has as many characters as the stored text, so offsets measured on it can
    // be indexed by text positions. Line breaks become spaces for the same reason.
    if (passwordChar_) return std::wstring(end - start, passwordChar_);
    std::wstring s = text_.substr(start, end - start);
    for (wchar_t& c : s)
        if (c == L'\r' || c == L'\n') c = L' ';
    return s;
}

RECT Edit::FormatRect() const {
    RECT r = ClientRect();
    r.left += kMargin;
    // At least one pixel wide, even in a window narrower than its margins.
    r.right = std::max(r.left + 1, r.right - kMargin);
    if (Multiline()) r.top += 1;
    return r;
}

void Edit::Layout() {
    if (!layoutDirty_) return;
    layoutDirty_ = false;
    lines_.clear();
    MeasureDc measure(Font());
    TEXTMETRIC tm;
    GetTextMetrics(measure.Dc(), &tm);
    // Never below 1, because IndexAt and VisibleLines divide by it.
    lineHeight_ = std::max<int>(1, tm.tmHeight);
    // Prefix widths of [start, end): xs[k] is the width of its first k characters.
    auto widths = [&](size_t start, size_t end) {
        const std::wstring shown = Shown(start, end);
        // One entry more than there are characters, with xs[0] = 0, so the width of any stretch is
        // the difference of two entries. The measuring call fills the rest from index 1; as no fit
        // count is asked for, its maximum width of 0 does not matter.
        std::vector<int> xs(shown.size() + 1, 0);
        SIZE size{};
        GetTextExtentExPoint(measure.Dc(), shown.c_str(), static_cast<int>(shown.size()), 0, nullptr,
                             xs.data() + 1, &size);
        return xs;
    };
    if (!Multiline()) {
        // Even an empty text gives one line with one offset, which lets callers use lines[0] and
        // xs.back() unchecked.
        lines_.push_back(Line{0, text_.size(), widths(0, text_.size())});
        return;
    }
    // A multi-line edit wraps unless it has ES_AUTOHSCROLL.
    const bool wrap = !(Style() & ES_AUTOHSCROLL);
    const int width = FormatRect().right - FormatRect().left;
    size_t paragraph = 0;
    for (;;) {
        size_t end = text_.find_first_of(L"\r\n", paragraph);
        if (end == std::wstring::npos) end = text_.size();
        const std::vector<int> xs = widths(paragraph, end);
        size_t lineStart = paragraph;
        // The body runs at least once, so an empty paragraph still gets its empty line.
        do {
            size_t lineEnd = end;
            if (wrap) {
                // The longest start of the rest that fits, broken after a space if one is in it.
                size_t fits = lineStart + 1;
                while (fits < end && xs[fits + 1 - paragraph] - xs[lineStart - paragraph] <= width) ++fits;
                // With 10-pixel characters and a width of 40, "ab cdefgh" first fits 4 characters,
                // then goes back to the space: "ab ", "cdef", "gh". A word too long for the line
                // is broken where it stops fitting, and one character is taken however narrow the
                // line, so the loop moves on.
                if (fits < end) {
                    lineEnd = fits;
                    for (size_t k = fits; k > lineStart + 1; --k)
                        if (text_[k - 1] == L' ') {
                            lineEnd = k;
                            break;
                        }
                }
            }
            Line line{lineStart, lineEnd, {}};
            // Offsets are made relative to the line's own start; the last entry is the line's
            // width.
            for (size_t k = lineStart; k <= lineEnd; ++k)
                line.xs.push_back(xs[k - paragraph] - xs[lineStart - paragraph]);
            lines_.push_back(std::move(line));
            lineStart = lineEnd;
        } while (lineStart < end);
        // A text that ends in a break does not stop here but goes round once more, which gives the
        // empty last line the caret can stand on.
        if (end == text_.size()) break;
        paragraph =
            end + ((text_[end] == L'\r' && end + 1 < text_.size() && text_[end + 1] == L'\n') ? 2 : 1);
    }
}

// The reference holds until the next new layout, which clears and refills the vector. There is at
// least one line.
const std::vector<Edit::Line>& Edit::Lines() {
    Layout();
    return lines_;
}

int Edit::LineHeight() {
    Layout();
    return lineHeight_;
}

size_t Edit::LineOf(size_t index) {
    const auto& lines = Lines();
    for (size_t i = lines.size(); i-- > 0;)
        if (lines[i].start <= index) return i;
    return 0;
}

int Edit::LineLeft(const Line& line) {
    const RECT format = FormatRect();
    if (Multiline()) return format.left;
    const int room = format.right - format.left, width = line.xs.back();
    // Centring and right alignment apply while the text fits: 60 pixels in a room of 100 are
    // centred at 20. Longer text is placed by the scroll position.
    if (width < room) {
        if (Style() & ES_CENTER) return format.left + (room - width) / 2;
        if (Style() & ES_RIGHT) return format.right - width;
    }
    return format.left - scrollX_;
}

int Edit::LineTop(size_t lineIndex) {
    // A single line is centred in the height of the client area.
    if (!Multiline()) return (ClientRect().bottom - LineHeight()) / 2;
    // The indexes are made signed before subtracting, because a line above the first visible one
    // has a negative distance.
    return FormatRect().top + (static_cast<int>(lineIndex) - static_cast<int>(firstLine_)) * LineHeight();
}

size_t Edit::IndexAt(POINT pt) {
    const auto& lines = Lines();
    size_t lineIndex = 0;
    if (Multiline()) {
        // Division rounds towards zero, so a point just above the text would count as row 0; the
        // extra 1 makes it row -1.
        const int row = (pt.y - FormatRect().top) / LineHeight() - (pt.y < FormatRect().top ? 1 : 0);
        const int wanted = static_cast<int>(firstLine_) + row;
        // A drag above or below the text ends in the first or last line.
        lineIndex = static_cast<size_t>(std::clamp(wanted, 0, static_cast<int>(lines.size()) - 1));
    }
    const Line& line = lines[lineIndex];
    const int x = pt.x - LineLeft(line);
    // The character boundary nearest to x.
    auto it = std::lower_bound(line.xs.begin(), line.xs.end(), x);
    // This is the first boundary at or right of x. With offsets 0, 10, 20 and x = 13 it is 20, but
    // 10 is nearer, so k goes back to 1. At x = 15 the right one is kept. Points beyond the line
    // give its end.
    size_t k = static_cast<size_t>(it - line.xs.begin());
    if (k == line.xs.size()) {
        k = line.xs.size() - 1;
    } else if (k > 0 && x - line.xs[k - 1] < line.xs[k] - x) {
        --k;
    }
    return line.start + k;
}

POINT Edit::CaretPoint() {
    const size_t lineIndex = LineOf(caret_);
    const Line& line = Lines()[lineIndex];
    // A caret set between CR and LF lies past the end of its line and is shown at that end.
    const size_t k = std::min(caret_ - line.start, line.xs.size() - 1);
    return POINT{LineLeft(line) + line.xs[k], LineTop(lineIndex)};
}

int Edit::VisibleLines() {
    const RECT format = FormatRect();
    // Counts whole lines and gives at least one, so that paging moves even in a very low window.
    return std::max(1, static_cast<int>(format.bottom - format.top) / LineHeight());
}

void Edit::ScrollToCaret() {
    const auto& lines = Lines();
    if (!Multiline()) {
        const RECT format = FormatRect();
        const Line& line = lines[0];
        const int room = format.right - format.left;
        const int caretX = line.xs[std::min(caret_, line.xs.size() - 1)];
        if (caretX - scrollX_ < 0) scrollX_ = caretX;
        // One pixel is kept for the caret itself: in a room of 100, a caret at 150 scrolls the
        // text by 51.
        if (caretX - scrollX_ > room - 1) scrollX_ = caretX - (room - 1);
        // After a deletion this pulls the text back, so no empty space stays at the right while
        // text is hidden at the left.
        scrollX_ = std::clamp(scrollX_, 0, std::max(0, line.xs.back() - (room - 1)));
        return;
    }
    const size_t visible = static_cast<size_t>(VisibleLines());
    const size_t line = LineOf(caret_);
    if (line < firstLine_) firstLine_ = line;
    if (line >= firstLine_ + visible) firstLine_ = line - visible + 1;
    firstLine_ = std::min(firstLine_, lines.size() - 1);
    UpdateScrollBar();
}

void Edit::ScrollLines(int lines) {
    // Stops with the last page filled. The caret is not moved, so it can scroll out of view.
    const int last = std::max(0, static_cast<int>(Lines().size()) - VisibleLines());
    firstLine_ = static_cast<size_t>(std::clamp(static_cast<int>(firstLine_) + lines, 0, last));
    UpdateScrollBar();
    Invalidate();
}

void Edit::UpdateScrollBar() {
    if (!Multiline() || !(Style() & WS_VSCROLL)) return;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMax = std::max(0, static_cast<int>(Lines().size()) - 1);
    info.nPage = static_cast<UINT>(VisibleLines());
    info.nPos = static_cast<int>(firstLine_);
    SetScrollInfo(Hwnd(), SB_VERT, &info, TRUE);
}

void Edit::OnScroll(WORD code) {
    const int page = VisibleLines();
    switch (code) {
        case SB_LINEUP: ScrollLines(-1); break;
        case SB_LINEDOWN: ScrollLines(1); break;
        case SB_PAGEUP: ScrollLines(-page); break;
        case SB_PAGEDOWN: ScrollLines(page); break;
        // ScrollLines takes a distance, so the way to the top is the current line negated. The one
        // to the bottom may overshoot, as ScrollLines cuts it off.
        case SB_TOP: ScrollLines(-static_cast<int>(firstLine_)); break;
        case SB_BOTTOM: ScrollLines(static_cast<int>(Lines().size())); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO info;
            info.fMask = SIF_TRACKPOS;
            GetScrollInfo(Hwnd(), SB_VERT, &info);
            ScrollLines(info.nTrackPos - static_cast<int>(firstLine_));
            break;
        }
        default: break;
    }
}

void Edit::OnSize(int, int) {
    // Wrapping depends on the width, so the lines must be built again before the caret is brought
    // into view.
    layoutDirty_ = true;
    ScrollToCaret();
}

// ---- painting -------------------------------------------------------------------------------

void Edit::OnPaint(HDC dc) {
    const RECT client = ClientRect();
    const bool greyed = ReadOnly() || !Enabled();
    HBRUSH background = greyed ? ControlColours(WM_CTLCOLORSTATIC, dc, COLOR_BTNFACE)
                               : ControlColours(WM_CTLCOLOREDIT, dc, COLOR_WINDOW);
    // Must follow ControlColours, which may set the text colour of the DC itself.
    if (!Enabled()) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    FillRect(dc, &client, background);

    const RECT format = FormatRect();
    // Keeps text that is scrolled or too long out of the margins.
    IntersectClipRect(dc, format.left, Multiline() ? format.top : client.top, format.right, client.bottom);
    const auto& lines = Lines();
    const int lineHeight = LineHeight();
    const size_t selStart = SelStart(), selEnd = SelEnd();
    // Without the focus the selection is hidden unless ES_NOHIDESEL asks for it; it still exists.
    const bool showSelection = selStart != selEnd && (Focused() || (Style() & ES_NOHIDESEL));
    for (size_t i = Multiline() ? firstLine_ : 0; i < lines.size(); ++i) {
        const int top = LineTop(i);
        if (top >= client.bottom) break;
        const Line& line = lines[i];
        const int left = LineLeft(line);
        const std::wstring shown = Shown(line.start, line.end);
        TextOut(dc, left, top, shown.c_str(), static_cast<int>(shown.size()));
        // The part of the selection inside this line; when a is not below b there is none.
        const size_t a = std::max(selStart, line.start), b = std::min(selEnd, line.end);
        if (!showSelection || a >= b) continue;
        const int x1 = left + line.xs[a - line.start], x2 = left + line.xs[b - line.start];
        // The selected part is drawn a second time over the plain text, placed by the same offsets
        // that hit testing uses.
        FillSolidRect(dc, RECT{x1, top, x2, top + lineHeight}, GetSysColor(COLOR_HIGHLIGHT));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const COLORREF oldColour = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        const std::wstring selected = Shown(a, b);
        TextOut(dc, x1, top, selected.c_str(), static_cast<int>(selected.size()));
        SetTextColor(dc, oldColour);
        SetBkMode(dc, oldMode);
    }
    if (Focused()) {
        const POINT caret = CaretPoint();
        // The caret is a one-pixel bar painted with the text by inverting the pixels, so it shows
        // on plain and selected text alike. Each move of it therefore needs a repaint.
        PatBlt(dc, caret.x, caret.y, 1, lineHeight, DSTINVERT);
    }
}

// ---- mouse and keyboard ---------------------------------------------------------------------

void Edit::OnLButtonDown(POINT pt, WPARAM keys) {
    SetFocus(Hwnd());
    // With Shift the anchor stays, so the click extends the selection.
    MoveCaret(IndexAt(pt), (keys & MK_SHIFT) != 0);
    // The capture keeps the mouse moves coming when a drag leaves the window.
    SetCapture(Hwnd());
    tracking_ = true;
}

void Edit::OnLButtonDblClk(POINT pt, WPARAM) {
    SetFocus(Hwnd());
    size_t start = IndexAt(pt), end = start;
    while (start > 0 && IsWordChar(text_[start - 1])) --start;
    while (end < text_.size() && IsWordChar(text_[end])) ++end;
    anchor_ = start;
    MoveCaret(end, true);
}

void Edit::OnMouseMove(POINT pt, WPARAM) {
    if (tracking_) MoveCaret(IndexAt(pt), true);
}

void Edit::OnLButtonUp(POINT, WPARAM) {
    if (!tracking_) return;
    tracking_ = false;
    if (GetCapture() == Hwnd()) ReleaseCapture();
}

bool Edit::OnMouseWheel(int delta, WPARAM) {
    if (!Multiline()) return false;
    // Turning the wheel away from the user gives a positive delta and scrolls up: 120 becomes -3
    // lines.
    ScrollLines(-delta * kWheelLines / WHEEL_DELTA);
    return true;
}

void Edit::OnKeyDown(UINT vk) {
    const bool ctrl = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT);
    const bool selection = SelStart() != SelEnd();
    switch (vk) {
        case VK_LEFT:
            // With a selection and neither Shift nor Ctrl, Left goes to its start and Right to its
            // end, without a further step.
            if (!shift && selection && !ctrl)
                MoveCaret(SelStart(), false);
            else
                MoveCaret(ctrl ? PreviousWord(caret_) : PreviousPosition(caret_), shift);
            return;
        case VK_RIGHT:
            if (!shift && selection && !ctrl)
                MoveCaret(SelEnd(), false);
            else
                MoveCaret(ctrl ? NextWord(caret_) : NextPosition(caret_), shift);
            return;
        case VK_HOME: MoveCaret(ctrl || !Multiline() ? 0 : Lines()[LineOf(caret_)].start, shift); return;
        case VK_END:
            MoveCaret(ctrl || !Multiline() ? text_.size() : Lines()[LineOf(caret_)].end, shift);
            return;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            if (!Multiline()) return;
            const RECT format = FormatRect();
            const int page = std::max(1, (format.bottom - format.top) / LineHeight());
            const int step = vk == VK_UP ? -1 : vk == VK_DOWN ? 1 : vk == VK_PRIOR ? -page : page;
            const int line = static_cast<int>(LineOf(caret_));
            const int target = std::clamp(line + step, 0, static_cast<int>(Lines().size()) - 1);
            if (target == line) return;
            // Paging scrolls by the distance the caret will move, so it tends to keep its height
            // in the window. This comes before the next two lines, because both points depend on
            // the first visible line.
            if (vk == VK_PRIOR || vk == VK_NEXT) ScrollLines(target - line);
            const POINT at = CaretPoint();
            // The caret goes to the boundary nearest its present x in the target line. No column
            // is remembered, so passing through a short line can shift it left.
            MoveCaret(IndexAt(POINT{at.x, LineTop(static_cast<size_t>(target))}), shift);
            return;
        }
        case VK_DELETE:
            // Cut tests for read-only itself, DeleteForward does not.
            if (shift)
                Cut();
            else if (!ReadOnly())
                DeleteForward();
            return;
        case VK_INSERT:
            if (ctrl) Copy();
            if (shift) Paste();
            return;
        default: break;
    }
    if (!ctrl) return;
    switch (vk) {
        case 'A':
            anchor_ = 0;
            MoveCaret(text_.size(), true);
            break;
        // Sent as messages, so these keys take the same way through the window procedure as a
        // copy, cut or paste requested from outside.
        case 'C': SendMessage(Hwnd(), WM_COPY, 0, 0); break;
        case 'X': SendMessage(Hwnd(), WM_CUT, 0, 0); break;
        case 'V': SendMessage(Hwnd(), WM_PASTE, 0, 0); break;
        default: break;
    }
}

void Edit::OnChar(wchar_t ch) {
    if (ReadOnly()) return;
    if (ch == 0x08) return DeleteBackward();
    if (ch == L'\r') {
        if (Multiline()) ReplaceSelection(L"\r\n", true);
        // A single line ignores Enter and, below, Tab.
        return;
    }
    if (ch == L'\t') {
        if (Multiline()) ReplaceSelection(L"\t", true);
        return;
    }
    // Ctrl+C, X and V also arrive here as control characters; OnKeyDown has handled them, and they
    // must not end up in the text.
    if (ch < 0x20 || ch == 0x7F) return;
    // ES_NUMBER limits typed characters; pasted text does not pass through here.
    if ((Style() & ES_NUMBER) && (ch < L'0' || ch > L'9')) return;
    ReplaceSelection(std::wstring(1, ch), true);
}

void Edit::OnSetFocus() {
    // Caret and selection are painted according to the focus, so both focus changes need a
    // repaint.
    Invalidate();
    NotifyCommand(EN_SETFOCUS);
}

void Edit::OnKillFocus() {
    Invalidate();
    NotifyCommand(EN_KILLFOCUS);
}

LRESULT Edit::OnGetDlgCode(const MSG* msg) {
    // Keeps characters and arrow keys from being used for dialog navigation. DLGC_HASSETSEL tells
    // the dialog that EM_SETSEL is understood.
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // Enter belongs to a multi-line edit only when it asks for it; otherwise to the dialog.
    if (Multiline() && (Style() & ES_WANTRETURN) && msg && msg->message == WM_KEYDOWN &&
        msg->wParam == VK_RETURN)
        code |= DLGC_WANTALLKEYS;
    return code;
}

}  // namespace px::win::controls
