/*
 * Compares names and matches wildcard patterns without regard to case. The comparing and matching
 * functions go through FoldCase, which asks one locale facet set up on first use. Folding maps one
 * character to one character, so lengths never change and names can be compared index by index.
 */
#include "name_match.h"

#include <algorithm>
#include <locale>

namespace px {
namespace {

const std::ctype<wchar_t>& CaseTable() {
    // Kept static because the facet reference returned below is valid only while a locale holding
    // it lives. Without C.UTF-8 the classic locale folds ASCII letters only.
    static const std::locale locale = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return std::use_facet<std::ctype<wchar_t>>(locale);
}

}  // namespace

wchar_t FoldCase(wchar_t ch) { return CaseTable().tolower(ch); }

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

bool LessNoCase(std::wstring_view a, std::wstring_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wchar_t x = FoldCase(a[i]);
        const wchar_t y = FoldCase(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

bool MatchesPattern(std::wstring_view pattern, std::wstring_view name) {
    if (pattern == L"*.*") pattern = L"*";
    // Iterative glob with one back-tracking point: the last '*' seen.
    size_t p = 0, n = 0, starP = std::wstring_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::wstring_view::npos) {
            // Mismatch: let the last star swallow one more character and retry. With "a*bc" on
            // "abbc", 'c' fails against the second 'b', so p returns to 2 and n becomes 2.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

bool HasWildcards(std::wstring_view name) { return name.find_first_of(L"*?") != std::wstring_view::npos; }

}  // namespace px
