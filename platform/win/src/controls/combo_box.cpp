/*
 * Runs a drop-down list whose closed field shows the selected item, while a separate popup window,
 * made on demand, shows the items. CB_ messages from the program change items_ and selection_
 * without a notification; choices of the user go through UserSelect, which sends CBN_SELCHANGE.
 * With the list down, navigation keys and typed characters move only the list's hot row, and
 * ChooseFromList turns a row into the selection. The focus stays on the field throughout, so its
 * key handlers serve both states and losing the focus closes the list.
 */
#include "combo_box.h"

#include <algorithm>
#include <utility>

#include "combo_list.h"
#include "control_drawing.h"
#include "cstring.h"
#include "gdi/symbol_glyphs.h"
#include "winclock.h"

namespace px::win::controls {

const StyleSupport ComboBox::kStyles{kComboBoxKinds, {CBS_DROPDOWNLIST}, CBS_SORT};

namespace {

constexpr DWORD kTypeAheadMs = 1000;  // characters typed closer together make one prefix
constexpr int kTextPadding = 2;       // selected text from the highlight's left edge

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
    if (prefix.size() > text.size()) return false;
    return CString(text.substr(0, prefix.size()).c_str()).CompareNoCase(prefix.c_str()) == 0;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    return CString(a.c_str()).CompareNoCase(b.c_str()) == 0;
}

// The list window keeps its ComboList pointer at offset 0 of its extra bytes; the calls here are
// made only while the list is down.
ComboList* ListObject(HWND list) { return reinterpret_cast<ComboList*>(GetWindowLongPtr(list, 0)); }

}  // namespace

int ComboBox::ItemHeight() const { return FontLineHeight(Font()) + 2; }

bool ComboBox::OnCreate(const CREATESTRUCT& cs) {
    // The given height is the field's and the list's together (WM_WINDOWPOSCHANGING splits it).
    SetWindowPos(Hwnd(), 0, 0, 0, cs.cx, cs.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void ComboBox::OnWindowPosChanging(WINDOWPOS& pos) {
    if (pos.flags & SWP_NOSIZE) return;
    const int field = FieldHeight();
    // A height of 120 with a field of 21 stores 120 for the list and leaves the window 21 high. A
    // height equal to the field's says nothing about the list, so the stored one stays;
    // OnFontChanged relies on that.
    if (pos.cy != field) droppedHeight_ = pos.cy;
    pos.cy = field;
}

void ComboBox::OnFontChanged() {
    RECT r;
    GetWindowRect(Hwnd(), &r);
    SetWindowPos(Hwnd(), 0, 0, 0, r.right - r.left, FieldHeight(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<LRESULT> ComboBox::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_NCCREATE:
            // WS_VSCROLL is the list's: the field has no scroll bar.
            listScrolls_ = (Style() & WS_VSCROLL) != 0;
            SetStyle(Style() & ~(WS_VSCROLL | WS_HSCROLL));
            return std::nullopt;
        case WM_WINDOWPOSCHANGING:
            if (lParam) OnWindowPosChanging(*reinterpret_cast<WINDOWPOS*>(lParam));
            return 0;
        case WM_GETTEXT:
            if (selection_ < 0) {
                if (lParam && wParam) *reinterpret_cast<LPWSTR>(lParam) = 0;
                return 0;
            }
            if (!lParam || wParam == 0) return 0;
            {
                const std::wstring& text = ItemText(selection_);
                // wParam counts the terminator: a buffer of 5 takes "Docu" of "Documents" and the
                // result is 4.
                const size_t n = std::min(text.size(), static_cast<size_t>(wParam) - 1);
                text.copy(reinterpret_cast<LPWSTR>(lParam), n);
                reinterpret_cast<LPWSTR>(lParam)[n] = 0;
                return static_cast<LRESULT>(n);
            }
        case WM_GETTEXTLENGTH: return selection_ < 0 ? 0 : static_cast<LRESULT>(ItemText(selection_).size());
        case WM_SETTEXT: {
            // The field has no text of its own, so setting text selects the item that equals it
            // without regard to case; with no such item the selection stays.
            const LRESULT found = Find(-1, reinterpret_cast<LPCWSTR>(lParam), true);
            if (found != CB_ERR) OnSetCurSel(static_cast<int>(found));
            return found == CB_ERR ? CB_ERR : TRUE;
        }
        case WM_SYSKEYDOWN:
            if (wParam == VK_DOWN || wParam == VK_UP) {
                Dropped() ? CloseList() : DropDown();
                return 0;
            }
            return std::nullopt;
        case CB_ADDSTRING: return OnAddString(reinterpret_cast<LPCWSTR>(lParam));
        case CB_INSERTSTRING:
            return OnInsertString(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam));
        case CB_DELETESTRING: return OnDeleteString(wParam);
        case CB_RESETCONTENT:
            CloseList();
            items_.clear();
            selection_ = -1;
            Invalidate();
            return CB_OKAY;
        case CB_SETCURSEL: return OnSetCurSel(static_cast<int>(wParam));
        case CB_GETCURSEL: return selection_;
        case CB_GETCOUNT: return Count();
        case CB_GETLBTEXT: return OnGetLbText(wParam, reinterpret_cast<LPWSTR>(lParam));
        case CB_GETLBTEXTLEN:
            return ValidIndex(wParam) ? static_cast<LRESULT>(items_[wParam].text.size()) : CB_ERR;
        case CB_FINDSTRING: return Find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), false);
        case CB_FINDSTRINGEXACT:
            return Find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), true);
        case CB_SELECTSTRING: {
            const LRESULT found = Find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), false);
            return found == CB_ERR ? CB_ERR : OnSetCurSel(static_cast<int>(found));
        }
        case CB_SETITEMDATA:
            if (!ValidIndex(wParam)) return CB_ERR;
            items_[wParam].data = static_cast<ULONG_PTR>(lParam);
            return CB_OKAY;
        case CB_GETITEMDATA: return ValidIndex(wParam) ? static_cast<LRESULT>(items_[wParam].data) : CB_ERR;
        case CB_SHOWDROPDOWN: wParam ? DropDown() : CloseList(); return TRUE;
        case CB_GETDROPPEDSTATE: return Dropped() ? TRUE : FALSE;
        case CB_GETITEMHEIGHT: return ItemHeight();
        default: return std::nullopt;
    }
}

