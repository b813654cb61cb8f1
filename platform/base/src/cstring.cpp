/*
 * Implements a mutable wide string with int positions on top of a std::wstring. Null text counts
 * as empty in most operations, and positions out of range are clamped, ignored or answered with a
 * neutral value instead of raising an error. Editing methods change the string in place and return
 * either the string, for chaining, or a count or length. Direct writing goes through GetBuffer,
 * then ReleaseBuffer, which sets the length again. Resource strings come from one loader shared by
 * the whole process.
 */
#include "cstring.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "codepage.h"
#include "wformat.h"

namespace {

std::wstring_view ViewOf(LPCWSTR text) { return text ? std::wstring_view(text) : std::wstring_view(); }

// length must not be negative, as std::clamp needs ordered bounds.
int ClampIndex(int value, int length) { return std::clamp(value, 0, length); }

int Lowered(wchar_t ch) { return static_cast<int>(std::towlower(static_cast<wint_t>(ch))); }

int Sign(int value) { return (value > 0) - (value < 0); }

// Function-local, so a loader installed by another file's static initialiser is not lost.
px::StringLoader& InstalledStringLoader() {
    static px::StringLoader loader;
    return loader;
}

}  // namespace

// length is an upper limit: copying stops at a NUL, so "abc" with length 10 gives 3 characters.
CString::CString(LPCWSTR text, int length) {
    if (text && length > 0) m_text.assign(text, wcsnlen(text, static_cast<size_t>(length)));
}

CString::CString(wchar_t ch, int repeat) {
    if (repeat > 0) m_text.assign(static_cast<size_t>(repeat), ch);
}

CString::CString(LPCSTR utf8) : m_text(utf8 ? px::FromUtf8(utf8) : std::wstring()) {}

CString& CString::operator=(LPCWSTR text) {
    m_text = ViewOf(text);
    return *this;
}

CString& CString::operator=(wchar_t ch) {
    m_text.assign(1, ch);
    return *this;
}

// An index outside the text, including the one just past its end, yields NUL.
wchar_t CString::GetAt(int index) const {
    return index >= 0 && index < GetLength() ? m_text[static_cast<size_t>(index)] : L'\0';
}

void CString::SetAt(int index, wchar_t ch) {
    if (index >= 0 && index < GetLength()) m_text[static_cast<size_t>(index)] = ch;
}

CString& CString::operator+=(const CString& text) {
    m_text += text.m_text;
    return *this;
}

CString& CString::operator+=(LPCWSTR text) {
    m_text += ViewOf(text);
    return *this;
}

CString& CString::operator+=(wchar_t ch) {
    m_text.push_back(ch);
    return *this;
}

int CString::Compare(LPCWSTR text) const { return Sign(m_text.compare(ViewOf(text))); }

// Compares lowered characters one by one and lets the shorter string come first when the common
// part is equal: "AB" against "abc" matches for two characters, then gives 0 - 1 = -1.
int CString::CompareNoCase(LPCWSTR text) const {
    const std::wstring_view other = ViewOf(text);
    const size_t common = std::min(m_text.size(), other.size());
    for (size_t i = 0; i < common; ++i) {
        const int a = Lowered(m_text[i]);
        const int b = Lowered(other[i]);
        if (a != b) return Sign(a - b);
    }
    return Sign(static_cast<int>(m_text.size() > other.size()) -
                static_cast<int>(m_text.size() < other.size()));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    const int length = GetLength();
    // first is clamped before count, so that length - first cannot be negative. On "hello", Mid(3,
    // 10) keeps 3, cuts 10 to 2 and returns "lo".
    first = ClampIndex(first, length);
    count = ClampIndex(count, length - first);
    return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
    // Clamped here as well, because the start position is computed from count.
    count = ClampIndex(count, GetLength());
    return Mid(GetLength() - count, count);
}

