// Dialog data exchange and validation, with the framework's prompts.
#include <cstdlib>
#include <cwctype>
#include <limits>
#include <utility>

#include "afx_app.h"
#include "afx_dialog.h"
#include "commctrl.h"
#include "control_messages.h"
#include "thread_state.h"
#include "winuser.h"

namespace {

// Thrown by CDataExchange::Fail, caught by UpdateData.
struct ExchangeFailed {};

enum class Prompt { kInteger, kPositiveInteger, kIntegerRange, kMaxChars };

// The framework's prompts in the layer's prompt language (2052: Chinese, else English).
CString PromptText(Prompt prompt, const CString& first = CString(), const CString& second = CString()) {
    const bool chinese = px::win::PromptLanguage() == 2052;
    CString text;
    switch (prompt) {
        case Prompt::kInteger: text = chinese ? L"请输入一个整数。" : L"Please enter an integer."; break;
        case Prompt::kPositiveInteger:
            text = chinese ? L"请输入一个正整数。" : L"Please enter a positive integer.";
            break;
        case Prompt::kIntegerRange:
            text = chinese ? L"请输入一个介于 %1 和 %2 之间的整数。"
                           : L"Please enter an integer between %1 and %2.";
            break;
        case Prompt::kMaxChars:
            text = chinese ? L"请输入不超过 %1 个字符。" : L"Please enter no more than %1 characters.";
            break;
    }
    // Prompts without placeholders pass through unchanged, so the default empty arguments are
    // enough for them.
    text.Replace(L"%1", first);
    text.Replace(L"%2", second);
    return text;
}

// Does not return, because Fail throws; callers rely on this and go on as if the value were valid.
// The message box comes first, so that Fail sets the focus after it has closed.
void FailWithPrompt(CDataExchange* pDX, const CString& text) {
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// A decimal number between blanks: an optional sign (only '+' when !allowMinus) and digits.
bool ParseNumber(const CString& text, bool allowMinus, long long low, long long high, long long& value) {
    const wchar_t* p = text.GetString();
    while (std::iswspace(*p)) ++p;
    bool negative = false;
    if (*p == L'+' || *p == L'-') {
        negative = *p == L'-';
        // The sign alone is enough for refusal, so even "-0" is turned down for an unsigned value.
        if (negative && !allowMinus) return false;
        ++p;
    }
    // At least one digit must follow directly: an empty text, "+" and "- 5" are refused.
    if (!std::iswdigit(*p)) return false;
    long long magnitude = 0;
    for (; std::iswdigit(*p); ++p) {
        magnitude = magnitude * 10 + (*p - L'0');
        // The extra 1 lets the lowest int through: "-2147483648" has the magnitude 2147483648, one
        // more than the highest int. Stopping here also keeps a long row of digits from
        // overflowing the long long.
        if (magnitude > high + 1) return false;  // past any range asked for
    }
    while (std::iswspace(*p)) ++p;
    // Anything left after the trailing blanks refuses the text, as in "12a" or "1 2".
    if (*p) return false;
    value = negative ? -magnitude : magnitude;
    // Settles the case the loop let pass: "2147483648" without a minus is above the highest int
    // and fails here. `value` has been written by then, so it means something only when the result
    // is true.
    return value >= low && value <= high;
}

CString Decimal(long long value) {
    CString text;
    text.Format(L"%lld", value);
    return text;
}

// An equal text is not set again, so the control gets no WM_SETTEXT and keeps its caret and
// selection.
void SetTextIfChanged(HWND control, const CString& value) {
    CString current;
    CWnd::FromHandle(control)->GetWindowText(current);
    if (current != value) ::SetWindowText(control, value);
}

}  // namespace

// ---- CDataExchange and UpdateData ---------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
    const HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    // Remembered for Fail and DDV_MaxChars, which act on the control prepared last; a DDV call
    // therefore has to follow the DDX call of its own control directly. A missing control is
    // remembered as null, and both then leave it alone.
    m_hWndLastControl = control;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    const HWND control = PrepareCtrl(nIDC);
    // Has to come after PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return control;
}

// Throws in either direction, which skips the rest of DoDataExchange; values exchanged before it
// stay stored. The focus moves only when saving.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        // Selects the whole text, so that typing replaces the refused entry.
        if (m_bEditLastControl) ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw ExchangeFailed{};
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange exchange(this, bSaveAndValidate);
    auto& state = px::mfc::CurrentThreadState();
    // The former window is kept and put back afterwards, so an UpdateData of another window nested
    // in this exchange does not end the outer one's lockout.
    const HWND outer = std::exchange(state.lockoutNotifyWindow, m_hWnd);
    BOOL ok = TRUE;
    try {
        DoDataExchange(&exchange);
    } catch (const ExchangeFailed&) {
        ok = FALSE;
    }
    state.lockoutNotifyWindow = outer;
    return ok;
}