// ---- items ----------------------------------------------------------------------------------

LRESULT ComboBox::OnAddString(LPCWSTR text) {
    std::wstring s = text ? text : L"";
    int at = Count();
    if (Style() & CBS_SORT) {
        // upper_bound puts a new text after its equals: "b" goes to index 2 of "a", "B", "c". It
        // needs items already in order, which CB_INSERTSTRING doesn't keep, as it inserts wherever
        // it is told.
        auto pos = std::upper_bound(items_.begin(), items_.end(), s,
                                    [](const std::wstring& value, const Item& item) {
                                        return CString(value.c_str()).CompareNoCase(item.text.c_str()) < 0;
                                    });
        at = static_cast<int>(pos - items_.begin());
    }
    return OnInsertString(at, s.c_str());
}

LRESULT ComboBox::OnInsertString(int index, LPCWSTR text) {
    if (index == -1) index = Count();
    if (index < 0 || index > Count()) return CB_ERR;
    items_.insert(items_.begin() + index, Item{text ? text : L"", 0});
    // The selection follows its item: with item 2 selected, an insert at 2 makes it 3, while -1
    // (none) is below every valid index and stays.
    if (selection_ >= index) ++selection_;
    if (Dropped()) InvalidateRect(list_, nullptr, FALSE);
    return index;
}

LRESULT ComboBox::OnDeleteString(WPARAM index) {
    if (!ValidIndex(index)) return CB_ERR;
    const int i = static_cast<int>(index);
    items_.erase(items_.begin() + i);
    // Deleting the selected item leaves nothing selected and sends no notification; deleting item
    // 1 with 3 selected moves the selection to 2.
    if (selection_ == i) {
        selection_ = -1;
        Invalidate();
    } else if (selection_ > i) {
        --selection_;
    }
    if (Dropped()) InvalidateRect(list_, nullptr, FALSE);
    return Count();
}

// -1 clears the selection; another index out of range changes nothing.
LRESULT ComboBox::OnSetCurSel(int index) {
    if (index != -1 && (index < 0 || index >= Count())) return CB_ERR;
    selection_ = index;
    if (Dropped()) ListObject(list_)->SetHot(index);
    Invalidate();
    return index == -1 ? CB_ERR : index;
}

LRESULT ComboBox::OnGetLbText(WPARAM index, LPWSTR out) const {
    if (!ValidIndex(index) || !out) return CB_ERR;
    const std::wstring& text = items_[index].text;
    // The buffer's size isn't passed, so the caller must have room for CB_GETLBTEXTLEN's result
    // plus the terminator.
    text.copy(out, text.size());
    out[text.size()] = 0;
    return static_cast<LRESULT>(text.size());
}

LRESULT ComboBox::Find(int start, LPCWSTR text, bool exact) const {
    const int count = Count();
    if (count == 0) return CB_ERR;
    const std::wstring wanted = text ? text : L"";
    if (start < -1 || start >= count) start = -1;
    for (int step = 1; step <= count; ++step) {
        // The search begins after start, wraps round and tries start itself last: start 1 of 4
        // items gives 2, 3, 0, 1. Start -1 gives 0 first, so the whole list is searched from the
        // top.
        const int i = (start + step) % count;
        const std::wstring& item = items_[static_cast<size_t>(i)].text;
        if (exact ? EqualNoCase(item, wanted) : StartsWithNoCase(item, wanted)) return i;
    }
    return CB_ERR;
}

