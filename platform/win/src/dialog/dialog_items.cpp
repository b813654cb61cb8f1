// Helpers on the items of a dialog, the template's initial combo-box strings, and the window
// classes programs derive from the dialog class.
#include <algorithm>
#include <atomic>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <string>

#include "dialog_internal.h"

using namespace px::win::dialog;

// Both ends of the range count, and only direct children are reached. With range 100 to 103 and
// check id 102, button 102 is checked and the others cleared; a check id outside the range clears
// them all.
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    if (!IsWindow(hDlg)) return FALSE;
    // Walks the children rather than the id range: a range may be wide and sparse.
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(h);
        if (id < nIDFirstButton || id > nIDLastButton) continue;
        SendMessage(h, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

// A missing button reads as 0, the same as BST_UNCHECKED.
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    return static_cast<UINT>(SendDlgItemMessage(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    HWND button = GetDlgItem(hDlg, nIDButton);
    if (!button) return FALSE;
    SendMessage(button, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SetWindowText(item, lpString) : FALSE;
}

UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (!item) {
        // The buffer is emptied so that a caller who ignores the result doesn't read old contents.
        if (lpString && cchMax > 0) lpString[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowText(item, lpString, cchMax));
}

UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
    // Cleared first so that every early return reports failure; the result 0 alone can't be told
    // from a real zero.
    if (lpTranslated) *lpTranslated = FALSE;
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (!item) return 0;
    int length = GetWindowTextLength(item);
    // One extra place holds the terminator; the resize then cuts the string to the characters
    // really copied.
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowText(item, text.data(), length + 1)));
    size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
    bool negative = false;
    // In unsigned mode the minus sign isn't consumed, so "-5" ends with no digits and fails.
    if (bSigned && i < text.size() && text[i] == L'-') negative = true, ++i;
    unsigned long long value = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, ++digits) {
        value = value * 10 + static_cast<unsigned>(text[i] - L'0');
        // Testing after each digit keeps value within 32 bits before the next multiplication, so
        // the 64-bit sum can't overflow however long the text is.
        if (value > std::numeric_limits<UINT>::max()) return 0;
    }
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
    // Refuses empty text, a lone "-" and anything left after the number, such as "12a" or "1,000".
    if (digits == 0 || i != text.size()) return 0;
    if (bSigned) {
        // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
        const unsigned long long limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
        if (value > limit) return 0;
    }
    if (lpTranslated) *lpTranslated = TRUE;
    // Negation wraps in unsigned arithmetic: "-5" returns 0xFFFFFFFB, which the caller casts to
    // int to get -5.
    return negative ? static_cast<UINT>(0u - static_cast<UINT>(value)) : static_cast<UINT>(value);
}

// bSigned decides how the same bits are written: 0xFFFFFFFF becomes "-1" or "4294967295".
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
    std::wstring text = bSigned ? std::to_wstring(static_cast<int>(uValue)) : std::to_wstring(uValue);
    return SetDlgItemText(hDlg, nIDDlgItem, text.c_str());
}

// The 0 for a missing item looks the same as a control's own answer of 0.
LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SendMessage(item, msg, wParam, lParam) : 0;
}

BOOL GetClassInfoEx(HINSTANCE, LPCWSTR lpszClass, WNDCLASSEX* lpwcx) {
    // A caller running during static initialisation may come before the dialog class is registered
    // at load, so it is registered here on demand.
    if (lpszClass && std::wcscmp(lpszClass, L"#32770") == 0) EnsureDialogClass();
    auto registered = px::FindWindowClass(lpszClass);
    if (!registered || !lpwcx) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    *lpwcx = registered->info;
    return TRUE;
}

// Copied field by field because WNDCLASSEX has a size and a small icon that WNDCLASS lacks. On
// failure the caller's structure stays untouched.
BOOL GetClassInfo(HINSTANCE hInstance, LPCWSTR lpClassName, WNDCLASS* lpWndClass) {
    WNDCLASSEX info;
    if (!lpWndClass || !GetClassInfoEx(hInstance, lpClassName, &info)) return FALSE;
    lpWndClass->style = info.style;
    lpWndClass->lpfnWndProc = info.lpfnWndProc;
    lpWndClass->cbClsExtra = info.cbClsExtra;
    lpWndClass->cbWndExtra = info.cbWndExtra;
    lpWndClass->hInstance = info.hInstance;
    lpWndClass->hIcon = info.hIcon;
    lpWndClass->hCursor = info.hCursor;
    lpWndClass->hbrBackground = info.hbrBackground;
    lpWndClass->lpszMenuName = info.lpszMenuName;
    lpWndClass->lpszClassName = info.lpszClassName;
    return TRUE;
}

namespace px::win {

// Needs the controls to exist already, as strings go out by control id in template order. The
// texts belong to the local template and live only until this function returns.
void AddDialogItems(HWND hDlg, LPCDLGTEMPLATE lpTemplate) {
    auto tpl = ReadTemplate(lpTemplate);
    if (!tpl) return;
    for (const Control& c : tpl->controls)
        for (const std::wstring& item : c.items)
            SendDlgItemMessage(hDlg, c.id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

namespace {
// Atomic, so one thread may set it while another reads it without a lock; it reads 0 until set.
std::atomic<LANGID> g_promptLanguage{0};
}

void SetPromptLanguage(LANGID language) { g_promptLanguage = language; }
LANGID PromptLanguage() { return g_promptLanguage; }

}  // namespace px::win
