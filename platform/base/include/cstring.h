// CString: the wide, growable string of the class framework, with the operations the
// suite's code uses and their documented edge behaviour (positions and counts out of range
// are clamped rather than trusted).
//
// Format, AppendFormat and FormatV follow a Unicode build: %s and %c take wide arguments,
// %hs/%S narrow UTF-8 ones (see wformat.h). Format and AppendFormat accept a CString for %s
// as the framework's code passes it (px::VarArg hands over its characters); any other
// object that C varargs cannot carry is refused at compile time.
//
// GetBuffer/GetBufferSetLength hand out the characters for writing; until ReleaseBuffer the
// string's other operations must not be used, as in the original framework.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "wintypes.h"

class CString {
public:
    CString() = default;
    CString(LPCWSTR text) : m_text(text ? text : L"") {}
    CString(LPCWSTR text, int length);
    CString(wchar_t ch, int repeat = 1);
    explicit CString(LPCSTR utf8);  // converted from the system code page
    explicit CString(std::wstring text) : m_text(std::move(text)) {}

    CString& operator=(LPCWSTR text);
    CString& operator=(wchar_t ch);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    LPCTSTR GetString() const { return m_text.c_str(); }
    operator LPCTSTR() const { return m_text.c_str(); }
    const std::wstring& Str() const { return m_text; }

    // index == GetLength() reads the terminator; beyond the string reads L'\0'.
    wchar_t GetAt(int index) const;
    wchar_t operator[](int index) const { return GetAt(index); }
    // Out-of-range positions are ignored.
    void SetAt(int index, wchar_t ch);

    CString& operator+=(const CString& text);
    CString& operator+=(LPCWSTR text);
    CString& operator+=(wchar_t ch);

    int Compare(LPCWSTR text) const;
    int CompareNoCase(LPCWSTR text) const;

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;

    // -1 when not found or when start lies beyond the string.
    int Find(wchar_t ch, int start = 0) const;
    int Find(LPCWSTR sub, int start = 0) const;
    int ReverseFind(wchar_t ch) const;

    CString& MakeUpper();
    CString& MakeLower();

    // Without an argument: white space (iswspace).
    CString& Trim();
    CString& Trim(wchar_t ch);
    CString& Trim(LPCWSTR chars);
    CString& TrimLeft();
    CString& TrimLeft(wchar_t ch);
    CString& TrimLeft(LPCWSTR chars);
    CString& TrimRight();
    CString& TrimRight(wchar_t ch);
    CString& TrimRight(LPCWSTR chars);

    // Return the number of replacements; an empty search text replaces nothing.
    int Replace(wchar_t oldCh, wchar_t newCh);
    int Replace(LPCWSTR oldText, LPCWSTR newText);
    // Return the new length.
    int Delete(int index, int count = 1);
    int Insert(int index, wchar_t ch);
    int Insert(int index, LPCWSTR text);

    LPTSTR GetBuffer();
    LPTSTR GetBuffer(int minLength);
    LPTSTR GetBufferSetLength(int length);
    // -1: the text ends at the first NUL written into the buffer.
    void ReleaseBuffer(int newLength = -1);

    template <typename... Args>
    void Format(LPCWSTR format, const Args&... args);
    void FormatV(LPCWSTR format, va_list args);
    // The program's string resource `id`, through the loader the resource owner installed
    // (px::SetStringLoader); FALSE, the text unchanged, when there is no such string.
    BOOL LoadString(UINT id);
    template <typename... Args>
    void AppendFormat(LPCWSTR format, const Args&... args);

    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, LPCWSTR b) { return a.Compare(b) == 0; }
    friend auto operator<=>(const CString& a, const CString& b) { return a.m_text <=> b.m_text; }

private:
    // The C-variadic end of Format (append = false) and AppendFormat (append = true).
    void FormatVarArgs(bool append, LPCWSTR format, ...);

    std::wstring m_text;
};

namespace px {

// Finds string resource `id`; false when the program has none.
using StringLoader = std::function<bool(UINT id, std::wstring& text)>;
// Install once at start-up, before any LoadString.
void SetStringLoader(StringLoader loader);

// What a printf-style argument becomes when handed to C varargs: a CString its characters
// (as a CString object itself is under the framework's layout), plain values themselves.
inline LPCWSTR VarArg(const CString& text) { return text.GetString(); }
template <typename T>
const T& VarArg(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>, "pass text as LPCWSTR or CString, not as an object");
    return value;
}

}  // namespace px

template <typename... Args>
void CString::Format(LPCWSTR format, const Args&... args) {
    FormatVarArgs(false, format, px::VarArg(args)...);
}

template <typename... Args>
void CString::AppendFormat(LPCWSTR format, const Args&... args) {
    FormatVarArgs(true, format, px::VarArg(args)...);
}

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCWSTR b);
CString operator+(LPCWSTR a, const CString& b);
CString operator+(const CString& a, wchar_t b);
CString operator+(wchar_t a, const CString& b);