// ---- the user's selection -------------------------------------------------------------------

void ComboBox::UserSelect(int index) {
    // The range check lets callers pass -1 for nothing chosen, and picking the current item again
    // sends no CBN_SELCHANGE.
    if (index < 0 || index >= Count() || index == selection_) return;
    selection_ = index;
    Invalidate();
    NotifyCommand(CBN_SELCHANGE);
}

void ComboBox::DropDown() {
    if (Dropped() || !Enabled()) return;
    RECT field;
    GetWindowRect(Hwnd(), &field);
    const int itemHeight = ItemHeight();
    // With rows 18 high and 100 for the list, 5 fit; 3 items then give 3 rows and a height of 3 *
    // 18 + 2 = 56, the 2 being the border lines. An empty list still gets one row.
    const int fits = std::max(1, ListHeight() / itemHeight);
    const int rows = std::max(1, std::min(Count(), fits));
    const int width = field.right - field.left, height = rows * itemHeight + 2;
    int top = field.bottom;
    MONITORINFO monitor;
    if (GetMonitorInfo(MonitorFromWindow(Hwnd(), MONITOR_DEFAULTTONEAREST), &monitor) &&
        top + height > monitor.rcWork.bottom && field.top - height >= monitor.rcWork.top)
        top = field.top - height;  // above the field when there is no room below
    const bool scrolls = listScrolls_ && Count() > rows;
    list_ = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"ComboLBox", L"",
                           WS_POPUP | WS_BORDER | (scrolls ? WS_VSCROLL : 0), field.left, top, width, height,
                           Hwnd(), 0, 0, this);
    if (!list_) return;
    ListObject(list_)->SetHot(selection_);
    // Shown without activation, so the field keeps the focus and its OnKeyDown drives the list.
    ShowWindow(list_, SW_SHOWNA);
    // With the capture, the list also sees clicks outside its own window.
    SetCapture(list_);
    Invalidate();
}

void ComboBox::CloseList() {
    if (!list_) return;
    // list_ is cleared first because ReleaseCapture and DestroyWindow send messages of their own;
    // a CloseList reached from them finds nothing left to do.
    const HWND list = std::exchange(list_, 0);
    if (GetCapture() == list) ReleaseCapture();
    DestroyWindow(list);
    Invalidate();
}

void ComboBox::ChooseFromList(int index) {
    // Closed before the notification, so a CBN_SELCHANGE handler finds the list gone.
    CloseList();
    UserSelect(index);
}

int ComboBox::TypeAhead(wchar_t ch) {
    const DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps round to 0.
    if (now - typedAt_ > kTypeAheadMs) typed_.clear();
    typedAt_ = now;
    typed_.push_back(ch);
    const int current = Dropped() ? ListObject(list_)->Hot() : selection_;
    // One character (or the same one again) steps to the next item starting with it; a longer
    // prefix may stay on the current item.
    const bool repeated =
        std::all_of(typed_.begin(), typed_.end(), [&](wchar_t c) { return c == typed_[0]; });
    const std::wstring prefix = repeated ? typed_.substr(0, 1) : typed_;
    // Find begins one past start, so current - 1 lets a longer prefix match the current item
    // again. On item 3, a second "a" searches from 4, but "ab" from 3.
    const int start = repeated ? current : current - 1;
    const LRESULT found = Find(start < -1 ? -1 : start, prefix.c_str(), false);
    return found == CB_ERR ? -1 : static_cast<int>(found);
}

// ---- input ----------------------------------------------------------------------------------

void ComboBox::OnLButtonDown(POINT, WPARAM) {
    SetFocus(Hwnd());
    if (Dropped())
        CloseList();
    else
        DropDown();
}

bool ComboBox::OnMouseWheel(int delta, WPARAM) {
    const int notches = delta / WHEEL_DELTA;
    if (notches == 0) return true;
    if (Dropped()) {
        ListObject(list_)->ScrollBy(-notches);
    } else if (Count() > 0) {
        // Turning up gives a positive delta and a lower index: from item 4 a delta of -240 is -2
        // notches and selects 6, or the last item if there are fewer.
        UserSelect(std::clamp(selection_ - notches, 0, Count() - 1));
    }
    return true;
}

