/*
 * Turns a fixed-size byte field into text, ending at its first zero byte or, without one, at its
 * full size.
 */
#include "core/channel_tables.h"

#include <cstring>
#include <string>

#include "common/helpers.h"

CString FixedFieldText(const char* field, size_t size) {
    const std::string text(field, strnlen(field, size));
    std::wstring wide(text.size() + 1, L'\0');
    if (!AnsiToWide(wide.data(), static_cast<UINT>(wide.size()), text.c_str())) return CString();
    return CString(wide.c_str());
}
