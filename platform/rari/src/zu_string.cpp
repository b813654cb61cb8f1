/*
 * Converts between wide and CP_ACP text in a caller's buffer; null text or a failed conversion
 * leaves an empty string and returns FALSE.
 */
#include "zu_string.h"

#include "codepage.h"

BOOL ZUString::SafeW2A(LPSTR target, int size, LPCWSTR text) {
    if (!target || size <= 0) return FALSE;
    if (text && WideCharToMultiByte(CP_ACP, 0, text, -1, target, size, nullptr, nullptr) > 0) return TRUE;
    target[0] = 0;
    return FALSE;
}

BOOL ZUString::SafeA2W(LPWSTR target, int size, LPCSTR text) {
    if (!target || size <= 0) return FALSE;
    if (text && MultiByteToWideChar(CP_ACP, 0, text, -1, target, size) > 0) return TRUE;
    target[0] = 0;
    return FALSE;
}