int CString::Find(wchar_t ch, int start) const {
    if (start < 0 || start >= GetLength()) return -1;
    const size_t at = m_text.find(ch, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Find(LPCWSTR sub, int start) const {
    // Unlike the character search, start may equal the length, where an empty sub is still found:
    // on "abc" from 3 the result is 3.
    if (start < 0 || start > GetLength() || !sub) return -1;
    const size_t at = m_text.find(sub, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(wchar_t ch) const {
    const size_t at = m_text.rfind(ch);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

CString& CString::MakeUpper() {
    for (auto& ch : m_text) ch = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
    return *this;
}

CString& CString::MakeLower() {
    for (auto& ch : m_text) ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    return *this;
}

namespace {

template <typename Pred>
void EraseLeading(std::wstring& text, Pred trimmed) {
    const auto keep = std::find_if_not(text.begin(), text.end(), trimmed);
    text.erase(text.begin(), keep);
}

template <typename Pred>
void EraseTrailing(std::wstring& text, Pred trimmed) {
    // The search runs backwards, and keep.base() is the position just after the last character
    // kept. If every character is trimmed it equals begin(), and the whole text goes.
    const auto keep = std::find_if_not(text.rbegin(), text.rend(), trimmed);
    text.erase(keep.base(), text.end());
}

auto IsSpace() {
    return [](wchar_t ch) { return std::iswspace(static_cast<wint_t>(ch)) != 0; };
}
auto IsChar(wchar_t target) {
    return [target](wchar_t ch) { return ch == target; };
}
auto IsOneOf(LPCWSTR chars) {
    // Holds a view of chars, not a copy, so the predicate must not outlive the caller's text. A
    // null set matches nothing, and nothing is trimmed.
    return [set = ViewOf(chars)](wchar_t ch) { return set.find(ch) != std::wstring_view::npos; };
}

}  // namespace

// The right end goes first, which leaves fewer characters to move when the left end is erased.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(wchar_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(LPCWSTR chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::TrimLeft() {
    EraseLeading(m_text, IsSpace());
    return *this;
}
CString& CString::TrimLeft(wchar_t ch) {
    EraseLeading(m_text, IsChar(ch));
    return *this;
}
CString& CString::TrimLeft(LPCWSTR chars) {
    EraseLeading(m_text, IsOneOf(chars));
    return *this;
}
CString& CString::TrimRight() {
    EraseTrailing(m_text, IsSpace());
    return *this;
}
CString& CString::TrimRight(wchar_t ch) {
    EraseTrailing(m_text, IsChar(ch));
    return *this;
}
CString& CString::TrimRight(LPCWSTR chars) {
    EraseTrailing(m_text, IsOneOf(chars));
    return *this;
}

int CString::Replace(wchar_t oldCh, wchar_t newCh) {
    int count = 0;
    for (auto& ch : m_text) {
        if (ch == oldCh) {
            ch = newCh;
            ++count;
        }
    }
    return count;
}

// Returns the number of replacements, scanning from left to right without overlaps.
int CString::Replace(LPCWSTR oldText, LPCWSTR newText) {
    const std::wstring_view from = ViewOf(oldText);
    const std::wstring_view to = ViewOf(newText);
    // An empty pattern matches everywhere without moving pos, so the loop below would not end.
    if (from.empty()) return 0;
    int count = 0;
    // The result is built apart from m_text, so both arguments may point into this very string.
    std::wstring result;
    size_t pos = 0;
    // The search resumes after the match in the old text, so inserted text is not searched again:
    // replacing "aa" by "b" in "aaa" gives "ba" and a count of 1.
    for (size_t at; (at = m_text.find(from, pos)) != std::wstring::npos; pos = at + from.size()) {
        result.append(m_text, pos, at - pos);
        result.append(to);
        ++count;
    }
    if (count) {
        result.append(m_text, pos);
        m_text = std::move(result);
    }
    return count;
}

// Returns the new length. Deleting 10 characters at 3 from "hello" removes the last 2 and returns
// 3.
int CString::Delete(int index, int count) {
    const int length = GetLength();
    index = ClampIndex(index, length);
    count = ClampIndex(count, length - index);
    m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

int CString::Insert(int index, wchar_t ch) {
    m_text.insert(static_cast<size_t>(ClampIndex(index, GetLength())), 1, ch);
    return GetLength();
}

// An index past the end appends, and a negative one inserts at the front.
int CString::Insert(int index, LPCWSTR text) {
    m_text.insert(static_cast<size_t>(ClampIndex(index, GetLength())), ViewOf(text));
    return GetLength();
}

LPTSTR CString::GetBuffer() { return m_text.data(); }

// Only grows the text, filling the new part with NULs so that ReleaseBuffer can find where the
// written text ends. The pointer holds until the string is next changed.
LPTSTR CString::GetBuffer(int minLength) {
    if (minLength > GetLength()) m_text.resize(static_cast<size_t>(minLength));
    return m_text.data();
}

// Sets the exact length, cutting longer text; a negative length counts as 0.
LPTSTR CString::GetBufferSetLength(int length) {
    m_text.resize(static_cast<size_t>(std::max(length, 0)));
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength) {
    // A negative newLength means up to the first NUL: after GetBuffer(10) on an empty string and
    // writing "abc", the length becomes 3. Other values are capped at the current size, so this
    // call cannot lengthen the text.
    const size_t length = newLength < 0 ? wcsnlen(m_text.c_str(), m_text.size())
                                        : std::min(static_cast<size_t>(newLength), m_text.size());
    m_text.resize(length);
}

void px::SetStringLoader(StringLoader loader) { InstalledStringLoader() = std::move(loader); }

BOOL CString::LoadString(UINT id) {
    // Loaded into a local string, so the current text survives when there is no loader or it
    // fails.
    std::wstring text;
    const auto& loader = InstalledStringLoader();
    if (!loader || !loader(id, text)) return FALSE;
    m_text = std::move(text);
    return TRUE;
}

void CString::FormatV(LPCWSTR format, va_list args) { m_text = px::FormatWideV(format, args); }

void CString::FormatVarArgs(bool append, LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    // Formatted in full before m_text changes, so an argument may point to this string's own text.
    std::wstring text = px::FormatWideV(format, args);
    va_end(args);
    if (append)
        m_text += text;
    else
        m_text = std::move(text);
}

CString operator+(const CString& a, const CString& b) { return CString(a.Str() + b.Str()); }
// Works on a copy of the left operand, so neither operand changes; a null b adds nothing.
CString operator+(const CString& a, LPCWSTR b) { return CString(a) += b; }
CString operator+(LPCWSTR a, const CString& b) { return CString(a) += b; }
CString operator+(const CString& a, wchar_t b) { return CString(a) += b; }
CString operator+(wchar_t a, const CString& b) { return CString(a) += b; }