// ---- DDX ----------------------------------------------------------------------------------------

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    const HWND control = pDX->PrepareEditCtrl(nIDC);
    // A dialog without this control leaves the value as it was; the other exchange functions do
    // the same.
    if (!control) return;
    if (pDX->m_bSaveAndValidate)
        CWnd::FromHandle(control)->GetWindowText(value);
    else
        SetTextIfChanged(control, value);
}

namespace {

// An edit's text as a decimal number of the value's type; what does not parse or fit is refused
// with `prompt`.
template <class Number>
void ExchangeNumber(CDataExchange* pDX, int nIDC, Number& value, Prompt prompt) {
    const HWND control = pDX->PrepareEditCtrl(nIDC);
    if (!control) return;
    if (!pDX->m_bSaveAndValidate) {
        SetTextIfChanged(control, Decimal(value));
        return;
    }
    CString text;
    CWnd::FromHandle(control)->GetWindowText(text);
    long long parsed = 0;
    // The type decides the range and whether a minus is allowed: a UINT takes 0 to 4294967295,
    // which is why parsing is done in long long.
    constexpr bool kSigned = std::numeric_limits<Number>::is_signed;
    if (!ParseNumber(text, kSigned, std::numeric_limits<Number>::min(), std::numeric_limits<Number>::max(),
                     parsed))
        FailWithPrompt(pDX, PromptText(prompt));
    // Reached only by a number that fits, since FailWithPrompt throws; a refused text leaves the
    // old value in place.
    value = static_cast<Number>(parsed);
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    ExchangeNumber(pDX, nIDC, value, Prompt::kInteger);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    ExchangeNumber(pDX, nIDC, value, Prompt::kPositiveInteger);
}

// Passes on the button states 0 (unchecked), 1 (checked) and 2 (indeterminate); a value outside
// these is shown as unchecked.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    const HWND control = pDX->PrepareCtrl(nIDC);
    if (!control) return;
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(control, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(control, BM_SETCHECK, value >= 0 && value <= 2 ? value : 0, 0);
}

// An index of -1 stands for no selection in both directions: CB_GETCURSEL returns it, and
// CB_SETCURSEL clears the selection with it.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    const HWND control = pDX->PrepareCtrl(nIDC);
    if (!control) return;
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(control, CB_GETCURSEL, 0, 0));
    else
        ::SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

namespace {

// The type of `value` picks the ReadDateTime or WriteDateTime overload, so both date classes share
// this one path.
template <class Time>
void ExchangeDateTime(CDataExchange* pDX, int nIDC, Time& value) {
    const HWND control = pDX->PrepareCtrl(nIDC);
    if (!control) return;
    if (pDX->m_bSaveAndValidate)
        px::mfc::ReadDateTime(control, value);
    else
        px::mfc::WriteDateTime(control, value);
}

}  // namespace

void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, COleDateTime& value) {
    ExchangeDateTime(pDX, nIDC, value);
}

void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value) { ExchangeDateTime(pDX, nIDC, value); }

void DDX_IPAddress(CDataExchange* pDX, int nIDC, DWORD& value) {
    const HWND control = pDX->PrepareCtrl(nIDC);
    if (!control) return;
    if (pDX->m_bSaveAndValidate)
        ::SendMessage(control, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&value));
    else
        ::SendMessage(control, IPM_SETADDRESS, 0, static_cast<LPARAM>(value));
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // Attaches once, in whichever direction the exchange first runs; later UpdateData calls find
    // the handle set and leave the object alone. Returning before PrepareCtrl also leaves the last
    // control unchanged.
    if (rControl.m_hWnd) return;
    const HWND control = pDX->PrepareCtrl(nIDC);
    if (control) rControl.SubclassWindow(control);
}

// ---- DDV ----------------------------------------------------------------------------------------

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    // Both bounds are allowed values. Nothing is checked while loading, so a member outside the
    // range is still shown and is refused only on saving.
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        FailWithPrompt(pDX, PromptText(Prompt::kIntegerRange, Decimal(minVal), Decimal(maxVal)));
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    // Decimal takes a long long, so a bound such as 4294967295 appears in the prompt as it is and
    // not as -1.
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        FailWithPrompt(pDX, PromptText(Prompt::kIntegerRange, Decimal(minVal), Decimal(maxVal)));
}

// Works in both directions: loading gives the edit prepared last a limit on typing, and saving
// checks the length, which still matters for text that got in another way. Exactly nChars
// characters pass.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > nChars) FailWithPrompt(pDX, PromptText(Prompt::kMaxChars, Decimal(nChars)));
    } else if (pDX->m_hWndLastControl && pDX->m_bEditLastControl) {
        ::SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
    }
}
