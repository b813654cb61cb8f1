/*
 * Expands a strftime-style format into wide text from calendar fields that the caller has already
 * worked out. FormatTime copies ordinary characters and handles one field after each percent sign,
 * with '#' as an optional flag between them. Numbers go through AppendNumber, names come from
 * fixed English tables, and composite fields call FormatTime again with a longer format. A field
 * that is cut off or unknown makes the whole result nullopt, so no partial text gets out.
 */
#include "time_format.h"

namespace px {
namespace {

constexpr const wchar_t* kWeekdays[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                        L"Thursday", L"Friday", L"Saturday"};
constexpr const wchar_t* kMonths[] = {L"January",   L"February", L"March",    L"April",
                                      L"May",       L"June",     L"July",     L"August",
                                      L"September", L"October",  L"November", L"December"};

// A number with at least `width` digits (zeros in front), or without padding for the '#' flag;
// `pad` replaces the zeros (%e pads with a blank).
void AppendNumber(std::wstring& out, long value, int width, bool noPadding, wchar_t pad = L'0') {
    const bool negative = value < 0;
    // The sign is taken off first so that padding lands between it and the digits: -5 with width 2
    // gives "-05". The width counts digits only.
    std::wstring digits = std::to_wstring(negative ? -value : value);
    if (!noPadding && static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), pad);
    if (negative) out += L'-';
    out += digits;
}

// Week of the year with weeks starting on `firstDay` (0 Sunday, 1 Monday); days before the
// first such day are in week 0.
int WeekOfYear(const TimeFields& f, int firstDay) {
    // Days since the latest `firstDay`, from 0 to 6; adding 7 keeps the remainder from going
    // negative.
    const int weekday = (f.dayOfWeek - firstDay + 7) % 7;
    // If 1 January is a Wednesday, Sunday-based weeks give (0 + 7 - 3) / 7 = 0 for that day and (4
    // + 7 - 0) / 7 = 1 for Sunday the 5th.
    return (f.dayOfYear + 7 - weekday) / 7;
}

// Hours 0 and 12 both show as 12, and 13 shows as 1.
int TwelveHour(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

}  // namespace

std::optional<std::wstring> FormatTime(std::wstring_view format, const TimeFields& f) {
    std::wstring out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') {
            out += format[i];
            continue;
        }
        // A percent sign at the very end, with or without '#', has no field to expand.
        if (++i == format.size()) return std::nullopt;
        const bool alternate = format[i] == L'#';
        if (alternate && ++i == format.size()) return std::nullopt;
        // The double remainder keeps the index inside the table even for a negative weekday: -1
        // reads entry 6.
        const wchar_t* weekday = kWeekdays[((f.dayOfWeek % 7) + 7) % 7];
        const wchar_t* month = kMonths[(f.month - 1 + 12) % 12];
        switch (format[i]) {
            case L'a': out.append(weekday, 3); break;
            case L'A': out += weekday; break;
            case L'b':
            case L'h': out.append(month, 3); break;
            case L'B': out += month; break;
            case L'c':
                // The result is used unchecked because the inner format is a literal made of known
                // fields. None of those is composite, so the recursion stops after one level; the
                // same holds for the other composite fields.
                out += *FormatTime(alternate ? L"%A, %B %#d, %Y %H:%M:%S" : L"%m/%d/%y %H:%M:%S", f);
                break;
            case L'C': AppendNumber(out, f.year / 100, 2, alternate); break;
            case L'd': AppendNumber(out, f.day, 2, alternate); break;
            case L'D': out += *FormatTime(L"%m/%d/%y", f); break;
            case L'e': AppendNumber(out, f.day, 2, alternate, L' '); break;
            case L'F': out += *FormatTime(L"%Y-%m-%d", f); break;
            case L'H': AppendNumber(out, f.hour, 2, alternate); break;
            case L'I': AppendNumber(out, TwelveHour(f.hour), 2, alternate); break;
            // The stored day of the year starts at 0, so 1 January prints as "001".
            case L'j': AppendNumber(out, f.dayOfYear + 1, 3, alternate); break;
            case L'm': AppendNumber(out, f.month, 2, alternate); break;
            case L'M': AppendNumber(out, f.minute, 2, alternate); break;
            case L'n': out += L'\n'; break;
            case L'p': out += f.hour < 12 ? L"AM" : L"PM"; break;
            case L'r': out += *FormatTime(L"%I:%M:%S %p", f); break;
            case L'R': out += *FormatTime(L"%H:%M", f); break;
            case L'S': AppendNumber(out, f.second, 2, alternate); break;
            case L't': out += L'\t'; break;
            case L'T': out += *FormatTime(L"%H:%M:%S", f); break;
            // Here Sunday is 7 and Monday 1, while %w prints Sunday as 0.
            case L'u': AppendNumber(out, f.dayOfWeek == 0 ? 7 : f.dayOfWeek, 1, alternate); break;
            case L'U': AppendNumber(out, WeekOfYear(f, 0), 2, alternate); break;
            case L'w': AppendNumber(out, f.dayOfWeek, 1, alternate); break;
            case L'W': AppendNumber(out, WeekOfYear(f, 1), 2, alternate); break;
            case L'x': out += *FormatTime(alternate ? L"%A, %B %#d, %Y" : L"%m/%d/%y", f); break;
            case L'X': out += *FormatTime(L"%H:%M:%S", f); break;
            // Keeps the two digits positive for negative years as well: -1 gives 99.
            case L'y': AppendNumber(out, ((f.year % 100) + 100) % 100, 2, alternate); break;
            case L'Y': AppendNumber(out, f.year, 1, alternate); break;
            case L'z':
                // Without a zone the field is still accepted but writes nothing.
                if (f.hasZone) {
                    const long minutes = (f.utcOffset < 0 ? -f.utcOffset : f.utcOffset) / 60;
                    out += f.utcOffset < 0 ? L'-' : L'+';
                    // Hours and minutes are packed into one decimal number: an offset of -12600
                    // seconds is 210 minutes, 210 / 60 * 100 + 210 % 60 = 330, printed as "-0330".
                    AppendNumber(out, minutes / 60 * 100 + minutes % 60, 4, false);
                }
                break;
            case L'Z':
                // Going through unsigned char keeps bytes above 127 from being sign-extended into
                // other characters.
                for (char ch : f.zoneName) out += static_cast<wchar_t>(static_cast<unsigned char>(ch));
                break;
            case L'%': out += L'%'; break;
            // '#' before a known field that has no alternate form is accepted and ignored; only an
            // unknown letter ends up here.
            default: return std::nullopt;
        }
    }
    return out;
}

}  // namespace px