void ComboBox::OnKeyDown(UINT vk) {
    if (vk == VK_F4) {
        Dropped() ? ChooseFromList(ListObject(list_)->Hot()) : DropDown();
        return;
    }
    if (Dropped()) {
        ComboList* list = ListObject(list_);
        // A page moves one row less than the list shows, so that one row stays in view: with 5
        // rows, Page Down goes from 2 to 6.
        const int hot = list->Hot(), page = list->Rows();
        switch (vk) {
            case VK_UP: list->SetHot(std::max(0, hot - 1)); break;
            case VK_DOWN: list->SetHot(std::min(Count() - 1, hot + 1)); break;
            case VK_PRIOR: list->SetHot(std::max(0, hot - (page - 1))); break;
            case VK_NEXT: list->SetHot(std::min(Count() - 1, hot + (page - 1))); break;
            case VK_HOME: list->SetHot(0); break;
            case VK_END: list->SetHot(Count() - 1); break;
            case VK_RETURN: ChooseFromList(hot); break;
            case VK_ESCAPE: CloseList(); break;
            default: break;
        }
        return;
    }
    if (Count() == 0) return;
    const int last = Count() - 1, page = std::max(1, ListHeight() / ItemHeight());
    switch (vk) {
        case VK_UP:
        case VK_LEFT: UserSelect(std::max(0, selection_ - 1)); break;
        case VK_DOWN:
        case VK_RIGHT: UserSelect(std::min(last, selection_ + 1)); break;
        case VK_PRIOR: UserSelect(std::max(0, selection_ - (page - 1))); break;
        // With nothing selected, -1 counts as 0 here, or the page would end one item short.
        case VK_NEXT: UserSelect(std::min(last, std::max(0, selection_) + (page - 1))); break;
        case VK_HOME: UserSelect(0); break;
        case VK_END: UserSelect(last); break;
        default: break;
    }
}

void ComboBox::OnChar(wchar_t ch) {
    // Enter, Esc, Tab and Backspace arrive as characters too and must not join the prefix.
    if (ch < 0x20) return;
    const int found = TypeAhead(ch);
    if (found < 0) return;
    if (Dropped())
        ListObject(list_)->SetHot(found);
    else
        UserSelect(found);
}

void ComboBox::OnKillFocus() {
    // Closes without choosing, so the hot row is dropped and the selection stays.
    CloseList();
    Invalidate();
}

void ComboBox::OnEnable(bool enabled) {
    if (!enabled) CloseList();
    Invalidate();
}

LRESULT ComboBox::OnGetDlgCode(const MSG*) {
    // While the list is down, Enter and Esc are the list's, not the dialog's.
    return DLGC_WANTARROWS | DLGC_WANTCHARS | (Dropped() ? DLGC_WANTMESSAGE : 0);
}

// ---- painting -------------------------------------------------------------------------------

RECT ComboBox::ButtonRect() const {
    RECT client = ClientRect();
    // The 2 is the width of the sunken edge OnPaint draws; the max keeps the button from starting
    // left of it in a very narrow field.
    return RECT{std::max<LONG>(2, client.right - 2 - kArrowButtonWidth), 2, client.right - 2,
                client.bottom - 2};
}

RECT ComboBox::TextRect() const {
    RECT client = ClientRect();
    return RECT{3, 3, ButtonRect().left - 1, client.bottom - 3};
}

void ComboBox::OnPaint(HDC dc) {
    RECT client = ClientRect();
    HBRUSH background = Enabled() ? ControlColours(WM_CTLCOLOREDIT, dc, COLOR_WINDOW)
                                  : ControlColours(WM_CTLCOLORSTATIC, dc, COLOR_BTNFACE);
    RECT inside = client;
    // BF_ADJUST shrinks the rectangle to what lies within the edge, so the fill that follows
    // doesn't paint over it.
    DrawEdge(dc, &inside, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &inside, background);

    RECT button = ButtonRect();
    RECT arrowCell = button;
    if (Dropped()) {
        DrawEdge(dc, &button, EDGE_SUNKEN, BF_RECT | BF_FLAT | BF_ADJUST);
        OffsetRect(&arrowCell, 1, 1);
    } else {
        DrawEdge(dc, &button, EDGE_RAISED, BF_RECT | BF_ADJUST);
    }
    FillSolidRect(dc, button, GetSysColor(COLOR_BTNFACE));
    DrawSymbolGlyph(dc, symbol::kArrowDown, kArrowCell, arrowCell,
                    GetSysColor(Enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));

    const RECT text = TextRect();
    const bool highlighted = Focused() && !Dropped() && Enabled();
    if (highlighted) {
        FillSolidRect(dc, text, GetSysColor(COLOR_HIGHLIGHT));
        // Set after ControlColours, so it overrides a text colour the parent may have chosen.
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (!Enabled()) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    if (selection_ >= 0) {
        RECT r = text;
        r.left += kTextPadding;
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const std::wstring& s = ItemText(selection_);
        // DT_NOPREFIX shows an & in an item as it is instead of underlining the next letter.
        DrawText(dc, s.c_str(), static_cast<int>(s.size()), &r,
                 DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        SetBkMode(dc, oldMode);
    }
    if (highlighted) DrawFocusRect(dc, &text);
}

}  // namespace px::win::controls
